#include "backup/untInicioBackup.h"

#include "app/untLib_Rede.h"
#include "backup/untBackUp.h"

#include <QObject>
#include <QTimer>

void IniciaBackupCompleto(QTimer* p_TimerBackup) {
    // The engine ends with the window that owns the timer, while the client library still runs.
    auto* motor = new TBackUp();
    QObject::connect(p_TimerBackup, &QObject::destroyed, [motor] { delete motor; });
    TBackUp::CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
    if (TBackUp::Habilitado)
        p_TimerBackup->start();
    else
        p_TimerBackup->stop();
}
