#pragma once

#include <QString>
#include <functional>

class QTimer;
class TBackUp;
class TExclusaoBackups;

// Start-up of the full backup: has p_CarregaConfiguracoes load this terminal's settings into
// p_Motor (the settings page does) and runs p_TimerBackup exactly when the terminal makes full
// backups. False, with the timer left as it was, when the loading could not end.
bool IniciaBackupCompleto(QTimer* p_TimerBackup, TBackUp& p_Motor,
                          const std::function<bool(TBackUp&)>& p_CarregaConfiguracoes);

// This terminal's settings as the engine stores them, for a start without the settings page: the
// separator of a Linux server from BARRA_PASTA ("/" when none), then the engine's server.
bool CarregaConfiguracaoBackupGravada(TBackUp& p_Motor);

// The engine's database server: its host ([CLIENTE] SERVIDOR of the suite's MIRAX_CLIENTE.INI)
// and the suite folder on it: this program's folder when the host is "LOCALHOST", else the
// folder the suite records in PARAMETRO_SISTEMA row 8, ending in a separator.
void DefineServidorBackup(TBackUp& p_Motor);

// Start-up of the warning of a site without a good backup: checks once now and then at every
// p_TimerAlerta tick (the check itself keeps to once a day); the check lives as long as the
// timer. p_ArquivoIni keeps the day of the last warning; no check while a full backup of
// p_Exclusao's runs.
void IniciaAlertaBackupSite(QTimer* p_TimerAlerta, const QString& p_ArquivoIni,
                            const TExclusaoBackups& p_Exclusao);
