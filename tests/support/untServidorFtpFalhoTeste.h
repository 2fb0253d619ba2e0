#pragma once

#include "tests/support/untServidorPythonTeste.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An FTP server of the tests' own on 127.0.0.1 (tests/support/servidor_ftp_falho.py) that
// speaks TLS with a certificate of its own and misbehaves as its options say ("--size",
// "metade": see the script). It takes any user and password and logs every command received.
class ServidorFtpFalhoTeste {
public:
    explicit ServidorFtpFalhoTeste(const QStringList& p_Falhas);
    ServidorFtpFalhoTeste(const ServidorFtpFalhoTeste&) = delete;
    ServidorFtpFalhoTeste& operator=(const ServidorFtpFalhoTeste&) = delete;

    // Raises std::runtime_error with the server's output when it does not start.
    void inicia();
    quint16 porta() const { return FServidor.porta(); }
    // The certificate to trust (PEM).
    QString certificado() const;
    // A file served at the FTP path p_Caminho ("/httpdocs/x.ini"), its folders made.
    void grava(const QString& p_Caminho, const QByteArray& p_Conteudo) const;
    // The commands received, each "TLS <command>" or "CLARO <command>".
    QStringList comandos() const;

private:
    QStringList FFalhas;
    QTemporaryDir FPasta;
    ServidorPythonTeste FServidor;
};
