#include "tests/support/untCertificadoTeste.h"

#include <QProcess>
#include <stdexcept>

void CriaCertificadoTeste(const QString& p_Certificado, const QString& p_Chave) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Without the names as subjectAltName, clients refuse it whatever they trust.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
                   "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", p_Chave, "-out",
                   p_Certificado});
    if (!openssl.waitForFinished(15000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        throw std::runtime_error("openssl falhou: " + openssl.readAll().toStdString());
}
