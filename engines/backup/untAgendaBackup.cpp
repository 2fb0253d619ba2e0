/*
 * Decides at each timer tick whether one of the three full-backup slots is due, and runs the due
 * ones one after another. The functions in AgendaBackup are plain rules on times and texts;
 * TimerBackupTimer applies them through proximoDevido and creates a TRodadaBackup, which starts a
 * run, records its result in terminaHorario and then goes on to a later slot or ends itself. The
 * mark of a running full backup in TExclusaoBackups ties these steps together: horarioDevido sets
 * it and terminaHorario clears it, so a slot reported as due must really be started.
 */
#include "engines/backup/untAgendaBackup.h"

#include "base/app/untErroNaoTratado.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untRelogio.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"

#include <QTimer>
#include <array>
#include <utility>

namespace {
// Closed ranges of the time left, compared as "hh:mm:ss" text.
const std::array<std::pair<QLatin1String, QLatin1String>, 4> kJanelasAviso{{
    {QLatin1String("00:58:00"), QLatin1String("01:00:00")},
    {QLatin1String("00:28:00"), QLatin1String("00:30:00")},
    {QLatin1String("00:15:00"), QLatin1String("00:18:00")},
    {QLatin1String("00:02:00"), QLatin1String("00:05:00")},
}};
} // namespace

namespace AgendaBackup {
// "22:30" fits the first format and "22:30:15" the second; an empty text or "25:00" fits neither
// and gives no time, which the callers treat as a slot that is never due.
std::optional<QTime> HoraDoHorario(const QString& p_Horario) {
    const QString texto = p_Horario.trimmed();
    for (const QLatin1String formato : {QLatin1String("h:mm"), QLatin1String("h:mm:ss")})
        if (const QTime hora = QTime::fromString(texto, formato); hora.isValid())
            return hora;
    return std::nullopt;
}

// With a slot at 22:00 and the time 21:31:00, the time left is "00:29:00", inside the second
// range, so it warns; at 21:40:00 it is "00:20:00", between two ranges, and it does not.
bool HoraDeAvisar(const QTime& p_Agora, const QString& p_Horario) {
    const std::optional<QTime> hora = HoraDoHorario(p_Horario);
    if (!hora)
        return false;
    const int restante = hora->msecsSinceStartOfDay() - p_Agora.msecsSinceStartOfDay();
    if (restante <= 0)
        return false;
    // The zero-padded, fixed-width text sorts as the times do, so comparing strings is enough. It
    // also drops the milliseconds: 30 minutes and 0.9 seconds reads "00:30:00" and still falls in
    // the range.
    const QString texto =
        QTime::fromMSecsSinceStartOfDay(restante).toString(QStringLiteral("hh:mm:ss"));
    for (const auto& [inicio, fim] : kJanelasAviso)
        if (texto >= inicio && texto <= fim)
            return true;
    return false;
}

// A slot stays due from its time until midnight. With 22:00, a last backup yesterday at 22:05 and
// the time 22:10 it is due; once today's backup is recorded it is not, until tomorrow at 22:00. A
// visible window only postpones it.
bool BackupDevido(const QDateTime& p_Agora, const QString& p_Horario, bool p_Ativo,
                  const QDateTime& p_UltimoBackup, bool p_JanelaVisivel) {
    const std::optional<QTime> hora = HoraDoHorario(p_Horario);
    if (!p_Ativo || !hora || p_Agora.time() < *hora)
        return false;
    // Counts from midnight, not from the slot's time; an invalid date, as for a slot without a
    // recorded backup, counts as not run today.
    const bool rodouHoje =
        p_UltimoBackup.isValid() && p_UltimoBackup >= QDateTime(p_Agora.date(), QTime(0, 0));
    return !rodouHoje && !p_JanelaVisivel;
}

QString TextoAviso(const QString& p_Horario) {
    return QStringLiteral("O BACKUP das ") + p_Horario +
           QStringLiteral(" começará em breve.\r\nNão desligue o computador.");
}

QString TextoEmExecucao(const QString& p_Horario) {
    return QStringLiteral("O backup das ") + p_Horario +
           QStringLiteral(" está em execução.\r\nNão desligue o computador.");
}
} // namespace AgendaBackup

namespace {
void reiniciaCom(QTimer& p_Timer, int p_Intervalo) {
    p_Timer.stop();
    p_Timer.setInterval(p_Intervalo);
    p_Timer.start();
}

// Announces an upcoming slot; when the slot is due, marks a full backup as running and says so.
bool horarioDevido(const TBackUp& p_Motor, int p_Numero, bool p_JanelaVisivel) {
    const TConfigBackup::Horario& horario = p_Motor.Configuracao.Slot(p_Numero);
    if (!horario.ATIVO)
        return false;
    // Read once, so that the warning and the due check judge the same instant.
    const QDateTime agora = Relogio::agora();
    if (AgendaBackup::HoraDeAvisar(agora.time(), horario.HORARIO))
        MostraAlerta(AgendaBackup::TextoAviso(horario.HORARIO), 10000);
    if (!AgendaBackup::BackupDevido(agora, horario.HORARIO, true, horario.ULTIMO_BACKUP,
                                    p_JanelaVisivel))
        return false;
    // Marked before the run starts, so no other check in between finds the way free.
    p_Motor.Exclusao().DefineBackupCompletoEmExecucao(true);
    MostraAlerta(AgendaBackup::TextoEmExecucao(horario.HORARIO), 10000);
    return true;
}

// The first slot from p_Numero on that is due now; 0 when none.
int proximoDevido(const TBackUp& p_Motor, int p_Numero, bool p_JanelaVisivel) {
    // Stops at the first due slot, so one call marks at most one backup as running; slots count
    // from 1, which leaves 0 free to mean none.
    for (int numero = p_Numero; numero <= 3; ++numero)
        if (horarioDevido(p_Motor, numero, p_JanelaVisivel))
            return numero;
    return 0;
}
} // namespace

