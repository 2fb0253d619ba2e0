#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

// The incremental backup of the designated terminal. At its interval, within the working
// hours and never while a full backup runs, the Firebird service tool of the program folder
// makes the next level of today's physical backup chain into the suite folder on the server,
// and the file is moved into the destination folder; the chain of the day before is kept in
// the destination's folder "OLD". Every run is announced by alerts and reported by e-mail.
// A run without room for the new file in the destination or the suite folder fails before
// anything moves.
// The state is class-level; the one instance made at start-up owns the timer and lives until
// the program ends. The running flags are EstadoBackup's.
//
// How a shell uses it:
// - at start-up, on the terminal that PARAMETRO_SISTEMA row 12 names (the INI copy is a cache),
//   it creates one instance with TIPO_SERVIDOR and EMAILBACKUP of the full backup and
//   keeps it until it ends; IncrementalHabilitado then says whether the settings page shows the
//   box checked, DESTINO_BACKUP and INTERVALO fill its folder edit and interval combo
//   (RegrasIncremental::OpcoesIntervalo, IntervaloDoTexto);
// - the settings save puts the edited values into DESTINO_BACKUP, UNID_PASTA and INTERVALO, calls
//   GravaConfigNBackupIncremental, writes row 12 (the terminal, bound) and
//   INCREMENTAL_COMPUTADOR, then SetTimer with whether that database write succeeded;
// - the full-backup scheduler marks EstadoBackup::DefineBackupCompletoEmExecucao while it runs
//   a slot (a tick meanwhile waits 300000 ms) and its own tick waits 300000 ms while
//   EstadoBackup::BackupIncrementalEmExecucao is set; navigation refuses while either is set;
// - the alerts ("MIRAX", 20000 ms) and message boxes come through the message seam, where the
//   shell's alert window shows the program's picture;
// - AoMudarEstado tells it when a run begins and ends, and so when this terminal was found no
//   longer designated (IncrementalHabilitado false, timer off).
class TNBackUpIncremental {
public:
    // Loads the settings and the connection data, prepares the timer with its first interval
    // and starts it when the configuration is complete.
    TNBackUpIncremental(bool p_Habilitado, const QString& p_Tipo_Servidor,
                        const QString& p_EmailBackup);
    ~TNBackUpIncremental();
    TNBackUpIncremental(const TNBackUpIncremental&) = delete;
    TNBackUpIncremental& operator=(const TNBackUpIncremental&) = delete;

    // Switched on and fully configured.
    static inline bool IncrementalHabilitado = false;
    // The timer's interval is not INTERVALO and goes back to it after the next run.
    static inline bool IntervaloAjustado = false;
    static inline QString DESTINO_BACKUP;
    // The root folder (Linux server) or drive (Windows server) of the suite folder on the
    // server, as UNID_PASTA_LINUX of the full backup.
    static inline QString UNID_PASTA;
    static inline int INTERVALO = 1800000;
    // From the suite's "MIRAX_CLIENTE.INI": the database server and the database's path on it.
    static inline QString Servidor;
    static inline QString Banco;
    static inline QString Sistema;
    static inline QString NomeBase;
    static inline QString Tipo_Servidor;
    static inline QString EmailBackup;
    // This terminal's identity, as PARAMETRO_SISTEMA row 12 names the designated one.
    static inline QString Terminal;
    // How long a physical backup state found at the start of a run, or left by a service tool
    // that did not end well, may take to return to normal by itself.
    static inline int EsperaEstadoBackup = 60000;

    // Called on the main thread when a run begins (BackupIncrementalEmExecucao set) and when it
    // has ended, however it ended (the flag cleared); empty by default.
    static inline std::function<void()> AoMudarEstado;

    // The timer of the instance; null when none was created in this run of the program.
    static QTimer* TmrBackupIncremental();

    // Writes DESTINO_BACKUP, UNID_PASTA and INTERVALO to [BACKUP_INCREMENTAL] of the INI.
    static void GravaConfigNBackupIncremental();
    // Switches the timer on or off; nothing without an instance.
    static void SetTimer(bool p_Enabled);

    // The timer's event: a run when the moment allows one, a five-minute wait while a full
    // backup runs. The running flag is cleared however the run ends.
    static void TmrBackupIncrementalTimer();
    // One run: the next level of today's chain into the destination, reported by alerts and
    // an e-mail. An e-mail that cannot be sent raises after the backup's own work.
    static void ExecutaBackupIncremental();

    static void CarregaConfigNBackupIncremental(bool p_Habilitado);
    static QDateTime DataCriacaoArquivo(const QString& p_Arquivo);

    // For the settings page. "MIRAX_DIDUVU.INI" of the program folder.
    static QString ArquivoIni();
    // The service tool in the program folder.
    static QString ArquivoFbsvcmgr();
    // Whether PARAMETRO_SISTEMA row 12, the one authority, names this terminal; the INI's
    // INCREMENTAL_COMPUTADOR is refreshed from it. Raises on a database error.
    static bool EhTerminalIncremental();

private:
    std::unique_ptr<QTimer> FTmrBackupIncremental;
};
