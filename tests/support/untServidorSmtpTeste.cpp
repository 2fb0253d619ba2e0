/*
 * Runs the Python SMTP server as a child process and reads back what it left in a temporary
 * folder. inicia() has the certificate and the mailbox folder made before the process starts,
 * because their paths go on its command line. After that the two sides share files alone:
 * mensagens() and autenticacoes() read the folder again at each call, and limpa() empties it
 * between checks.
 */
#include "tests/support/untServidorSmtpTeste.h"

#include "tests/support/untCertificadoTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

namespace {

// Raises instead of answering an empty array, so a .json without its .eml fails the test and is
// not taken for an empty message.
QByteArray leArquivo(const QString& p_Caminho) {
    QFile arquivo(p_Caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + p_Caminho.toStdString());
    return arquivo.readAll();
}

const char* nomeModo(ServidorSmtpTeste::Seguranca p_Seguranca) {
    switch (p_Seguranca) {
    case ServidorSmtpTeste::Seguranca::StartTls:
        return "starttls";
    case ServidorSmtpTeste::Seguranca::TlsImplicito:
        return "implicito";
    case ServidorSmtpTeste::Seguranca::SemTls:
        return "semtls";
    }
    return "starttls";
}
} // namespace

QString ServidorSmtpTeste::Mensagem::assunto() const {
    return dados["assunto"].toString();
}

QStringList ServidorSmtpTeste::Mensagem::destinatarios() const {
    QStringList lista;
    for (const QJsonValue& v : dados["destinatarios"].toArray())
        lista << v.toString();
    return lista;
}

QStringList ServidorSmtpTeste::Mensagem::cabecalho(const QString& p_Nome) const {
    QStringList valores;
    for (const QJsonValue& v : dados["cabecalhos"].toArray()) {
        const QJsonArray par = v.toArray();
        // Each header is a [name, value] pair, and a repeated header gives one entry per
        // occurrence, in order.
        if (par.at(0).toString().compare(p_Nome, Qt::CaseInsensitive) == 0)
            valores << par.at(1).toString();
    }
    return valores;
}

QJsonObject ServidorSmtpTeste::Mensagem::parteTexto() const {
    // A null "arquivo" marks a text part; a name, even an empty one, makes it an attachment.
    for (const QJsonValue& v : dados["partes"].toArray())
        if (v.toObject()["arquivo"].isNull())
            return v.toObject();
    return {};
}

QJsonArray ServidorSmtpTeste::Mensagem::anexos() const {
    QJsonArray lista;
    for (const QJsonValue& v : dados["partes"].toArray())
        if (!v.toObject()["arquivo"].isNull())
            lista << v;
    return lista;
}

QByteArray ServidorSmtpTeste::Mensagem::cabecalhosBrutos() const {
    return bruta.left(bruta.indexOf("\r\n\r\n"));
}

// FServidor is declared after FPasta, so it is destroyed first, while the folder still exists.
ServidorSmtpTeste::ServidorSmtpTeste(Seguranca p_Seguranca, const QString& p_Usuario,
                                     const QString& p_Senha)
    : FSeguranca(p_Seguranca), FUsuario(p_Usuario), FSenha(p_Senha) {}

// The path is valid from construction on, but the file is there only after inicia().
QString ServidorSmtpTeste::certificado() const {
    return FPasta.filePath(QStringLiteral("certificado.pem"));
}

QString ServidorSmtpTeste::caixa() const {
    return FPasta.filePath(QStringLiteral("caixa"));
}

void ServidorSmtpTeste::inicia() {
    const QString chave = FPasta.filePath(QStringLiteral("chave.pem"));
    CriaCertificadoTeste(certificado(), chave);
    QDir().mkpath(caixa());

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, which keeps it off the command line.
    ambiente.insert(QStringLiteral("SMTP_TESTE_SENHA"), FSenha);
    FServidor.inicia(QStringLiteral("SMTP"), QStringLiteral("servidor_smtp.py"),
                     {"--pasta", caixa(), "--usuario", FUsuario, "--certificado", certificado(),
                      "--chave", chave, "--modo", QString::fromLatin1(nomeModo(FSeguranca))},
                     ambiente);
}

std::vector<ServidorSmtpTeste::Mensagem> ServidorSmtpTeste::mensagens() const {
    std::vector<Mensagem> lista;
    const QDir pasta(caixa());
    for (const QString& nome :
         pasta.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        // Cuts ".json" to get the name shared by the pair. The filter leaves autenticacoes.jsonl
        // out.
        const QString base = pasta.filePath(nome.chopped(5));
        lista.push_back(
            {leArquivo(base + QStringLiteral(".eml")),
             QJsonDocument::fromJson(leArquivo(base + QStringLiteral(".json"))).object()});
    }
    return lista;
}

QJsonArray ServidorSmtpTeste::autenticacoes() const {
    QFile registro(QDir(caixa()).filePath(QStringLiteral("autenticacoes.jsonl")));
    QJsonArray lista;
    // No file reads as no attempts, as after limpa().
    if (!registro.open(QIODevice::ReadOnly))
        return lista;
    // A line end at the end of the file leaves an empty last piece, which is skipped.
    for (const QByteArray& linha : registro.readAll().split('\n'))
        if (!linha.trimmed().isEmpty())
            lista << QJsonDocument::fromJson(linha).object();
    return lista;
}

// Removes the authentication log along with the messages.
void ServidorSmtpTeste::limpa() {
    QDir pasta(caixa());
    for (const QString& nome : pasta.entryList(QDir::Files))
        pasta.remove(nome);
}
