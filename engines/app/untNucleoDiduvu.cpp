/*
 * Builds and holds the work that goes on for the whole run: the wait for the database server, the
 * two backup engines with their timers, and the lost-session monitor. Control comes in through
 * signals: EsperaServidor ends in ServidorAtivo or ServidorAusente, and the receiver then calls
 * AbreBancos, VerificaVersaoPrograma and IniciaMotores in that order. Both engines share
 * FExclusao. The full engine is also reachable through the file-wide pointer that
 * TRegistroMotorBackup manages, for code that nobody hands it to.
 */
#include "engines/app/untNucleoDiduvu.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/database/untAnexoProprio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untSinais.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/maintenance/untThMonitoraBanco.h"
#include "engines/restore/untSuiteRestauracao.h"
#include "engines/update/untAtualizaDiduvu.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

namespace {
// Hourly, so that a site whose last good backup grows too old hears of it within the hour.
constexpr int kIntervaloAlertaBackupMs = 3600 * 1000;
constexpr int kTempoDeExclusaoEmMinutos = 25;

// Borrowed, not owned: TRegistroMotorBackup's constructor and destructor are what write it, and
// null means that no engine is registered.
TBackUp* gMotorBackup = nullptr;

QTimer* criaTimer(const char* p_Nome, int p_Intervalo, QObject* p_Dono) {
    auto* timer = new QTimer(p_Dono);
    timer->setObjectName(QString::fromLatin1(p_Nome));
    timer->setInterval(p_Intervalo);
    return timer;
}
} // namespace

// The exchange registers the new engine and keeps the earlier one in one step, so registrations
// nest: with A registered, registering B stores A in FAnterior, and B's end puts A back. This
// holds only while they end in the reverse order of their creation.
TRegistroMotorBackup::TRegistroMotorBackup(TBackUp& p_Motor)
    : FAnterior(std::exchange(gMotorBackup, &p_Motor)) {}

TRegistroMotorBackup::~TRegistroMotorBackup() {
    gMotorBackup = FAnterior;
}

TBackUp& TRegistroMotorBackup::Motor() {
    if (!gMotorBackup)
        throw std::logic_error("Nenhum motor de backup registrado.");
    return *gMotorBackup;
}

TBackUp* TRegistroMotorBackup::MotorOuNulo() {
    return gMotorBackup;
}

// The member order matters: FMotor is declared before FRegistro, so the engine exists when it is
// registered, and at the end the registration is withdrawn before the engine is deleted.
TMotorBackupRegistrado::TMotorBackupRegistrado(TExclusaoBackups& p_Exclusao)
    : FMotor(std::make_unique<TBackUp>(p_Exclusao)), FRegistro(*FMotor) {}

// Defined here because the header only forward-declares TBackUp, and the unique_ptr needs the
// complete type to delete it.
TMotorBackupRegistrado::~TMotorBackupRegistrado() = default;

TNucleoDiduvu::TNucleoDiduvu(QObject* p_Pai) : QObject(p_Pai) {
    // The process name is read from the settings at each check, not captured once.
    FEsperaServidor = new TEsperaServidor(
        [] { return ProcessoAtivo(TConfiguracaoImplantacao::Atual().NomeProcessoFirebird); }, this);
    connect(FEsperaServidor, &TEsperaServidor::Encontrado, this, &TNucleoDiduvu::ServidorAtivo);
    connect(FEsperaServidor, &TEsperaServidor::Desistiu, this, &TNucleoDiduvu::ServidorAusente);
    connect(FEsperaServidor, &TEsperaServidor::Atrasado, this, &TNucleoDiduvu::ServidorAtrasado);
    FTimerBackup = criaTimer("TimerBackup", AgendaBackup::kIntervaloNormal, this);
    connect(FTimerBackup, &QTimer::timeout, this, &TNucleoDiduvu::TimerBackupTimer);
    FTimerAlertaBackup = criaTimer("TimerAlertaBackup", kIntervaloAlertaBackupMs, this);
}

// The timers go first: a round still running is a child of TimerBackup and holds the engine.
TNucleoDiduvu::~TNucleoDiduvu() {
    // Left to QObject, these children would be deleted only after the members, FMotorBackup and
    // FExclusao among them, were already gone.
    delete FTimerBackup;
    delete FTimerAlertaBackup;
}

QString TNucleoDiduvu::NomeArquivoPrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
}

