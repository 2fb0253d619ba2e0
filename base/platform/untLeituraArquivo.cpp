/*
 * Reads a regular file through one descriptor: open, fstat and read act on the same object, so a
 * path swapped midway cannot mix two files. Each failing step turns its errno into user wording
 * and returns early with the record filled so far. LeArquivoRegular expects a caller to look at
 * Existe and Erro before using Conteudo.
 */
#include "base/platform/untLeituraArquivo.h"

#include "base/platform/untArquivoSistema.h"
#include "base/platform/untDescritor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool nadaNoCaminho(const QByteArray& caminho) {
    // lstat does not follow a final link, so a dangling link counts as something there. ENOTDIR
    // means a parent of the path is a plain file, which leaves nothing at the path either.
    struct stat info {};
    return ::lstat(caminho.constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString motivoDoSistema(int erro, LinkSimbolico link) {
    switch (erro) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de leitura");
    case ENOENT:
        return QStringLiteral("é um link simbólico para um arquivo que não existe");
    // With O_NOFOLLOW, open reports a final link as ELOOP, the same code a cycle of links gives.
    case ELOOP:
        return link == LinkSimbolico::Recusa
                   ? QStringLiteral("é um link simbólico; indique o próprio arquivo")
                   : QStringLiteral("os links simbólicos do caminho formam um ciclo");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    default:
        return MotivoErroSistema(erro);
    }
}

// Zero on success, else the errno of the failed read.
int leAteOFim(int fd, QByteArray& conteudo) {
    char bloco[65536];
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco, sizeof bloco);
        if (lidos == 0)
            return 0;
        if (lidos < 0) {
            // A signal interrupted the read before data arrived; what was already gathered stays
            // valid.
            if (errno == EINTR)
                continue;
            return errno;
        }
        conteudo.append(bloco, lidos);
    }
}
} // namespace

QString MotivoErroSistema(int p_Erro) {
    return QStringLiteral("erro %1 do sistema (%2)")
        .arg(p_Erro)
        .arg(QString::fromLocal8Bit(std::strerror(p_Erro)));
}

QString MotivoNaoRegular(mode_t p_Modo) {
    if (S_ISDIR(p_Modo))
        return QStringLiteral("é uma pasta");
    return QStringLiteral("não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)");
}

TArquivoLido LeArquivoRegular(const QString& p_Caminho, LinkSimbolico p_Link) {
    TArquivoLido lido;
    const QByteArray caminho = ArquivoSistema::Nativo(p_Caminho);
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (p_Link == LinkSimbolico::Recusa)
        flags |= O_NOFOLLOW;
    const TDescritor arquivo(::open(caminho.constData(), flags));
    if (arquivo.fd() < 0) {
        // Saved first, because the lstat in nadaNoCaminho may overwrite errno.
        const int erro = errno;
        lido.Existe = !nadaNoCaminho(caminho);
        if (lido.Existe)
            lido.Erro = motivoDoSistema(erro, p_Link);
        return lido;
    }
    lido.Existe = true;
    struct stat info {};
    if (::fstat(arquivo.fd(), &info) != 0) {
        lido.Erro = motivoDoSistema(errno, p_Link);
        return lido;
    }
    if (!S_ISREG(info.st_mode)) {
        lido.Erro = MotivoNaoRegular(info.st_mode);
        return lido;
    }
    lido.Dono = info.st_uid;
    lido.Permissoes = info.st_mode & 07777;
    if (const int erro = leAteOFim(arquivo.fd(), lido.Conteudo)) {
        lido.Erro = motivoDoSistema(erro, p_Link);
        // A read that fails midway leaves a partial text, which must not pass for the file.
        lido.Conteudo.clear();
    }
    return lido;
}
