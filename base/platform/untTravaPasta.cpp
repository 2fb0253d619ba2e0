#include "platform/untTravaPasta.h"

#include "platform/untInstanciaUnica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// A folder every user may create files in, the same for every user of the machine.
QString pastaTravas() {
    for (const char* pasta : {"/run/lock", "/var/lock"}) {
        struct stat info;
        if (::stat(pasta, &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) &&
            (info.st_mode & S_IWOTH))
            return QString::fromLatin1(pasta);
    }
    return QStringLiteral("/tmp");
}

QString caminhoReal(const QString& p_Pasta) {
    const QString real = QFileInfo(p_Pasta).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(p_Pasta).absoluteFilePath()) : real;
}

// Another user's file is opened as it is: where the system protects files in shared folders,
// O_CREAT on it is refused. Read access is enough for the lock.
int abreTrava(const QByteArray& p_Arquivo) {
    const int fd = ::open(p_Arquivo.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    const int novo =
        ::open(p_Arquivo.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (novo >= 0) {
        // Whatever the umask, the other users must be able to open it.
        ::fchmod(novo, 0644);
        return novo;
    }
    return errno == EEXIST ? abreTrava(p_Arquivo) : -1;
}

// The process holding the lock on p_Arquivo's file, from the kernel's table of locks, whose
// lines read "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; 0 when none is found.
qint64 donoDaTrava(int p_Arquivo) {
    struct stat info;
    QFile travas(QStringLiteral("/proc/locks"));
    if (::fstat(p_Arquivo, &info) != 0 || !travas.open(QIODevice::ReadOnly))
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

bool semJanela(qint64 p_Processo) {
    QFile comando(QStringLiteral("/proc/%1/cmdline").arg(p_Processo));
    return comando.open(QIODevice::ReadOnly) &&
           comando.readAll().split('\0').contains(QByteArrayLiteral("--sem-janela"));
}
} // namespace

TTravaPasta::TTravaPasta(const QString& p_Pasta, const QString& p_Terminal)
    : FPasta(p_Pasta), FTerminal(p_Terminal) {}

TTravaPasta::~TTravaPasta() {
    if (FTrava >= 0)
        ::close(FTrava);
}

QString TTravaPasta::ArquivoTrava(const QString& p_Pasta, const QString& p_Terminal) {
    const QByteArray resumo =
        QCryptographicHash::hash((caminhoReal(p_Pasta) + u'\n' + p_Terminal).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return pastaTravas() + u'/' + TInstanciaUnica::kNome + u'-' + QString::fromLatin1(resumo) +
           QStringLiteral(".lock");
}

bool TTravaPasta::Registra() {
    FTrava = abreTrava(ArquivoTrava(FPasta, FTerminal).toLocal8Bit());
    if (FTrava < 0)
        return true;
    if (::flock(FTrava, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return true;
    FDono = donoDaTrava(FTrava);
    FDonoSemJanela = FDono > 0 && semJanela(FDono);
    ::close(FTrava);
    FTrava = -1;
    return false;
}

QString TTravaPasta::MensagemRecusa() const {
    const QString copia = FDono <= 0       ? QStringLiteral("com ou sem janela")
                          : FDonoSemJanela ? QStringLiteral("sem janela, processo %1").arg(FDono)
                                           : QStringLiteral("com janela, processo %1").arg(FDono);
    return QStringLiteral("O MIRAX DIDUVU já está em execução neste terminal para a pasta %1 "
                          "(%2). Duas cópias fariam os mesmos backups deste terminal: esta não "
                          "será iniciada.")
        .arg(QDir::toNativeSeparators(FPasta), copia);
}
