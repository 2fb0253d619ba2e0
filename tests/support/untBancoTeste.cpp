#include "tests/support/untBancoTeste.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/platform/untIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QUuid>
#include <stdexcept>

namespace {
void falha(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// An accepted TCP connection within one second counts as a running server; no login is tried.
bool escutando() {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return s.waitForConnected(1000);
}

// isql-fb takes the password from its environment, never from its command line.
void rodaIsql(const QString& banco, const QString& script) {
    QProcess isql;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    amb.insert(QStringLiteral("ISC_PASSWORD"), ServidorFirebirdTeste::senhaSysdba());
    isql.setProcessEnvironment(amb);
    // With -b isql stops at the first failing statement and exits with an error code, so a
    // half-applied schema raises here.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                QStringLiteral("ISO8859_1"), banco, QStringLiteral("-i"), script});
    if (!isql.waitForFinished(120000) || isql.exitCode() != 0)
        falha(QStringLiteral("isql-fb falhou em %1: %2")
                  .arg(script, QString::fromLocal8Bit(isql.readAllStandardError())));
}
} // namespace

namespace ServidorFirebirdTeste {
QString senhaSysdba() {
    const QString definida = qEnvironmentVariable("MIRAX_TESTE_SENHA_SYSDBA");
    if (!definida.isEmpty())
        return definida;
    QFile arquivo(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!arquivo.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Defina MIRAX_TESTE_SENHA_SYSDBA: não foi possível ler %1.")
                  .arg(arquivo.fileName()));
    // mid(13) skips the 13 characters of the prefix, and the quotes go too: ISC_PASSWORD="abc"
    // yields abc.
    for (const QByteArray& linha : arquivo.readAll().split('\n'))
        if (linha.startsWith("ISC_PASSWORD="))
            return QString::fromUtf8(linha.mid(13)).trimmed().remove(u'"');
    falha(QStringLiteral("ISC_PASSWORD ausente em %1.").arg(arquivo.fileName()));
    // Not reached, since falha() always throws, but its signature does not tell the compiler so.
    return QString();
}

fb::ParametrosConexao parametros(const QString& p_Banco) {
    fb::ParametrosConexao p;
    p.banco = p_Banco;
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = senhaSysdba();
    p.charset = QStringLiteral("ISO8859_1");
    return p;
}

void garanteAtivo() {
    if (escutando())
        return;
    // execute() waits for the script to end. The port is probed again because exit code 0 alone
    // does not prove that the server answers.
    const int codigo =
        QProcess::execute(QStringLiteral(MIRAX_SOURCE_DIR "/scripts/start-firebird"), {});
    if (codigo != 0 || !escutando())
        falha(QStringLiteral("O servidor Firebird não está ativo em 127.0.0.1:3050."));
}

QString pastaBancos() {
    const QString pasta = QDir::tempPath() + QStringLiteral("/mirax-testes-bancos");
    QDir().mkpath(pasta);
    // The server runs as its own user and writes its files here.
    QFile::setPermissions(pasta, QFileDevice::Permissions(0x7777));
    return pasta;
}

void configuraImplantacao(const QString& p_SenhaFirebird) {
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = p_SenhaFirebird.isEmpty() ? senhaSysdba() : p_SenhaFirebird;
    TConfiguracaoImplantacao::Define(c);
}
} // namespace ServidorFirebirdTeste

BancoTeste::BancoTeste(Esquema p_Esquema, const QString& p_Pasta, const QString& p_NomeArquivo) {
    ServidorFirebirdTeste::garanteAtivo();
    // A folder passed in must end with a separator, because the file name is appended directly;
    // pasta() returns that form.
    QString pasta = p_Pasta;
    if (pasta.isEmpty()) {
        pasta = ServidorFirebirdTeste::pastaBancos() + u'/' +
                QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta, QFileDevice::Permissions(0x7777));
        // Only a folder made here is removed by the destructor; one passed in is left to its
        // owner.
        FPastaPropria = true;
    }
    FCaminho = pasta + p_NomeArquivo;
    fb::Anexo::criaBanco(ServidorFirebirdTeste::parametros(textoConexao()));
    switch (p_Esquema) {
    case Esquema::Principal:
        rodaIsql(textoConexao(), QStringLiteral(MIRAX_SOURCE_DIR "/scripts/sql/suite_schema.sql"));
        break;
    case Esquema::Usuario:
        rodaIsql(textoConexao(),
                 QStringLiteral(MIRAX_SOURCE_DIR "/scripts/sql/usuario_schema.sql"));
        break;
    case Esquema::Vazio:
        break;
    }
}

BancoTeste::~BancoTeste() {
    // The server drops its own file. If attaching or dropping raises a std::exception, the file is
    // deleted directly and the exception stays inside the destructor.
    try {
        auto anexo = anexa();
        anexo->removeBanco();
    } catch (const std::exception&) {
        QFile::remove(FCaminho);
    }
    // rmdir() removes only an empty folder, so a second database placed in it must be destroyed
    // before this one.
    if (FPastaPropria)
        QDir().rmdir(pasta());
}

QString BancoTeste::pasta() const {
    return QFileInfo(FCaminho).path() + u'/';
}

QString BancoTeste::textoConexao() const {
    return QStringLiteral("127.0.0.1:") + FCaminho;
}

std::unique_ptr<fb::Anexo> BancoTeste::anexa() const {
    return std::make_unique<fb::Anexo>(ServidorFirebirdTeste::parametros(textoConexao()));
}

void BancoTeste::executa(const QString& p_SQL) const {
    auto anexo = anexa();
    fb::Transacao t(*anexo);
    anexo->executaDireto(t, p_SQL);
    t.commit();
}

QVariant BancoTeste::valor(const QString& p_SQL) const {
    // A separate attachment sees only committed data, so work the tested code has not committed
    // does not show here.
    auto anexo = anexa();
    fb::Transacao t(*anexo);
    fb::Comando c(*anexo, t, p_SQL);
    c.executa();
    return c.temLinha() ? c.campo(0) : QVariant();
}
