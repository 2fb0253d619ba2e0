#pragma once

#include "base/app/untContextoExecucao.h"
#include "base/app/untTarefa.h"
#include "engines/backup/untConfigIncremental.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TExclusaoBackups;

// The incremental backup of the designated terminal. At its interval, within the working
// hours and never while a full backup runs, the Firebird service tool of the program folder
// makes the next level of today's physical backup chain into the suite folder on the server,
// and the file is moved into the destination folder; the chain of the day before is kept in
// the destination's folder "OLD". Every run is announced by alerts and reported by e-mail.
// A run without room for the new file in the destination or the suite folder fails before
// anything moves.
// One instance, made at start-up by the host, owns the timer and lives until the program ends.
// Each run works on a worker thread, with attachments of its own made there from a copy of the
// configuration; the thread of the windows only starts it and handles its end. The running
// flags are those of the exclusion it was made with, the host's.
//
// How a shell uses it:
// - at start-up, on the terminal that PARAMETRO_SISTEMA row 12 names (the INI copy is a cache),
//   the host creates one instance with TConfigIncremental::Carrega (TIPO_SERVIDOR and
//   EMAILBACKUP of the full backup) and keeps it until it ends; Estado().Habilitado then says
//   whether the settings page shows the box checked, the configuration's destination and
//   interval fill its folder edit and interval combo (RegrasIncremental::OpcoesIntervalo,
//   IntervaloDoTexto);
// - the settings save writes the edited TAjustesIncremental, hands them over with DefineConfig,
//   writes row 12 (the terminal, bound) and INCREMENTAL_COMPUTADOR, then Liga with whether it
//   is switched on;
// - the full-backup scheduler marks the exclusion's BackupCompletoEmExecucao while it runs a
//   slot (a tick meanwhile waits 300000 ms) and its own tick waits 300000 ms while
//   BackupIncrementalEmExecucao is set; navigation refuses while either is set;
// - the alerts ("MIRAX", 20000 ms) and message boxes come through the message seam, where the
//   shell's alert window shows the program's picture;
// - AoMudarEstado tells it when a run begins and ends, and so when this terminal was found no
//   longer designated (Habilitado false, timer off).

// What the engine keeps between runs.
struct TEstadoIncremental {
    // Switched on; at the start kept only with a complete configuration.
    bool Habilitado = false;
    // The timer's interval is not INTERVALO and goes back to it after the next run: so is the
    // first interval after a start.
    bool IntervaloAjustado = true;
};

class TNBackUpIncremental {
public:
    // Prepares the timer with its first interval and starts it when switched on; no full or
    // incremental run of p_Exclusao's holds it.
    TNBackUpIncremental(TConfigIncremental p_Config, TEstadoIncremental p_Estado,
                        TExclusaoBackups& p_Exclusao);
    // Waits for a run still going.
    ~TNBackUpIncremental();
    TNBackUpIncremental(const TNBackUpIncremental&) = delete;
    TNBackUpIncremental& operator=(const TNBackUpIncremental&) = delete;

    const TConfigIncremental& Config() const { return FConfig; }
    // What the next run goes by.
    void DefineConfig(TConfigIncremental p_Config) { FConfig = std::move(p_Config); }
    const TEstadoIncremental& Estado() const { return FEstado; }
    // Switches the engine and its timer on or off.
    void Liga(bool p_Habilitado);

    QTimer& TmrBackupIncremental() const { return *FTmrBackupIncremental; }
    // A run started and not yet ended.
    bool EmExecucao() const { return static_cast<bool>(FExecucao); }

    // Called on the thread of the windows when a run begins (BackupIncrementalEmExecucao set)
    // and when it has ended, however it ended (the flag cleared); empty by default.
    std::function<void()> AoMudarEstado;

    // The timer's event: a run when the moment allows one, a five-minute wait while a full
    // backup runs. The running flag is cleared however the run ends.
    void TmrBackupIncrementalTimer();
    // Starts one run now: the next level of today's chain into the destination, reported by
    // alerts and an e-mail. An e-mail that cannot be sent is shown as any error nobody caught,
    // after the backup's own work.
    void ExecutaBackupIncremental();

    static QDateTime DataCriacaoArquivo(const QString& p_Arquivo);
    // Whether PARAMETRO_SISTEMA row 12, the one authority, names this terminal; the INI's
    // INCREMENTAL_COMPUTADOR is refreshed from it. Raises on a database error.
    bool EhTerminalIncremental() const;

private:
    void terminaExecucao();
    void deixaDeSerTerminal();
    void avisaMudanca();

    TConfigIncremental FConfig;
    TEstadoIncremental FEstado;
    TExclusaoBackups& FExclusao;
    TContextoSilencioso FContexto;
    std::unique_ptr<QTimer> FTmrBackupIncremental;
    // Whether the run found this terminal still designated.
    std::unique_ptr<Tarefa::TEmAndamento<bool>> FExecucao;
};
