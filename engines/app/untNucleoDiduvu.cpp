#include "app/untNucleoDiduvu.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untEsperaServidor.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "backup/untAgendaBackup.h"
#include "backup/untInicioBackup.h"
#include "database/untDMLocal_Server.h"
#include "maintenance/untThMonitoraBanco.h"
#include "platform/untSinais.h"
#include "update/untAtualizaDiduvu.h"
#include "update/untClienteFtp.h"
#include "update/untInicioAtualizacao.h"
#include "update/untMIRAXUpdate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
constexpr int kPrimeiraVerificacaoMs = 120000;
constexpr int kVerificacaoHorariaMs = 3600000;
constexpr int kTempoDeExclusaoEmMinutos = 25;

// MODO_FTP_PASSIVO of the program's settings, as the settings page writes it: "0" is false, any
// other integer true, the words True and False as they say; anything else the default, true.
bool modoFtpPassivo() {
    const QString valor =
        LeIni(PastaAplicacao() + QStringLiteral("MIRAX_DIDUVU.INI"), QStringLiteral("GERAL"),
              QStringLiteral("MODO_FTP_PASSIVO"), QString())
            .trimmed();
    bool inteiro = false;
    const int numero = valor.toInt(&inteiro);
    if (inteiro)
        return numero != 0;
    return valor.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

QTimer* criaTimer(const char* p_Nome, int p_Intervalo, QObject* p_Dono) {
    auto* timer = new QTimer(p_Dono);
    timer->setObjectName(QString::fromLatin1(p_Nome));
    timer->setInterval(p_Intervalo);
    return timer;
}
} // namespace

TNucleoDiduvu::TNucleoDiduvu(const QString& p_Terminal, QObject* p_Pai)
    : QObject(p_Pai), FTerminal(p_Terminal) {
    FEsperaServidor = new TEsperaServidor(
        [] { return ProcessoAtivo(TConfiguracaoImplantacao::Atual().NomeProcessoFirebird); }, this);
    connect(FEsperaServidor, &TEsperaServidor::Encontrado, this, &TNucleoDiduvu::ServidorAtivo);
    connect(FEsperaServidor, &TEsperaServidor::Desistiu, this, &TNucleoDiduvu::ServidorAusente);
    FTimerBackup = criaTimer("TimerBackup", AgendaBackup::kIntervaloNormal, this);
    connect(FTimerBackup, &QTimer::timeout, this, &TNucleoDiduvu::TimerBackupTimer);
    FTimerUpdate = criaTimer("TimerUpdate", kPrimeiraVerificacaoMs, this);
    connect(FTimerUpdate, &QTimer::timeout, this, &TNucleoDiduvu::TimerUpdateTimer);
}

TNucleoDiduvu::~TNucleoDiduvu() = default;

QString TNucleoDiduvu::NomeArquivoPrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
}

bool TNucleoDiduvu::TemBancoUsuario(const QString& p_Pasta) {
    const QString pasta = p_Pasta.toUpper();
    return !pasta.contains(QLatin1String("/ZUQA")) && !pasta.contains(QLatin1String("/TABRIM"));
}

void TNucleoDiduvu::EsperaServidor(int p_PausaMs) {
    FEsperaServidor->Inicia(p_PausaMs);
}

bool TNucleoDiduvu::AbreBancos(bool p_TemBancoUsuario) {
    if (!TDMLocal_Server::Instancia()->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        return false;
    // The client library's first attachment has put its own SIGTERM and SIGINT handlers in.
    TSinaisEncerramento::Reinstala();
    return !p_TemBancoUsuario ||
           TDMLocal_Server_Usuario::Instancia()->CriaConexaoComBanco_ServerLocal_Usuario(
               QStringLiteral("ISO8859_1"));
}

bool TNucleoDiduvu::VerificaVersaoPrograma() {
    return TAtualizaDiduvu(TDMLocal_Server::Instancia()->SQLCon_Local_Server)
        .VerificaAtualizacao(NomeArquivoPrograma());
}

void TNucleoDiduvu::IniciaMotores() {
    if (TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FTerminal))
        FTimerUpdate->start();
    IniciaAtualizacoes(gv_MiraxUpdate);
    IniciaBackupCompleto(FTimerBackup);
}

void TNucleoDiduvu::IniciaMonitorConexoes() {
    if (FMonitoraBanco)
        return;
    FMonitoraBanco = std::make_unique<TMonitoraBanco>(kTempoDeExclusaoEmMinutos);
    emit MonitorIniciado();
}

void TNucleoDiduvu::TimerBackupTimer() {
    ::TimerBackupTimer(*FTimerBackup, JanelaVisivel(), IncrementalMarcado());
}

void TNucleoDiduvu::TimerUpdateTimer() {
    if (!gv_MiraxUpdate)
        gv_MiraxUpdate = std::make_unique<TMIRAXUpdate>();
    if (!TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FTerminal)) {
        FTimerUpdate->stop();
        emit TerminalAtualizacao(false);
        return;
    }
    IniciaMonitorConexoes();
    emit TerminalAtualizacao(true);
    if (FTimerUpdate->interval() < kVerificacaoHorariaMs)
        FTimerUpdate->setInterval(kVerificacaoHorariaMs);
    if (gv_NotificouAtualizacaoSistema)
        return;
    if (!IdFTPMIRAX)
        IdFTPMIRAX = std::make_unique<TClienteFtp>();
    ConfiguraClienteFtp(*IdFTPMIRAX);
    IdFTPMIRAX->Passive = modoFtpPassivo();
    QStringList lista;
    quint32 bytes = 0;
    if (!TMIRAXUpdate::ExisteAtualizacaoDisponivel(*IdFTPMIRAX, *gv_MiraxUpdate, lista, false,
                                                   nullptr, nullptr, QString(), bytes))
        return;
    MostraAlerta(QStringLiteral("Existem atualizações disponíveis."), 30000);
    gv_NotificouAtualizacaoSistema = true;
}
