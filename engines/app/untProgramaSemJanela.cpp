/*
 * Runs the suite's background work under a QCoreApplication and turns the outcome into an exit
 * code. ExecutaSemJanela takes the folder's lock, checks the deployment settings, prepares the
 * signal handling and the data modules, and then enters the event loop. From there TNucleoDiduvu's
 * signals drive TProgramaSemJanela: a server found leads to IniciaSistema, a server missing to
 * DesisteSemServidor. Refusals before the loop return their code directly; later ones hand it to
 * QCoreApplication::exit.
 */
#include "engines/app/untProgramaSemJanela.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untErroNaoTratado.h"
#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untMensagensLog.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untSinais.h"
#include "base/platform/untTravaPasta.h"
#include "engines/app/untEncerramentoSinal.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untBancoIncremental.h"
#include "engines/backup/untConfigIncremental.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/backup/untRegrasIncremental.h"

#include <QCoreApplication>

namespace {
class TAplicacaoSemJanela : public QCoreApplication {
public:
    TAplicacaoSemJanela(int& argc, char** argv) : QCoreApplication(argc, argv) {
        setApplicationName(QStringLiteral("MIRAX_DIDUVU"));
    }
    // Qt delivers its events through notify, so an error that a handler lets out reaches
    // EntregaMostrandoErro here instead of unwinding through Qt's event loop, which does not
    // support that.
    bool notify(QObject* p_Receptor, QEvent* p_Evento) override {
        return EntregaMostrandoErro([&] { return QCoreApplication::notify(p_Receptor, p_Evento); });
    }
};
} // namespace

// An empty answer means that the lock was taken and the start-up goes on; callers test for a
// value, not for zero.
std::optional<int> RecusaDaPasta(TTravaPasta& p_Pasta) {
    if (p_Pasta.Registra())
        return std::nullopt;
    MensagemSistema(p_Pasta.MensagemRecusa(), IconeSistema::Aviso);
    return p_Pasta.OutraCopia() ? kSaidaOutraCopia : 1;
}

bool ImplantacaoCarregada() {
    try {
        // Called just for its exception: settings that cannot be used are reported here, before
        // the start-up goes further. Errors of other types pass on to the caller.
        TConfiguracaoImplantacao::Atual();
        return true;
    } catch (const ErroConfiguracaoImplantacao& e) {
        MensagemSistema(QString::fromStdString(e.what()), IconeSistema::Erro);
        return false;
    }
}

// The callback given to FAtualizacoes uses FNucleo, which is declared first and so is built before
// it and destroyed after it.
TProgramaSemJanela::TProgramaSemJanela(QObject* p_Pai)
    : QObject(p_Pai), FNucleo(), FAtualizacoes(RetornaNomeComputadorComMacAddress(),
                                               [this] { FNucleo.IniciaMonitorConexoes(); }) {
    connect(&FNucleo, &TNucleoDiduvu::ServidorAtivo, this, &TProgramaSemJanela::IniciaSistema);
    connect(&FNucleo, &TNucleoDiduvu::ServidorAusente, this,
            &TProgramaSemJanela::DesisteSemServidor);
}

TProgramaSemJanela::~TProgramaSemJanela() = default;

// The first check is made at once, so with the default pause a 91st check comes after 90 pauses of
// 2000 ms, about 180 seconds.
void TProgramaSemJanela::Inicia(int p_PausaEsperaServidorMs) {
    // The service manager restarts a program that ended: its limit and exit code tell it to.
    FNucleo.EsperaServidor(p_PausaEsperaServidorMs, TEsperaServidor::Limite::Verificacao91);
}

void TProgramaSemJanela::DesisteSemServidor() {
    MensagemSistema(MensagemSemServidorFirebird(), IconeSistema::Informacao);
    QCoreApplication::exit(1);
}

// The order matters: the version check needs the main connection, and it comes before the
// long-lived work so that a program about to be replaced starts none. QCoreApplication::exit only
// asks the loop to end, so each failure also returns to skip the remaining steps.
void TProgramaSemJanela::IniciaSistema() {
    if (!FNucleo.AbreBancos(TNucleoDiduvu::TemBancoUsuario(PastaAplicacao())))
        return QCoreApplication::exit(1);
    if (FNucleo.VerificaVersaoPrograma())
        return QCoreApplication::exit(kSaidaSubstituido);
    FAtualizacoes.Inicia();
    // The incremental start reads the full engine's Configuracao, so it has to wait until
    // IniciaMotores has succeeded.
    if (FNucleo.IniciaMotores(CarregaConfiguracaoBackupGravada))
        IniciaBackupIncremental();
}

void TProgramaSemJanela::IniciaBackupIncremental() {
    // Row 12 is what every terminal sees; the engine reads it again before each run.
    if (!RegrasIncremental::TerminalDesignado(SuiteIncremental::TerminalIncremental(),
                                              RetornaNomeComputadorComMacAddress()))
        return;
    // MotorBackup() is null before IniciaMotores, so this method must not be called earlier.
    const TConfigBackup& config = FNucleo.MotorBackup()->Configuracao;
    FNucleo.IniciaIncremental(
        TConfigIncremental::Carrega(config.TIPO_SERVIDOR, config.EMAILBACKUP));
}

int ExecutaSemJanela(int argc, char* argv[]) {
    TAplicacaoSemJanela aplicacao(argc, argv);
    InstalaMensagensLog();
    // Declared ahead of the data modules and the program, so it outlives them when the function
    // returns.
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    if (const std::optional<int> recusa = RecusaDaPasta(pasta))
        return *recusa;
    if (!ImplantacaoCarregada())
        return 1;
    // Before the first attachment of the database client, which takes both signals over.
    TSinaisEncerramento sinais;
    // AbreBancos reaches both data modules through Instancia(), so they must exist before the
    // program starts, and as earlier locals they are destroyed after it.
    TDMLocal_Server servidor;
    TDMLocal_Server_Usuario servidorUsuario;
    TProgramaSemJanela programa;
    const TExclusaoBackups& exclusao = programa.Nucleo().Exclusao();
    // This connection only writes the log line; ending the program is left to encerramento, which
    // gets the same exclusion object.
    QObject::connect(&sinais, &TSinaisEncerramento::Recebido, [&exclusao] {
        TMensagensLog::Registra(
            exclusao.AlgumEmAndamento()
                ? QStringLiteral("SEM JANELA - ENCERRAMENTO PEDIDO, AGUARDANDO O BACKUP")
                : QStringLiteral("SEM JANELA - ENCERRAMENTO PEDIDO"));
    });
    TEncerramentoPorSinal encerramento(sinais, exclusao, [] { QCoreApplication::quit(); });
    TMensagensLog::Registra(QStringLiteral("SEM JANELA - INICIADO EM ") + PastaAplicacao());
    programa.Inicia();
    const int codigo = aplicacao.exec();
    TMensagensLog::Registra(QStringLiteral("SEM JANELA - FINALIZADO"));
    return codigo;
}
