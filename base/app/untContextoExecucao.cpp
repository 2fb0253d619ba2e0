#include "base/app/untContextoExecucao.h"

#include "base/app/untLib_Mensagem.h"

TRelatorioNaJanela::TRelatorioNaJanela(TMemoProgresso* p_Memo)
    : FMemo(p_Memo), FLinhas(p_Memo ? p_Memo->QuantidadeLinhas() : 0) {}

void TRelatorioNaJanela::Adiciona(const QString& p_Linha) {
    ++FLinhas;
    if (FMemo)
        Tarefa::NaJanelaDepois([memo = FMemo, p_Linha] { memo->Adiciona(p_Linha); });
}

void TRelatorioNaJanela::Limpa() {
    FLinhas = 0;
    if (FMemo)
        Tarefa::NaJanelaDepois([memo = FMemo] { memo->Limpa(); });
}

TContextoInterativo::TContextoInterativo(TMemoProgresso* p_Memo)
    : FTemMemo(p_Memo), FRelatorio(p_Memo) {}

void TContextoInterativo::Relata(const QString& p_Linha) {
    FRelatorio.Adiciona(p_Linha);
}

void TContextoInterativo::LimpaRelatorio() {
    FRelatorio.Limpa();
}

TMemoProgresso* TContextoInterativo::Relatorio() {
    return FTemMemo ? &FRelatorio : nullptr;
}

void TContextoInterativo::MostraErro(const QString& p_Texto, const QString& p_Titulo) {
    MensagemSistema(p_Texto, IconeSistema::Erro, p_Titulo);
}

TContextoSilencioso::TContextoSilencioso(TMemoProgresso* p_Memo) : FRelatorio(p_Memo) {}

void TContextoSilencioso::Anota(const QString& p_Linha) {
    FRelatorio.Adiciona(p_Linha);
}

std::unique_ptr<TContextoExecucao> ContextoDe(bool p_Interativo, TMemoProgresso* p_Memo) {
    if (p_Interativo)
        return std::make_unique<TContextoInterativo>(p_Memo);
    return std::make_unique<TContextoSilencioso>(p_Memo);
}
