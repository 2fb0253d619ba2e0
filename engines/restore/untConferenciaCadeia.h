#pragma once

#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <vector>

// The files of an incremental chain while the server restores from them where they lie. Each
// file's identity, size and times of modification and of change are taken when the watch
// begins and compared when it ends: a write to a file, a truncation or another file put under
// its name moves one of them, while reading the chain costs nothing beyond the server's own
// reads.
class TConferenciaCadeia {
public:
    explicit TConferenciaCadeia(const QStringList& p_Arquivos);

    // The files that are no longer as they were found at the start; none when the chain is
    // untouched.
    QStringList Alterados() const;

private:
    struct TMarca {
        bool Existe = false;
        dev_t Dispositivo = 0;
        ino_t Inode = 0;
        off_t Tamanho = 0;
        timespec Modificacao{};
        timespec Mudanca{};
        bool operator==(const TMarca& p_Outra) const;
    };
    static TMarca marca(const QString& p_Arquivo);

    QStringList FArquivos;
    std::vector<TMarca> FMarcas;
};
