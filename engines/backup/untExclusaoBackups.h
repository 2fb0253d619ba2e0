#pragma once

#include <atomic>

// The running flags that keep a full and an incremental backup apart, make navigation wait and
// hold the end of the program while a backup runs. One value per program, held by its host and
// handed to the engines and pages that start or wait for backups; any thread may read it.
class TExclusaoBackups {
public:
    TExclusaoBackups() = default;
    TExclusaoBackups(const TExclusaoBackups&) = delete;
    TExclusaoBackups& operator=(const TExclusaoBackups&) = delete;

    // A run of the full backup engine holds it.
    bool FazendoBackup() const { return FFazendoBackup; }
    void DefineFazendoBackup(bool p_Valor) { FFazendoBackup = p_Valor; }
    // Sets FazendoBackup unless it was set: false when another run holds it.
    bool IniciaFazendoBackup() {
        bool livre = false;
        return FFazendoBackup.compare_exchange_strong(livre, true);
    }
    // A full backup started by the scheduler or the Backup page runs; the incremental one waits.
    bool BackupCompletoEmExecucao() const { return FCompleto; }
    void DefineBackupCompletoEmExecucao(bool p_Valor) { FCompleto = p_Valor; }
    bool BackupIncrementalEmExecucao() const { return FIncremental; }
    void DefineBackupIncrementalEmExecucao(bool p_Valor) { FIncremental = p_Valor; }
    // Any of the three.
    bool AlgumEmAndamento() const { return FFazendoBackup || FCompleto || FIncremental; }

private:
    std::atomic<bool> FFazendoBackup{false};
    std::atomic<bool> FCompleto{false};
    std::atomic<bool> FIncremental{false};
};
