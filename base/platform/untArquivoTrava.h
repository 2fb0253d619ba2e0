#pragma once

#include <QString>
#include <sys/stat.h>

// A file that only carries a flock, opened for reading and writing (over NFS an exclusive flock
// needs a file open for writing), or created when nothing is at its name. Never through a
// symbolic link at its name and never waiting on a FIFO there: anything but a regular file is
// refused, and the refusal says why.
class TArquivoTrava {
public:
    // p_Modo: the permission bits of a file created here, before the umask.
    TArquivoTrava(const QString& p_Caminho, mode_t p_Modo);
    ~TArquivoTrava();
    TArquivoTrava(const TArquivoTrava&) = delete;
    TArquivoTrava& operator=(const TArquivoTrava&) = delete;

    // -1 when refused.
    int fd() const { return FFd; }
    // Why the file cannot carry the lock, worded to follow its name ("é um link simbólico");
    // empty when it can.
    const QString& Motivo() const { return FMotivo; }
    // The file as opened.
    const struct stat& Estado() const { return FEstado; }
    bool Criado() const { return FCriado; }
    // Whether the name still leads to the file opened here.
    bool NoCaminho() const;

private:
    void abre();
    void recusa(const QString& p_Motivo);

    QByteArray FCaminho;
    mode_t FModo;
    int FFd = -1;
    QString FMotivo;
    struct stat FEstado {};
    bool FCriado = false;
};
