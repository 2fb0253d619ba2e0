#pragma once

// The running flags that keep a full and an incremental backup apart and make navigation wait.
namespace EstadoBackup {
bool FazendoBackup();
void DefineFazendoBackup(bool p_Valor);
// Sets FazendoBackup unless it was set: false when another run holds it.
bool IniciaFazendoBackup();
// A full backup started by the scheduler or the Backup page runs; the incremental one waits.
bool BackupCompletoEmExecucao();
void DefineBackupCompletoEmExecucao(bool p_Valor);
bool BackupIncrementalEmExecucao();
void DefineBackupIncrementalEmExecucao(bool p_Valor);
} // namespace EstadoBackup
