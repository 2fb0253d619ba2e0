/*
 * Drives a polling wait from a single-shot timer: each pass of verifica either ends the wait with
 * a signal or starts the pause that leads to the next pass.
 */
#include "app/untEsperaServidor.h"

QString MensagemSemServidorFirebird() {
    return QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD SERVER não "
                          "está ativo neste computador.");
}

TEsperaServidor::TEsperaServidor(Verificacao p_Verifica, QObject* p_Pai)
    : QObject(p_Pai), FVerifica(std::move(p_Verifica)) {
    FPausa.setSingleShot(true);
    connect(&FPausa, &QTimer::timeout, this, &TEsperaServidor::verifica);
}

void TEsperaServidor::Inicia(int p_PausaMs) {
    FPausa.setInterval(p_PausaMs);
    FFalhas = 0;
    FEncontrado = false;
    verifica();
}

void TEsperaServidor::verifica() {
    if (FEncontrado) {
        emit Encontrado();
        return;
    }
    if (FVerifica()) {
        FEncontrado = true;
    } else {
        emit Falhou(++FFalhas);
        // Tested after the increment, so failures 1 to 90 pause and retry, and the 91st ends the
        // wait without restarting the timer.
        if (FFalhas > kMaximoFalhas) {
            emit Desistiu();
            return;
        }
    }
    FPausa.start();
}
