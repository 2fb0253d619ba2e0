#include "tests/support/untServidorFtpFalhoTeste.h"

#include "tests/support/untCertificadoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {
constexpr int kEsperaMs = 15000;
}

ServidorFtpFalhoTeste::ServidorFtpFalhoTeste(const QStringList& p_Falhas) : FFalhas(p_Falhas) {
    QDir().mkpath(FPasta.filePath(QStringLiteral("raiz")));
}

ServidorFtpFalhoTeste::~ServidorFtpFalhoTeste() {
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    FProcesso.closeWriteChannel();
    if (!FProcesso.waitForFinished(kEsperaMs)) {
        FProcesso.kill();
        FProcesso.waitForFinished(kEsperaMs);
    }
}

QString ServidorFtpFalhoTeste::certificado() const {
    return FPasta.filePath(QStringLiteral("certificado.pem"));
}

void ServidorFtpFalhoTeste::inicia() {
    const QString chave = FPasta.filePath(QStringLiteral("chave.pem"));
    CriaCertificadoTeste(certificado(), chave);
    FProcesso.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(MIRAX_SOURCE_DIR "/tests/support/servidor_ftp_falho.py"),
                    "--raiz", FPasta.filePath(QStringLiteral("raiz")), "--registro",
                    FPasta.filePath(QStringLiteral("comandos.log")), "--certificado", certificado(),
                    "--chave", chave} +
            FFalhas);
    while (!FProcesso.canReadLine() && FProcesso.waitForReadyRead(kEsperaMs)) {
    }
    const QByteArray linha = FProcesso.readLine().trimmed();
    if (!linha.startsWith("PORTA "))
        throw std::runtime_error("o servidor FTP de teste não iniciou: " + linha.toStdString() +
                                 FProcesso.readAllStandardError().toStdString());
    FPorta = quint16(linha.mid(6).toUInt());
}

void ServidorFtpFalhoTeste::grava(const QString& p_Caminho, const QByteArray& p_Conteudo) const {
    const QString arquivo = FPasta.filePath(QStringLiteral("raiz")) + p_Caminho;
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(p_Conteudo) != p_Conteudo.size())
        throw std::runtime_error("não foi possível gravar " + arquivo.toStdString());
}

QStringList ServidorFtpFalhoTeste::comandos() const {
    QFile f(FPasta.filePath(QStringLiteral("comandos.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
