/*
 * Runs a Python test server as a child process and learns its port from the first line it prints.
 * inicia must have returned before the port is of use. The destructor closes the server's standard
 * input as the signal to leave, and kills it only if it has not left in time.
 */
#include "tests/support/untServidorPythonTeste.h"

#include <stdexcept>

namespace {
constexpr int kEsperaMs = 15000;
}

ServidorPythonTeste::~ServidorPythonTeste() {
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    FProcesso.closeWriteChannel();
    if (!FProcesso.waitForFinished(kEsperaMs)) {
        FProcesso.kill();
        FProcesso.waitForFinished(kEsperaMs);
    }
}

void ServidorPythonTeste::inicia(const QString& p_Nome, const QString& p_Script,
                                 const QStringList& p_Argumentos,
                                 const QProcessEnvironment& p_Ambiente) {
    FProcesso.setProcessEnvironment(p_Ambiente);
    FProcesso.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(MIRAX_SOURCE_DIR "/tests/support/") + p_Script} +
                        p_Argumentos);
    // Ends without a line when the script exits or is silent for 15 seconds; the check below then
    // raises.
    while (!FProcesso.canReadLine() && FProcesso.waitForReadyRead(kEsperaMs)) {
    }
    const QByteArray linha = FProcesso.readLine().trimmed();
    if (!linha.startsWith("PORTA "))
        throw std::runtime_error("o servidor " + p_Nome.toStdString() +
                                 " de teste não iniciou: " + linha.toStdString() +
                                 FProcesso.readAllStandardError().toStdString());
    // "PORTA 40123" gives 40123.
    FPorta = quint16(linha.mid(6).toUInt());
}
