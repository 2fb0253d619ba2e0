/*
 * Turns a shutdown signal into a check for running backups: while one is going, a timer repeats
 * the check, and once none is, the action given by the caller runs.
 */
#include "engines/app/untEncerramentoSinal.h"

#include "base/platform/untSinais.h"
#include "engines/backup/untExclusaoBackups.h"

TEncerramentoPorSinal::TEncerramentoPorSinal(TSinaisEncerramento& p_Sinais,
                                             const TExclusaoBackups& p_Exclusao, Acao p_Encerra,
                                             int p_IntervaloMs, QObject* p_Pai)
    : QObject(p_Pai), FExclusao(p_Exclusao), FEncerra(std::move(p_Encerra)) {
    FEsperaBackup.setInterval(p_IntervaloMs);
    connect(&FEsperaBackup, &QTimer::timeout, this, &TEncerramentoPorSinal::verifica);
    connect(&p_Sinais, &TSinaisEncerramento::Recebido, this, &TEncerramentoPorSinal::verifica);
}

void TEncerramentoPorSinal::verifica() {
    if (FExclusao.AlgumEmAndamento()) {
        // A further signal during the wait must not restart the interval, which would put off the
        // next check.
        if (!FEsperaBackup.isActive())
            FEsperaBackup.start();
        return;
    }
    FEsperaBackup.stop();
    FEncerra();
}
