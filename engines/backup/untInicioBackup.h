#pragma once

class QTimer;

// Start-up of the full backup: creates the engine (it lives as long as the timer's owner),
// loads this terminal's settings and runs p_TimerBackup exactly when the terminal makes full
// backups.
void IniciaBackupCompleto(QTimer* p_TimerBackup);

// Start-up of the warning of a site without a good backup: checks once now and then at every
// p_TimerAlerta tick (the check itself keeps to once a day); the check lives as long as the
// timer.
void IniciaAlertaBackupSite(QTimer* p_TimerAlerta);
