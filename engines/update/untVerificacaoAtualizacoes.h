#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TClienteFtp;
class TMIRAXUpdate;

// The update terminal's background check of a program without windows: the update object and
// its parameters at start-up, then TimerUpdate, first after two minutes and then hourly, asks
// the update server whether anything is newer and alerts once per run of the program; its
// first tick starts the lost-session monitor. Another terminal's timer stops itself. (The main
// window runs the same check from its Updates page, which also owns the page's pictures.)
class TVerificacaoAtualizacoes : public QObject {
    Q_OBJECT
public:
    // p_Terminal: this terminal's identity; p_IniciaMonitor starts the lost-session monitor
    // once per run.
    TVerificacaoAtualizacoes(const QString& p_Terminal, std::function<void()> p_IniciaMonitor,
                             QObject* p_Pai = nullptr);
    ~TVerificacaoAtualizacoes() override;

    // The update object with its parameters; the timer runs on the update terminal. Database
    // errors pass on.
    void Inicia();
    QTimer* TimerUpdate() const { return FTimerUpdate; }
    TMIRAXUpdate* MiraxUpdate() const { return gv_MiraxUpdate.get(); }

    void TimerUpdateTimer();

private:
    const QString FTerminal;
    std::function<void()> FIniciaMonitor;
    QTimer* FTimerUpdate = nullptr;
    std::unique_ptr<TMIRAXUpdate> gv_MiraxUpdate;
    std::unique_ptr<TClienteFtp> IdFTPMIRAX;
    bool gv_NotificouAtualizacaoSistema = false;
};
