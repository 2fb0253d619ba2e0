#pragma once

#include "base/app/untEsperaServidor.h"
#include "engines/backup/untConfigIncremental.h"
#include "engines/backup/untExclusaoBackups.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TBackUp;
class TMonitoraBanco;
class TNBackUpIncremental;

// The full backup engine of this run, registered by whoever holds it (the host, a command-line
// run, a test's fixture) for the pages and engines that no owner hands it to. The registration
// lasts as long as this object; an earlier one comes back after it.
class TRegistroMotorBackup {
public:
    explicit TRegistroMotorBackup(TBackUp& p_Motor);
    ~TRegistroMotorBackup();
    TRegistroMotorBackup(const TRegistroMotorBackup&) = delete;
    TRegistroMotorBackup& operator=(const TRegistroMotorBackup&) = delete;

    // The engine registered now; raises std::logic_error when there is none.
    static TBackUp& Motor();
    // None before the start-up made one.
    static TBackUp* MotorOuNulo();

private:
    TBackUp* FAnterior;
};

// A full backup engine that is the registered one for as long as it lives: made and ended with
// its registration, for whoever holds one (the host, a command-line run, a test).
class TMotorBackupRegistrado {
public:
    // p_Exclusao outlives this.
    explicit TMotorBackupRegistrado(TExclusaoBackups& p_Exclusao);
    ~TMotorBackupRegistrado();
    TMotorBackupRegistrado(const TMotorBackupRegistrado&) = delete;
    TMotorBackupRegistrado& operator=(const TMotorBackupRegistrado&) = delete;

    TBackUp& Motor() { return *FMotor; }

private:
    std::unique_ptr<TBackUp> FMotor;
    TRegistroMotorBackup FRegistro;
};

// What the program runs by itself, with its window or without one: the start-up's wait for the
// database server, its connections and the self-update check, the full-backup scheduler
// (TimerBackup), the warning of a site without a good backup (TimerAlertaBackup), the
// incremental backup of the designated terminal and the lost-session monitor the update check
// starts. The main window puts its pages, tray and
// Updates page on top of it; the windowless program adds the update check of its own
// (TVerificacaoAtualizacoes).
class TNucleoDiduvu : public QObject {
    Q_OBJECT
public:
    explicit TNucleoDiduvu(QObject* p_Pai = nullptr);
    ~TNucleoDiduvu() override;

    // The program's file name, upper-cased, as the suite's module table records it.
    static QString NomeArquivoPrograma();
    // Whether the suite in p_Pasta keeps its users in a database of their own: ZUQA and TABRIM
    // keep them in the main one.
    static bool TemBancoUsuario(const QString& p_Pasta);

    // Checks for the database server's process at once and after each pause; ends with
    // ServidorAtivo or, limited, after the last check with ServidorAusente. Without limit the
    // 91st failed check gives ServidorAtrasado and the wait goes on.
    void EsperaServidor(int p_PausaMs, TEsperaServidor::Limite p_Limite);
    // Configures and tests the main connection and, with p_TemBancoUsuario, the user one. False
    // when one cannot be opened; the connection factory has told the user. A program holding
    // the suite folder's lock (p_DonoDaPasta) first finishes a put in place a kill interrupted.
    bool AbreBancos(bool p_TemBancoUsuario, bool p_DonoDaPasta = true);
    // The self-update check: true when the suite's database records a newer version of this
    // program and the new one is starting, so this one must end.
    bool VerificaVersaoPrograma();
    // The long-lived work: the full backup engine (held and registered here until the end)
    // with this terminal's settings and its timer, and the site's backup warning.
    // p_CarregaConfiguracoes loads the settings into the engine (the settings page does with
    // the window); false, and nothing started, when it could not.
    bool IniciaMotores(const std::function<bool(TBackUp&)>& p_CarregaConfiguracoes);
    // This terminal's lost-session monitor, once per run of the program.
    void IniciaMonitorConexoes();
    // The incremental backup of the designated terminal, with p_Config and switched on (when
    // complete), for the rest of the run; each of its changes is told by
    // IncrementalMudouEstado.
    TNBackUpIncremental& IniciaIncremental(TConfigIncremental p_Config);
    // Null on a terminal that makes no incremental backups.
    TNBackUpIncremental* Incremental() const { return FIncremental.get(); }
    bool IncrementalHabilitado() const;

    QTimer* TimerBackup() const { return FTimerBackup; }
    QTimer* TimerAlertaBackup() const { return FTimerAlertaBackup; }
    bool MonitorandoConexaoPerdida() const { return static_cast<bool>(FMonitoraBanco); }
    TMonitoraBanco* MonitoraBanco() const { return FMonitoraBanco.get(); }
    // The full backup engine; null before IniciaMotores.
    TBackUp* MotorBackup() const { return FMotorBackup ? &FMotorBackup->Motor() : nullptr; }
    // What keeps this run's full and incremental backups apart; the pages and the end of the
    // program wait on it too.
    TExclusaoBackups& Exclusao() { return FExclusao; }

    // Whether the main window shows: a due slot waits while it does. None without a window.
    std::function<bool()> JanelaVisivel = [] { return false; };
    // Whether this terminal makes the incremental backups: the full backups wait for them.
    // Without a window, whether its engine is switched on.
    std::function<bool()> IncrementalMarcado = [this] { return IncrementalHabilitado(); };

signals:
    void ServidorAtivo();
    void ServidorAusente();
    void ServidorAtrasado();
    void MonitorIniciado();
    // A run of the incremental backup began or ended.
    void IncrementalMudouEstado();

private:
    void TimerBackupTimer();

    // Outlives the engines that hold it.
    TExclusaoBackups FExclusao;
    TEsperaServidor* FEsperaServidor = nullptr;
    QTimer* FTimerBackup = nullptr;
    QTimer* FTimerAlertaBackup = nullptr;
    std::unique_ptr<TMonitoraBanco> FMonitoraBanco;
    std::unique_ptr<TMotorBackupRegistrado> FMotorBackup;
    std::unique_ptr<TNBackUpIncremental> FIncremental;
};
