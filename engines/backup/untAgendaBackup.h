#pragma once

#include "base/app/untContextoExecucao.h"
#include "base/app/untTarefa.h"
#include "engines/backup/untBackUp.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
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

// The due slots of one tick, run one after the other, 1 to 3, silently, each on a worker thread
// with connections of its own. The thread of the windows only starts each run and handles its
// end: the alert, the running flag, the recorded last-run time, the next slot still due. An
// error of a run ends the round after the running flag is cleared. One round at a time, a child
// of its timer while it runs; it deletes itself at its end.
class TRodadaBackup : public QObject {
    Q_OBJECT
public:
    TRodadaBackup(TBackUp& p_Motor, int p_Numero, bool p_JanelaVisivel, QTimer* p_Timer);
    // Waits for a run still going.
    ~TRodadaBackup() override;

    static bool EmAndamento(const QTimer& p_Timer);

signals:
    void Terminada();

private:
    void inicia(int p_Numero);
    void terminaHorario();

    TBackUp& FMotor;
    bool FJanelaVisivel;
    int FNumero = 0;
    TContextoSilencioso FContexto;
    std::unique_ptr<Tarefa::TEmAndamento<TResultadoBackup>> FExecucao;
};

// The tick of the main window's TimerBackup over p_Motor's slots, with the running flags of
// p_Motor's exclusion. p_IncrementalMarcado is the incremental backup check box of the settings
// page. Starts the round of the slots due now; none (null) when no slot is due or a full backup
// runs.
TRodadaBackup* TimerBackupTimer(QTimer& p_TimerBackup, TBackUp& p_Motor, bool p_JanelaVisivel,
                                bool p_IncrementalMarcado);
