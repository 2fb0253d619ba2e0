/*
 * Finds the Firebird server process through /proc and waits for the server to answer again after a
 * test has killed it.
 */
#include "tests/support/untQuedaServidorTeste.h"

#include "base/database/untFbCliente.h"
#include "tests/support/untBancoTeste.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace QuedaServidorTeste {
pid_t processoFirebird() {
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entrada : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // /proc also holds folders that are not processes; toInt leaves numero false for their
        // names.
        bool numero = false;
        const pid_t pid = entrada.toInt(&numero);
        QFile comm(proc.filePath(entrada + QStringLiteral("/comm")));
        if (numero && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "firebird")
            return pid;
    }
    return 0;
}

bool servidorAtende() {
    // The pauses alone add up to 20 seconds (100 times 200 ms) before it gives up.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        try {
            ServidorFirebirdTeste::garanteAtivo();
            fb::Servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
            return true;
        } catch (const std::exception&) {
            QThread::msleep(200);
        }
    }
    return false;
}
} // namespace QuedaServidorTeste
