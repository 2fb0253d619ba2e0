/*
 * Decides when a scheduled backup should be announced and when it is due, and words the two
 * notices. The functions keep no state: the caller passes in the current time, the schedule text
 * and the last backup. HoraDoHorario parses the schedule for both decisions, and text it cannot
 * read means no warning and no backup.
 */
#include "backup/untAgendaBackup.h"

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
std::optional<QTime> HoraDoHorario(const QString& p_Horario) {
    const QString texto = p_Horario.trimmed();
    // The whole text must fit a format: "8:05" fits the first, while "22:30:15" fails it and fits
    // the second.
    for (const QString formato : {QStringLiteral("h:mm"), QStringLiteral("h:mm:ss")})
        if (const QTime hora = QTime::fromString(texto, formato); hora.isValid())
            return hora;
    return std::nullopt;
}

bool HoraDeAvisar(const QTime& p_Agora, const QString& p_Horario) {
    const std::optional<QTime> hora = HoraDoHorario(p_Horario);
    if (!hora)
        return false;
    const int restante = hora->msecsSinceStartOfDay() - p_Agora.msecsSinceStartOfDay();
    // A time reached or already past today gives no warning; it also keeps a negative value out of
    // the QTime conversion below.
    if (restante <= 0)
        return false;
    const QString texto =
        QTime::fromMSecsSinceStartOfDay(restante).toString(QStringLiteral("hh:mm:ss"));
    // Fixed-width, zero-padded text sorts like the times themselves. For a 22:00 schedule at
    // 21:31:00 the text is "00:29:00", inside the second range, so the answer is true; at 21:50:00
    // it is "00:10:00", in no range.
    for (const auto& [inicio, fim] : kJanelasAviso)
        if (texto >= inicio && texto <= fim)
            return true;
    return false;
}

bool BackupDevido(const QDateTime& p_Agora, const QString& p_Horario, bool p_Ativo,
                  const QDateTime& p_UltimoBackup, bool p_JanelaVisivel) {
    const std::optional<QTime> hora = HoraDoHorario(p_Horario);
    if (!p_Ativo || !hora || p_Agora.time() < *hora)
        return false;
    // Any backup since midnight counts, even one before the scheduled time. With a 22:00 schedule
    // at 22:10, a last backup yesterday at 22:01 leaves today's due; one today at 09:00 does not.
    // An invalid date counts as no backup.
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