// Upper-casing makes the test ignore case, and the name may stand anywhere after a slash:
// "/opt/Tabrim/dados" becomes "/OPT/TABRIM/DADOS" and gives false.
bool TNucleoDiduvu::TemBancoUsuario(const QString& p_Pasta) {
    const QString pasta = p_Pasta.toUpper();
    return !pasta.contains(QLatin1String("/ZUQA")) && !pasta.contains(QLatin1String("/TABRIM"));
}

void TNucleoDiduvu::EsperaServidor(int p_PausaMs, TEsperaServidor::Limite p_Limite) {
    FEsperaServidor->Inicia(p_PausaMs, p_Limite);
}

bool TNucleoDiduvu::AbreBancos(bool p_TemBancoUsuario, bool p_DonoDaPasta) {
    TDMLocal_Server* servidor = TDMLocal_Server::Instancia();
    servidor->ConfiguraConexao_ServerLocal(QStringLiteral("ISO8859_1"));
    // Before the first attachment: a put in place a kill interrupted may have left the live
    // database shut down, or its name empty.
    if (p_DonoDaPasta)
        RecuperaColocacaoDaConexao(servidor->SQLCon_Local_Server);
    if (!servidor->TestaConexao_ServerLocal())
        return false;
    // The client library's first attachment has put its own SIGTERM and SIGINT handlers in.
    TSinaisEncerramento::Reinstala();
    // The main connection has passed by now; without a user database the expression ends here and
    // TDMLocal_Server_Usuario is not touched.
    return !p_TemBancoUsuario ||
           TDMLocal_Server_Usuario::Instancia()->CriaConexaoComBanco_ServerLocal_Usuario(
               QStringLiteral("ISO8859_1"));
}

// On a worker with a connection of its own: waiting for another terminal's turn at the folder
// and unpacking the new program take seconds.
bool TNucleoDiduvu::VerificaVersaoPrograma() {
    const QString programa = NomeArquivoPrograma();
    return NumAnexoProprio(TDMLocal_Server::Instancia()->SQLCon_Local_Server.Params,
                           [&](TSQLConnection& p_Conexao) {
                               return TAtualizaDiduvu(p_Conexao).VerificaAtualizacao(programa);
                           });
}

bool TNucleoDiduvu::IniciaMotores(const std::function<bool(TBackUp&)>& p_CarregaConfiguracoes) {
    // Made once: a call after a failed load reuses the same engine, so its registration and the
    // references to it stay valid. A false answer therefore still leaves MotorBackup() non-null.
    if (!FMotorBackup) {
        FMotorBackup = std::make_unique<TMotorBackupRegistrado>(FExclusao);
        FMotorBackup->Motor().ExigePastaDoSistema();
    }
    TBackUp& motor = FMotorBackup->Motor();
    if (!IniciaBackupCompleto(FTimerBackup, motor, p_CarregaConfiguracoes))
        return false;
    IniciaAlertaBackupSite(FTimerAlertaBackup, motor.ArquivoIni, FExclusao);
    return true;
}

void TNucleoDiduvu::IniciaMonitorConexoes() {
    if (FMonitoraBanco)
        return;
    // Set before the signal, so that a receiver of MonitorIniciado already finds MonitoraBanco()
    // filled in.
    FMonitoraBanco = std::make_unique<TMonitoraBanco>(kTempoDeExclusaoEmMinutos);
    emit MonitorIniciado();
}

TNBackUpIncremental& TNucleoDiduvu::IniciaIncremental(TConfigIncremental p_Config) {
    // A second call destroys the engine of the first, and with it the references and pointers
    // handed out for it.
    FIncremental = std::make_unique<TNBackUpIncremental>(
        std::move(p_Config), TEstadoIncremental{.Habilitado = true}, FExclusao);
    FIncremental->AoMudarEstado = [this] { emit IncrementalMudouEstado(); };
    return *FIncremental;
}

bool TNucleoDiduvu::IncrementalHabilitado() const {
    return FIncremental && FIncremental->Estado().Habilitado;
}

void TNucleoDiduvu::TimerBackupTimer() {
    // The "::" picks the scheduler's free function; without it the name would mean this method.
    // Both conditions are asked again at each tick, so the scheduler works with their present
    // answers.
    if (FMotorBackup)
        ::TimerBackupTimer(*FTimerBackup, FMotorBackup->Motor(), JanelaVisivel(),
                           IncrementalMarcado());
}
