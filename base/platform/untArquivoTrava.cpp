/*
 * Opens or creates the regular file that carries a lock and holds its descriptor for the object's
 * lifetime. The constructor calls abre and then checks the descriptor with fstat, so the type and
 * identity recorded are those of the file held, not of what the name leads to later. A failure
 * goes through recusa, which leaves the reason in FMotivo and FFd at -1.
 */
#include "base/platform/untArquivoTrava.h"

#include "base/platform/untArquivoSistema.h"
#include "base/platform/untLeituraArquivo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// O_NOFOLLOW makes a link at the name fail with ELOOP, and O_CLOEXEC keeps the descriptor, and a
// flock on it, out of programs started by exec.
constexpr int kAbertura = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

QString motivoDaAbertura(int p_Erro, bool p_Criacao) {
    switch (p_Erro) {
    case ELOOP:
        return QStringLiteral("é um link simbólico");
    case EISDIR:
        return MotivoNaoRegular(S_IFDIR);
    case EACCES:
    case EPERM:
        return p_Criacao ? QStringLiteral("não pode ser criado: este usuário não grava na pasta")
                         : QStringLiteral("não pode ser aberto para gravação por este usuário");
    default:
        return (p_Criacao ? QStringLiteral("não pode ser criado: ")
                          : QStringLiteral("não pode ser aberto: ")) +
               MotivoErroSistema(p_Erro);
    }
}
} // namespace

TArquivoTrava::TArquivoTrava(const QString& p_Caminho, mode_t p_Modo)
    : FCaminho(ArquivoSistema::Nativo(p_Caminho)), FModo(p_Modo) {
    abre();
    if (FFd < 0)
        return;
    if (::fstat(FFd, &FEstado) != 0)
        recusa(QStringLiteral("não pode ser lido: ") + MotivoErroSistema(errno));
    else if (!S_ISREG(FEstado.st_mode))
        recusa(MotivoNaoRegular(FEstado.st_mode));
}

TArquivoTrava::~TArquivoTrava() {
    if (FFd >= 0)
        ::close(FFd);
}

// Created only where nothing is: O_CREAT alone would open another user's file too, which the
// system refuses in folders that protect their files.
void TArquivoTrava::abre() {
    // Another process may remove the file before the first open or create it before the second;
    // EEXIST then sends the loop round again.
    for (;;) {
        FFd = ::open(FCaminho.constData(), kAbertura);
        if (FFd >= 0 || errno != ENOENT)
            break;
        FFd = ::open(FCaminho.constData(), kAbertura | O_CREAT | O_EXCL, FModo);
        if (FFd >= 0) {
            FCriado = true;
            return;
        }
        if (errno != EEXIST)
            return recusa(motivoDaAbertura(errno, true));
    }
    if (FFd < 0)
        recusa(motivoDaAbertura(errno, false));
}

void TArquivoTrava::recusa(const QString& p_Motivo) {
    FMotivo = p_Motivo;
    if (FFd >= 0)
        ::close(FFd);
    // With -1 here the destructor does not close the same number twice.
    FFd = -1;
}

bool TArquivoTrava::NoCaminho() const {
    // Device and inode together identify a file, so a name deleted or given to another file since
    // the opening gives false.
    struct stat atual {};
    return FFd >= 0 && ::lstat(FCaminho.constData(), &atual) == 0 &&
           atual.st_dev == FEstado.st_dev && atual.st_ino == FEstado.st_ino;
}
