/*
 * Checks for updates in the background on a timer that does its work only on the update terminal.
 * Inicia sets up the update object and starts the timer, and each tick then confirms the terminal,
 * runs the monitor callback and, until an alert has been shown, asks the server. The update object
 * and the FTP client are kept between ticks.
 */
#include "engines/update/untVerificacaoAtualizacoes.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untInicioAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"

#include <QTimer>

namespace {
constexpr int kPrimeiraVerificacaoMs = 120000;
constexpr int kVerificacaoHorariaMs = 3600000;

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

} // namespace

TVerificacaoAtualizacoes::TVerificacaoAtualizacoes(const QString& p_Terminal,
                                                   std::function<void()> p_IniciaMonitor,
                                                   QObject* p_Pai)
    : QObject(p_Pai), FTerminal(p_Terminal), FIniciaMonitor(std::move(p_IniciaMonitor)) {
    FTimerUpdate = new QTimer(this);
    FTimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    FTimerUpdate->setInterval(kPrimeiraVerificacaoMs);
    connect(FTimerUpdate, &QTimer::timeout, this, &TVerificacaoAtualizacoes::TimerUpdateTimer);
}

TVerificacaoAtualizacoes::~TVerificacaoAtualizacoes() = default;

// The timer starts before IniciaAtualizacoes, which runs on every terminal, so it is already
// active if that call raises.
void TVerificacaoAtualizacoes::Inicia() {
    if (TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FTerminal))
        FTimerUpdate->start();
    IniciaAtualizacoes(gv_MiraxUpdate);
}

void TVerificacaoAtualizacoes::TimerUpdateTimer() {
    if (!gv_MiraxUpdate)
        gv_MiraxUpdate = std::make_unique<TMIRAXUpdate>();
    // Asked again at each tick, so a terminal that has lost the role stops here.
    if (!TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FTerminal)) {
        FTimerUpdate->stop();
        return;
    }
    // Called on every tick, even after the alert was shown, so the callback must cope with
    // repeated calls.
    FIniciaMonitor();
    // True only on the first tick, 120000 being below 3600000. Later ticks skip it, as setting the
    // interval of a running timer restarts its count.
    if (FTimerUpdate->interval() < kVerificacaoHorariaMs)
        FTimerUpdate->setInterval(kVerificacaoHorariaMs);
    if (gv_NotificouAtualizacaoSistema)
        return;
    if (!IdFTPMIRAX)
        IdFTPMIRAX = std::make_unique<TClienteFtp>();
    // The client outlives the tick, so its settings and passive mode are applied anew before each
    // check.
    ConfiguraClienteFtp(*IdFTPMIRAX);
    IdFTPMIRAX->Passive = modoFtpPassivo();
    QStringList lista;
    quint32 bytes = 0;
    if (!ConexoesAtualizacao::NumaRodada([&] {
            return TMIRAXUpdate::ExisteAtualizacaoDisponivel(
                *IdFTPMIRAX, *gv_MiraxUpdate, lista, false, nullptr, nullptr, QString(), bytes);
        }))
        return;
    MostraAlerta(QStringLiteral("Existem atualizações disponíveis."), 30000);
    // Set only once the alert was requested; a check that finds nothing leaves it false and the
    // next tick asks again.
    gv_NotificouAtualizacaoSistema = true;
}