// The timer as parent is what EmAndamento looks for, and it makes the round end with the timer.
// The first run starts right here in the constructor.
TRodadaBackup::TRodadaBackup(TBackUp& p_Motor, int p_Numero, bool p_JanelaVisivel, QTimer* p_Timer)
    : QObject(p_Timer), FMotor(p_Motor), FJanelaVisivel(p_JanelaVisivel) {
    inicia(p_Numero);
}

TRodadaBackup::~TRodadaBackup() = default;

bool TRodadaBackup::EmAndamento(const QTimer& p_Timer) {
    return p_Timer.findChild<TRodadaBackup*>(QString(), Qt::FindDirectChildrenOnly);
}

void TRodadaBackup::inicia(int p_Numero) {
    FNumero = p_Numero;
    if (p_Numero == 1)
        GravaLog(QStringLiteral("INICIAR BACKUP COMPLETO"));
    // The request is captured by value when the slot starts, while the exclusion object and
    // FContexto are reached through this, so the round must outlive its run.
    FExecucao = std::make_unique<Tarefa::TEmAndamento<TResultadoBackup>>(
        [pedido = FMotor.Pedido(FMotor.Configuracao.Slot(p_Numero).PASTA_BACKUP,
                                QString::number(p_Numero)),
         this] { return TBackUp::Executa(pedido, FMotor.Exclusao(), FContexto); },
        this, [this] { terminaHorario(); });
}

// An error of a run is shown as any error nobody caught, and the slots after it wait for the
// next tick.
void TRodadaBackup::terminaHorario() {
    std::exception_ptr erro;
    TResultadoBackup resultado;
    // Resultado() throws the error of a failed run. It is kept for later so that the steps below
    // still happen; resultado then stays as default-built and goes to Registra all the same.
    try {
        resultado = FExecucao->Resultado();
    } catch (...) {
        erro = std::current_exception();
    }
    FExecucao.reset();
    FMotor.Registra(resultado);
    if (!resultado.Mensagem.isEmpty())
        MostraAlerta(resultado.Mensagem, 60000);
    // Must come before proximoDevido, which sets the mark again when a later slot is due; the
    // other way round, the next run would go on unmarked.
    FMotor.Exclusao().DefineBackupCompletoEmExecucao(false);
    const int proximo = erro ? 0 : proximoDevido(FMotor, FNumero + 1, FJanelaVisivel);
    if (erro)
        EntregaMostrandoErro([&erro]() -> bool { std::rethrow_exception(erro); });
    // If slot 1 ends at 12:40 and slot 2 was set for 12:30, this same round goes on with slot 2
    // without waiting for a tick.
    if (proximo != 0)
        return inicia(proximo);
    // Over: the timer's next tick may start another while this one waits for its deletion.
    setParent(nullptr);
    emit Terminada();
    // Deferred because this method is called from the round's own run callback, and receivers of
    // Terminada may still be using the object.
    deleteLater();
}

// The returned round belongs to the timer and deletes itself after Terminada, so the caller must
// not delete it; null means that this tick started nothing.
TRodadaBackup* TimerBackupTimer(QTimer& p_TimerBackup, TBackUp& p_Motor, bool p_JanelaVisivel,
                                bool p_IncrementalMarcado) {
    const TExclusaoBackups& exclusao = p_Motor.Exclusao();
    if (p_IncrementalMarcado && exclusao.BackupIncrementalEmExecucao()) {
        reiniciaCom(p_TimerBackup, AgendaBackup::kIntervaloIncremental);
        return nullptr;
    }
    // The first tick after the incremental backup has ended restores the normal interval and still
    // goes on to look for a due slot.
    if (p_TimerBackup.interval() == AgendaBackup::kIntervaloIncremental)
        reiniciaCom(p_TimerBackup, AgendaBackup::kIntervaloNormal);
    // The second test is needed because a round that shows an error has already cleared its mark
    // but is not over yet.
    if (exclusao.FazendoBackup() || TRodadaBackup::EmAndamento(p_TimerBackup))
        return nullptr;
    const int numero = proximoDevido(p_Motor, 1, p_JanelaVisivel);
    return numero == 0 ? nullptr
                       : new TRodadaBackup(p_Motor, numero, p_JanelaVisivel, &p_TimerBackup);
}
