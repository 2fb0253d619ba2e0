#include "base/platform/untInstanciaUnica.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString TInstanciaUnica::kNome =
    QStringLiteral("{MIRAXDIDUVU0AEEDBAF-2643-4576-83B1-8C9422726E98}");

namespace {
const QByteArray kPedido("MOSTRAR\n");
}

TInstanciaUnica::TInstanciaUnica() = default;
TInstanciaUnica::~TInstanciaUnica() {
    // The socket goes first: once the lock is free, a new copy listens under the same name, and
    // closing our server afterwards would remove its socket file.
    if (FServidor)
        FServidor->close();
    if (FTrava >= 0)
        ::close(FTrava);
}

QString TInstanciaUnica::NomeServidor() {
    // The user's runtime folder is per session; the uid keeps users apart where it is absent.
    QString pasta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (pasta.isEmpty() || !QDir(pasta).exists())
        pasta = QDir::tempPath();
    return pasta + u'/' + kNome + u'-' + QString::number(getuid());
}

QString TInstanciaUnica::PedeParaMostrar(int p_EsperaMs) {
    QLocalSocket socket;
    socket.connectToServer(NomeServidor());
    if (!socket.waitForConnected(1000))
        return QString();
    socket.write(kPedido);
    socket.waitForBytesWritten(1000);
    if (!socket.waitForReadyRead(p_EsperaMs))
        return QStringLiteral("0");
    return QString::fromLatin1(socket.readAll()).trimmed();
}

bool TInstanciaUnica::Registra() {
    // The lock is the session's named mutex: held until this process ends, however it ends.
    const QByteArray trava = (NomeServidor() + QStringLiteral(".lock")).toLocal8Bit();
    FTrava = ::open(trava.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FTrava < 0)
        return true;
    if (::flock(FTrava, LOCK_EX | LOCK_NB) != 0) {
        PedeParaMostrar();
        return false;
    }
    // A socket left behind by a copy that ended abnormally is replaced.
    QLocalServer::removeServer(NomeServidor());
    FServidor = new QLocalServer(this);
    FServidor->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServidor, &QLocalServer::newConnection, this, &TInstanciaUnica::atende);
    FServidor->listen(NomeServidor());
    return true;
}

void TInstanciaUnica::atende() {
    while (QLocalSocket* socket = FServidor->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const bool pedidoValido = socket->readLine() == kPedido;
            const bool mostrou = pedidoValido && FAcao && FAcao();
            socket->write(mostrou ? "1\n" : "0\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
