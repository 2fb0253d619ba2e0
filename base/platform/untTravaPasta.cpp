#include "base/platform/untTravaPasta.h"

#include "base/platform/untArquivoSistema.h"
#include "base/platform/untArquivoTrava.h"
#include "base/platform/untLeituraArquivo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
QString nomeDoUsuario(uid_t p_Usuario) {
    const passwd* usuario = ::getpwuid(p_Usuario);
    return usuario ? QString::fromLocal8Bit(usuario->pw_name) : QString::number(p_Usuario);
}

// What makes a lock file found in the folder untrustworthy; empty when nothing does. Where
// everyone may write the folder, anyone may have made the file: only this user's, root's or the
// folder owner's is taken.
QString motivoDoArquivo(const struct stat& p_Arquivo, const struct stat& p_Pasta) {
    // A file with no name left was removed by its holder meanwhile: the check after the lock
    // sees to that one.
    if (p_Arquivo.st_nlink > 1)
        return QStringLiteral("tem mais de um nome (links físicos)");
    const bool dono = p_Arquivo.st_uid == ::geteuid() || p_Arquivo.st_uid == 0 ||
                      p_Arquivo.st_uid == p_Pasta.st_uid;
    if (!dono && (p_Pasta.st_mode & S_IWOTH))
        return QStringLiteral("pertence a outro usuário (%1), e todos podem gravar na pasta")
            .arg(nomeDoUsuario(p_Arquivo.st_uid));
    return QString();
}

// Whoever may write the folder may open a new lock file, nobody else: no stranger can hold it,
// not even the file a killed copy left behind.
void abreAosUsuariosDaPasta(int p_Trava, const struct stat& p_Arquivo, const struct stat& p_Pasta) {
    const bool grupo = (p_Pasta.st_mode & S_IWGRP) && (p_Arquivo.st_gid == p_Pasta.st_gid ||
                                                       ::fchown(p_Trava, -1, p_Pasta.st_gid) == 0);
    ::fchmod(p_Trava, S_IRUSR | S_IWUSR | (grupo ? S_IRGRP | S_IWGRP : 0) |
                          ((p_Pasta.st_mode & S_IWOTH) ? S_IROTH | S_IWOTH : 0));
}

// The process holding the lock on p_Trava's file, from the kernel's table of locks, whose
// lines read "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; 0 when none is found.
qint64 processoDaTrava(int p_Trava) {
    struct stat info;
    QFile travas(QStringLiteral("/proc/locks"));
    if (::fstat(p_Trava, &info) != 0 || !travas.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray arquivo = QStringLiteral("%1:%2:%3")
                                   .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(info.st_ino)
                                   .toLatin1();
    for (const QByteArray& linha : travas.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        if (campos.size() >= 6 && campos[1] == "FLOCK" && campos[5] == arquivo)
            return campos[4].toLongLong();
    }
    return 0;
}

// Whether process p_Processo runs this program's own file. Another user's process does not tell
// this to an ordinary user.
bool esteProgramaNoProcesso(qint64 p_Processo) {
    struct stat proprio, outro;
    return ::stat("/proc/self/exe", &proprio) == 0 &&
           ::stat(QStringLiteral("/proc/%1/exe").arg(p_Processo).toLatin1().constData(), &outro) ==
               0 &&
           proprio.st_dev == outro.st_dev && proprio.st_ino == outro.st_ino;
}

bool semJanela(qint64 p_Processo) {
    QFile comando(QStringLiteral("/proc/%1/cmdline").arg(p_Processo));
    return comando.open(QIODevice::ReadOnly) &&
           comando.readAll().split('\0').contains(QByteArrayLiteral("--sem-janela"));
}
} // namespace

TTravaPasta::TTravaPasta(const QString& p_Pasta, const QString& p_Terminal)
    : FPasta(p_Pasta), FArquivo(ArquivoTrava(p_Pasta, p_Terminal)) {}

// Removed while still held: a copy that opened the file meanwhile finds, once it holds it, that
// the name leads elsewhere, and starts over.
TTravaPasta::~TTravaPasta() {
    if (FTrava && FTrava->NoCaminho())
        ::unlink(ArquivoSistema::Nativo(FArquivo).constData());
}

QString TTravaPasta::ArquivoTrava(const QString& p_Pasta, const QString& p_Terminal) {
    const QByteArray resumo =
        QCryptographicHash::hash(p_Terminal.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return ArquivoSistema::Junta(
        p_Pasta, QStringLiteral(".MIRAX_DIDUVU-%1.EXECUCAO").arg(QString::fromLatin1(resumo)));
}

bool TTravaPasta::Registra() {
    struct stat pasta;
    if (::stat(ArquivoSistema::Nativo(FPasta).constData(), &pasta) != 0)
        return recusa(QStringLiteral("não pode ser usado: a pasta não pode ser lida (%1)")
                          .arg(MotivoErroSistema(errno)));
    // Until the lock is held on the file the name leads to: the holder before may have removed
    // it between this open and this lock.
    for (;;) {
        auto trava = std::make_unique<TArquivoTrava>(FArquivo, S_IRUSR | S_IWUSR);
        if (trava->fd() < 0)
            return recusa(trava->Motivo());
        if (trava->Criado())
            abreAosUsuariosDaPasta(trava->fd(), trava->Estado(), pasta);
        else if (const QString motivo = motivoDoArquivo(trava->Estado(), pasta); !motivo.isEmpty())
            return recusa(motivo);
        if (::flock(trava->fd(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return recusa(QStringLiteral("não aceita travas: ") + MotivoErroSistema(errno));
            identificaDono(trava->fd());
            return false;
        }
        if (trava->NoCaminho()) {
            FTrava = std::move(trava);
            return true;
        }
    }
}

bool TTravaPasta::recusa(const QString& p_Motivo) {
    FMotivo = p_Motivo;
    return false;
}

void TTravaPasta::identificaDono(int p_Trava) {
    const qint64 processo = processoDaTrava(p_Trava);
    if (processo <= 0 || !esteProgramaNoProcesso(processo))
        return;
    FDono = processo;
    FDonoSemJanela = semJanela(processo);
}

QString TTravaPasta::MensagemRecusa() const {
    const QString pasta = QDir::toNativeSeparators(FPasta);
    if (!FMotivo.isEmpty())
        return QStringLiteral("O MIRAX DIDUVU não pode conferir se já está em execução neste "
                              "terminal para a pasta %1: o arquivo de trava %2 %3. Esta cópia "
                              "não será iniciada.")
            .arg(pasta, QDir::toNativeSeparators(FArquivo), FMotivo);
    const QString copia = FDono <= 0       ? QStringLiteral("com ou sem janela")
                          : FDonoSemJanela ? QStringLiteral("sem janela, processo %1").arg(FDono)
                                           : QStringLiteral("com janela, processo %1").arg(FDono);
    return QStringLiteral("O MIRAX DIDUVU já está em execução neste terminal para a pasta %1 "
                          "(%2). Duas cópias fariam os mesmos backups deste terminal: esta não "
                          "será iniciada.")
        .arg(pasta, copia);
}
