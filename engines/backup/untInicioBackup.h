#pragma once

class QTimer;

// Start-up of the full backup: creates the engine (it lives as long as the timer's owner),
// loads this terminal's settings and runs p_TimerBackup exactly when the terminal makes full
// backups.
void IniciaBackupCompleto(QTimer* p_TimerBackup);
