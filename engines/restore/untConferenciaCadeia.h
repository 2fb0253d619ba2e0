#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <thread>
#include <vector>

// The files of an incremental chain while the server restores from them. Each file's identity,
// size and modification time are taken when the watch begins and compared when it ends; its
// SHA-256 is taken on a thread of its own meanwhile, from the same pages the server reads, so
// that showing the chain untouched costs no pass over it of its own. A file whose modification
// time never moved was not written in between, so the digest is the file's as the backup left
// it.
class TConferenciaCadeia {
public:
    explicit TConferenciaCadeia(const QStringList& p_Arquivos);
    ~TConferenciaCadeia();
    TConferenciaCadeia(const TConferenciaCadeia&) = delete;
    TConferenciaCadeia& operator=(const TConferenciaCadeia&) = delete;

    // Waits for the digests. The files that are no longer the ones found at the start (another
    // file under the name, another size or modification time) or that could not be read whole;
    // none when the chain is as it was.
    QStringList Alterados();
    // The hexadecimal SHA-256 of each file, in the chain's order, once Alterados has answered.
    const std::vector<QByteArray>& Resumos() const { return FResumos; }

private:
    struct TMarca {
        bool Existe = false;
        dev_t Dispositivo = 0;
        ino_t Inode = 0;
        off_t Tamanho = 0;
        timespec Modificacao{};
        bool operator==(const TMarca& p_Outra) const;
    };
    static TMarca marca(const QString& p_Arquivo);

    QStringList FArquivos;
    std::vector<TMarca> FMarcas;
    std::vector<QByteArray> FResumos;
    std::thread FResumidor;
};
