#include "base/app/untEsperaServidor.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"

QString MensagemSemServidorFirebird() {
    return QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD SERVER não "
                          "está ativo neste computador.");
}

TEsperaServidor::TEsperaServidor(Verificacao p_Verifica, QObject* p_Pai)
    : QObject(p_Pai), FVerifica(std::move(p_Verifica)) {
    FPausa.setSingleShot(true);
    connect(&FPausa, &QTimer::timeout, this, &TEsperaServidor::verifica);
}

QString TEsperaServidor::LinhaEspera(qint64 p_Minutos) {
    return QStringLiteral("Aguardando o FIREBIRD SERVER: não está ativo neste computador há %1 "
                          "minutos.")
        .arg(p_Minutos);
}

void TEsperaServidor::Inicia(int p_PausaMs, Limite p_Limite) {
    FPausa.setInterval(p_PausaMs);
    FLimite = p_Limite;
    FFalhas = 0;
    FEncontrado = false;
    FInicio = Relogio::agora();
    FProximoRegistro = FInicio.addSecs(kMinutosEntreRegistros * 60);
    verifica();
}

void TEsperaServidor::verifica() {
    if (FEncontrado) {
        emit Encontrado();
        return;
    }
    if (FVerifica()) {
        FEncontrado = true;
        FPausa.start();
        return;
    }
    registraEspera();
    emit Falhou(++FFalhas);
    const bool ultima = FFalhas == kMaximoFalhas + 1;
    if (ultima && FLimite == Limite::Verificacao91) {
        emit Desistiu();
        return;
    }
    FPausa.start();
    if (ultima)
        emit Atrasado();
}

// One line at most per check: after a box held the thread or the clock jumped, the next line
// comes at the next five-minute mark of the wait.
void TEsperaServidor::registraEspera() {
    const QDateTime agora = Relogio::agora();
    if (agora < FProximoRegistro)
        return;
    const qint64 minutos = FInicio.secsTo(agora) / 60;
    GravaLog(LinhaEspera(minutos));
    FProximoRegistro =
        FInicio.addSecs((minutos / kMinutosEntreRegistros + 1) * kMinutosEntreRegistros * 60);
}
