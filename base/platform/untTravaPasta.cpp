#include "platform/untTravaPasta.h"

#include "platform/untInstanciaUnica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
} // namespace

TTravaPasta::TTravaPasta(const QString& p_Pasta) : FPasta(p_Pasta) {}

TTravaPasta::~TTravaPasta() {
    if (FTrava >= 0)
        ::close(FTrava);
}

QString TTravaPasta::ArquivoTrava(const QString& p_Pasta) {
    const QByteArray resumo =
        QCryptographicHash::hash(caminhoReal(p_Pasta).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return pastaTravas() + u'/' + TInstanciaUnica::kNome + u'-' + QString::fromLatin1(resumo) +
           QStringLiteral(".lock");
}

bool TTravaPasta::Registra() {
    FTrava = abreTrava(ArquivoTrava(FPasta).toLocal8Bit());
    if (FTrava < 0)
        return true;
    if (::flock(FTrava, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return true;
    ::close(FTrava);
    FTrava = -1;
    return false;
}

QString TTravaPasta::MensagemRecusa() const {
    return QStringLiteral("O MIRAX DIDUVU já está em execução neste computador para a pasta %1 "
                          "(com ou sem janela). Esta cópia não será iniciada.")
        .arg(QDir::toNativeSeparators(FPasta));
}
