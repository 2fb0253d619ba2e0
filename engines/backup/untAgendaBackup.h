#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class QTimer;

// When the daily full-backup slots of this terminal run, and the tick of TimerBackup that runs
// them. The decisions are plain functions of the moment they are asked at.
namespace AgendaBackup {
constexpr int kIntervaloNormal = 60000;
// While an incremental backup runs the tick only waits, five minutes at a time.
constexpr int kIntervaloIncremental = 300000;

// A slot's time ("hh:mm") as a time of day; none when the text is not a time.
std::optional<QTime> HoraDoHorario(const QString& p_Horario);

// Whether the time left until the slot, as "hh:mm:ss", lies in one of the warning windows
// (about an hour, half an hour, a quarter of an hour and a few minutes before it).
bool HoraDeAvisar(const QTime& p_Agora, const QString& p_Horario);

// Whether the slot runs now: active, its time of day reached, not yet run today (a null last
// run never ran) and the main window hidden in the tray.
bool BackupDevido(const QDateTime& p_Agora, const QString& p_Horario, bool p_Ativo,
                  const QDateTime& p_UltimoBackup, bool p_JanelaVisivel);

QString TextoAviso(const QString& p_Horario);
QString TextoEmExecucao(const QString& p_Horario);
} // namespace AgendaBackup

// The tick of the main window's TimerBackup. p_IncrementalMarcado is the incremental backup
// check box of the settings page. Runs every due slot, 1 to 3, silently; an error of a run
// leaves the tick after the running flag is cleared.
void TimerBackupTimer(QTimer& p_TimerBackup, bool p_JanelaVisivel, bool p_IncrementalMarcado);
