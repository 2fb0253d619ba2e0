#include "engines/app/untEncerramentoSinal.h"

#include "base/platform/untSinais.h"
#include "engines/backup/untEstadoBackup.h"

TEncerramentoPorSinal::TEncerramentoPorSinal(TSinaisEncerramento& p_Sinais, Acao p_Encerra,
                                             int p_IntervaloMs, QObject* p_Pai)
    : QObject(p_Pai), FEncerra(std::move(p_Encerra)) {
    FEsperaBackup.setInterval(p_IntervaloMs);
    connect(&FEsperaBackup, &QTimer::timeout, this, &TEncerramentoPorSinal::verifica);
    connect(&p_Sinais, &TSinaisEncerramento::Recebido, this, &TEncerramentoPorSinal::verifica);
}

bool TEncerramentoPorSinal::BackupEmAndamento() {
    return EstadoBackup::FazendoBackup() || EstadoBackup::BackupCompletoEmExecucao() ||
           EstadoBackup::BackupIncrementalEmExecucao();
}

void TEncerramentoPorSinal::verifica() {
    if (BackupEmAndamento()) {
        if (!FEsperaBackup.isActive())
            FEsperaBackup.start();
        return;
    }
    FEsperaBackup.stop();
    FEncerra();
}
