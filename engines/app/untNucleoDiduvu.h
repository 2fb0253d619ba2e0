#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TClienteFtp;
class TEsperaServidor;
class TMIRAXUpdate;
class TMonitoraBanco;

// What the program runs by itself, with its window or without one: the start-up's wait for the
// database server and its connections, the full-backup scheduler (TimerBackup), the update
// terminal's hourly update check (TimerUpdate) and the lost-session monitor that check starts.
// The main window puts its pages and tray on top of it; the windowless program runs it alone.
class TNucleoDiduvu : public QObject {
    Q_OBJECT
public:
    // p_Terminal: this terminal's identity (MAC address " : " computer name).
    explicit TNucleoDiduvu(const QString& p_Terminal, QObject* p_Pai = nullptr);
    ~TNucleoDiduvu() override;

    // The program's file name, upper-cased, as the suite's module table records it.
    static QString NomeArquivoPrograma();
    // Whether the suite in p_Pasta keeps its users in a database of their own: ZUQA and TABRIM
    // keep them in the main one.
    static bool TemBancoUsuario(const QString& p_Pasta);

    // Checks for the database server's process at once and after each pause; ends with
    // ServidorAtivo or, after the last check, ServidorAusente.
    void EsperaServidor(int p_PausaMs);
    // Configures and tests the main connection and, with p_TemBancoUsuario, the user one. False
    // when one cannot be opened; the connection factory has told the user.
    bool AbreBancos(bool p_TemBancoUsuario);
    // The self-update check: true when the suite's database records a newer version of this
    // program and the new one is starting, so this one must end.
    bool VerificaVersaoPrograma();
    // The long-lived work: the full backup engine with this terminal's settings and its timer,
    // the update object, and the update check on the update terminal.
    void IniciaMotores();
    // This terminal's lost-session monitor, once per run of the program.
    void IniciaMonitorConexoes();

    QTimer* TimerBackup() const { return FTimerBackup; }
    QTimer* TimerUpdate() const { return FTimerUpdate; }
    bool MonitorandoConexaoPerdida() const { return static_cast<bool>(FMonitoraBanco); }
    TMonitoraBanco* MonitoraBanco() const { return FMonitoraBanco.get(); }
    TMIRAXUpdate* MiraxUpdate() const { return gv_MiraxUpdate.get(); }

    // Whether the main window shows: a due slot waits while it does. None without a window.
    std::function<bool()> JanelaVisivel = [] { return false; };
    // Whether this terminal makes the incremental backups: the full backups wait for them.
    std::function<bool()> IncrementalMarcado = [] { return false; };

signals:
    void ServidorAtivo();
    void ServidorAusente();
    void MonitorIniciado();
    // Each update tick tells whether this terminal is still the update terminal.
    void TerminalAtualizacao(bool p_EhTerminal);

private:
    void TimerBackupTimer();
    void TimerUpdateTimer();

    const QString FTerminal;
    TEsperaServidor* FEsperaServidor = nullptr;
    QTimer* FTimerBackup = nullptr;
    QTimer* FTimerUpdate = nullptr;
    std::unique_ptr<TMIRAXUpdate> gv_MiraxUpdate;
    std::unique_ptr<TClienteFtp> IdFTPMIRAX;
    std::unique_ptr<TMonitoraBanco> FMonitoraBanco;
    bool gv_NotificouAtualizacaoSistema = false;
};
