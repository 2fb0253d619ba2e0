#pragma once

#include <QPointer>
#include <QTimer>

// Stops a timer for a piece of work and lets it run again afterwards if it was running.
class TPausaTimer {
public:
    explicit TPausaTimer(QTimer* p_Timer)
        : FTimer(p_Timer), FAtivo(p_Timer && p_Timer->isActive()) {
        if (FTimer)
            FTimer->stop();
    }
    ~TPausaTimer() {
        if (FTimer && FAtivo)
            FTimer->start();
    }
    TPausaTimer(const TPausaTimer&) = delete;
    TPausaTimer& operator=(const TPausaTimer&) = delete;

private:
    QPointer<QTimer> FTimer;
    bool FAtivo;
};
