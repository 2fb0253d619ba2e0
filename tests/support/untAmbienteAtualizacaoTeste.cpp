/*
 * Builds a complete environment for update tests on one suite folder, with the FTP side played by
 * a local test server. The constructor makes that folder the application folder, publishes the
 * deployment settings, opens the databases and only then creates the update object. The
 * application folder, the deployment settings and the current database path are process-wide, so
 * the last environment built decides them for all code in the test program. Between tests, retoma
 * puts the server and the FTP client back to a known state, while log and limpaLogs work on the
 * day's files.
 */
#include "tests/support/untAmbienteAtualizacaoTeste.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untFirebird.h"
#include "base/platform/Windows1252.h"
#include "engines/update/untInicioAtualizacao.h"

#include <QFile>
#include <stdexcept>

namespace {
// On 5 March 2024 the names are LOG/Log_05032024.txt and, for the server, LOG/Log_Srv05032024.txt.
// The folder must end with a slash, since nothing is put between it and "LOG". The day comes from
// the program's clock, so a test that moves that clock changes the file being read or removed.
QString arquivoLog(const QString& p_Pasta, bool p_Servidor) {
    return p_Pasta + (p_Servidor ? QStringLiteral("LOG/Log_Srv") : QStringLiteral("LOG/Log_")) +
           Relogio::agora().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}
} // namespace

AmbienteAtualizacaoTeste::AmbienteAtualizacaoTeste(const ServidorFtpTeste& p_Servidor,
                                                   const QString& p_Linha, bool p_ComBancoUsuario)
    : FSuite(p_Linha, p_ComBancoUsuario) {
    DefinePastaAplicacao(FSuite.pasta());
    // Comes before the connections because it also defines the Firebird administrator's password.
    usaServidor(p_Servidor);
    // The path is cleared before each connection and after the last, so that none starts from the
    // path another left behind.
    TFirebird::SetCaminhoBancoAtual(QString());
    if (!FServidor.CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        throw std::runtime_error("Banco principal do teste inacessível.");
    TFirebird::SetCaminhoBancoAtual(QString());
    if (p_ComBancoUsuario &&
        !FUsuario.CriaConexaoComBanco_ServerLocal_Usuario(QStringLiteral("ISO8859_1")))
        throw std::runtime_error("Banco de usuários do teste inacessível.");
    TFirebird::SetCaminhoBancoAtual(QString());
    IniciaAtualizacoes(FUpdate);
}

AmbienteAtualizacaoTeste::~AmbienteAtualizacaoTeste() {
    FFtp.Disconnect();
    DefinePastaAplicacao(QString());
}

void AmbienteAtualizacaoTeste::usaServidor(const ServidorFtpTeste& p_Servidor) {
    // Starts from default settings, so what an earlier server needed, such as its certificate,
    // does not stay behind when the next one has no TLS.
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = ServidorFirebirdTeste::senhaSysdba();
    c.HostServidorAtualizacao = QStringLiteral("127.0.0.1:%1").arg(p_Servidor.porta());
    c.UsuarioServidorAtualizacao = ServidorFtpTeste::usuario();
    c.SenhaServidorAtualizacao = ServidorFtpTeste::senha();
    if (p_Servidor.tls())
        c.ArquivoCAServidorAtualizacao = p_Servidor.certificado();
    else
        c.ServidorAtualizacaoSemTls = QStringLiteral("S");
    TConfiguracaoImplantacao::Define(c);
    ConfiguraClienteFtp(FFtp);
}

void AmbienteAtualizacaoTeste::retoma(ServidorFtpTeste& p_Servidor) {
    if (!p_Servidor.ativo())
        p_Servidor.inicia();
    // Must follow the start, because the settings take the port the server listens on now.
    usaServidor(p_Servidor);
    FFtp.OnWork = nullptr;
    FFtp.Disconnect();
}

QString AmbienteAtualizacaoTeste::log(bool p_Servidor) const {
    QFile arquivo(arquivoLog(FSuite.pasta(), p_Servidor));
    return arquivo.open(QIODevice::ReadOnly) ? Windows1252::decodifica(arquivo.readAll())
                                             : QString();
}

void AmbienteAtualizacaoTeste::limpaLogs() const {
    QFile::remove(arquivoLog(FSuite.pasta(), false));
    QFile::remove(arquivoLog(FSuite.pasta(), true));
}

QStringList LinhasLog(const TListaLogAtualizacao& p_Log) {
    QStringList l;
    // A line with picture 2 and text "Fim" becomes "2 Fim".
    for (const TLinhaLog& linha : p_Log.Linhas())
        l << QString::number(static_cast<int>(linha.Imagem)) + u' ' + linha.Texto;
    return l;
}
