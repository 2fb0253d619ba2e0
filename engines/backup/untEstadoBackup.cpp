/*
 * Keeps three independent atomic flags for the whole process, so threads can read and set them
 * without a lock.
 */
#include "engines/backup/untEstadoBackup.h"

#include <atomic>

namespace {
std::atomic<bool> gFazendoBackup{false};
std::atomic<bool> gCompleto{false};
std::atomic<bool> gIncremental{false};
} // namespace

namespace EstadoBackup {
bool FazendoBackup() {
    return gFazendoBackup;
}
void DefineFazendoBackup(bool p_Valor) {
    gFazendoBackup = p_Valor;
}
bool IniciaFazendoBackup() {
    bool livre = false;
    // Test and set are one atomic step: of two threads starting together, only one gets true.
    return gFazendoBackup.compare_exchange_strong(livre, true);
}
bool BackupCompletoEmExecucao() {
    return gCompleto;
}
void DefineBackupCompletoEmExecucao(bool p_Valor) {
    gCompleto = p_Valor;
}
bool BackupIncrementalEmExecucao() {
    return gIncremental;
}
void DefineBackupIncrementalEmExecucao(bool p_Valor) {
    gIncremental = p_Valor;
}
} // namespace EstadoBackup
