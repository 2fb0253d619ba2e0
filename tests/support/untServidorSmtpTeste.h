#pragma once

#include "tests/support/untServidorPythonTeste.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A real SMTP server on 127.0.0.1 (tests/support/servidor_smtp.py, aiosmtpd) with a certificate
// of its own for 127.0.0.1 and localhost, made by openssl. It accepts one user and password.
class ServidorSmtpTeste {
public:
    enum class Seguranca { StartTls, TlsImplicito, SemTls };

    struct Mensagem {
        QByteArray bruta;  // as received
        QJsonObject dados; // envelope, login, TLS version and the message as Python reads it

        QString assunto() const;
        QStringList destinatarios() const;
        // Values of the header of that name (case ignored), decoded.
        QStringList cabecalho(const QString& p_Nome) const;
        // The first part that is not an attachment.
        QJsonObject parteTexto() const;
        // The attachments in the message's order.
        QJsonArray anexos() const;
        // The raw header block, up to the first empty line.
        QByteArray cabecalhosBrutos() const;
    };

    ServidorSmtpTeste(Seguranca p_Seguranca, const QString& p_Usuario, const QString& p_Senha);
    ServidorSmtpTeste(const ServidorSmtpTeste&) = delete;
    ServidorSmtpTeste& operator=(const ServidorSmtpTeste&) = delete;

    // Raises std::runtime_error with the server's output when it does not start.
    void inicia();
    quint16 porta() const { return FServidor.porta(); }
    // The certificate to trust (PEM).
    QString certificado() const;

    std::vector<Mensagem> mensagens() const;
    // One object per AUTH command received, refused ones included: its mechanism and the TLS
    // version of the connection (null in the clear).
    QJsonArray autenticacoes() const;
    // Forgets what was received so far.
    void limpa();

private:
    QString caixa() const;

    Seguranca FSeguranca;
    QString FUsuario;
    QString FSenha;
    QTemporaryDir FPasta;
    ServidorPythonTeste FServidor;
};
