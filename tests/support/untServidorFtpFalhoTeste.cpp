/*
 * Drives a scripted FTP server that fails on request, keeping its served files, certificate and
 * command log in one temporary folder. The constructor makes the served folder, so grava can fill
 * it before inicia, which creates the certificate and key first and then passes their paths to the
 * script. comandos reads the log back from disk.
 */
#include "tests/support/untServidorFtpFalhoTeste.h"

#include "tests/support/untCertificadoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

ServidorFtpFalhoTeste::ServidorFtpFalhoTeste(const QStringList& p_Falhas) : FFalhas(p_Falhas) {
    QDir().mkpath(FPasta.filePath(QStringLiteral("raiz")));
}

QString ServidorFtpFalhoTeste::certificado() const {
    return FPasta.filePath(QStringLiteral("certificado.pem"));
}

void ServidorFtpFalhoTeste::inicia() {
    const QString chave = FPasta.filePath(QStringLiteral("chave.pem"));
    CriaCertificadoTeste(certificado(), chave);
    FServidor.inicia(QStringLiteral("FTP"), QStringLiteral("servidor_ftp_falho.py"),
                     QStringList{"--raiz", FPasta.filePath(QStringLiteral("raiz")), "--registro",
                                 FPasta.filePath(QStringLiteral("comandos.log")), "--certificado",
                                 certificado(), "--chave", chave} +
                         FFalhas);
}

void ServidorFtpFalhoTeste::grava(const QString& p_Caminho, const QByteArray& p_Conteudo) const {
    // The path is joined as text, so it must begin with a slash: "/httpdocs/x.ini" becomes
    // raiz/httpdocs/x.ini.
    const QString arquivo = FPasta.filePath(QStringLiteral("raiz")) + p_Caminho;
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(p_Conteudo) != p_Conteudo.size())
        throw std::runtime_error("não foi possível gravar " + arquivo.toStdString());
}

QStringList ServidorFtpFalhoTeste::comandos() const {
    QFile f(FPasta.filePath(QStringLiteral("comandos.log")));
    // A log that does not exist yet reads as no commands.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
