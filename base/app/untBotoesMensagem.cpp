#include "base/app/untBotoesMensagem.h"

namespace {
// The answers of Ok (1), Repetir (4) and Sim (6).
bool respostaRetida(int resposta) {
    return resposta == 1 || resposta == 4 || resposta == 6;
}
} // namespace

TTipoMensagem DecompoeTipo(int p_Tipo) {
    // Tested from the highest group down, since a lower test would also match higher kinds: 36
    // fails 64 and 48, passes 32 and gives Pergunta with button code 4.
    if (p_Tipo >= 64)
        return {TIconeMensagem::Informacao, p_Tipo - 64};
    if (p_Tipo >= 48)
        return {TIconeMensagem::Aviso, p_Tipo - 48};
    if (p_Tipo >= 32)
        return {TIconeMensagem::Pergunta, p_Tipo - 32};
    if (p_Tipo >= 16)
        return {TIconeMensagem::Erro, p_Tipo - 16};
    // 6 to 15 stay above 5, which is the code without buttons.
    return {TIconeMensagem::Erro, p_Tipo};
}

TBotoesMensagem MontaBotoes(int p_CodigoBotoes, const QStringList& p_Legendas, int p_BotaoPadrao) {
    const TBotaoOpcao nenhum;
    const auto botao = [](const QString& legenda, int resposta) {
        return TBotaoOpcao{true, legenda, resposta};
    };
    const TBotaoOpcao ok = botao(QStringLiteral("&Ok"), 1);
    const TBotaoOpcao cancelar = botao(QStringLiteral("&Cancelar"), 2);
    const TBotaoOpcao sim = botao(QStringLiteral("&Sim"), 6);
    const TBotaoOpcao nao = botao(QStringLiteral("&Não"), 7);
    // For the two-button codes, whose buttons sit at indexes 1 and 2: 0 picks the first, any other
    // value the second.
    const int segundoOuTerceiro = p_BotaoPadrao == 0 ? 1 : 2;

    TBotoesMensagem b;
    switch (p_CodigoBotoes) {
    case 1:
        b.botoes = {nenhum, ok, cancelar};
        b.padrao = segundoOuTerceiro;
        break;
    case 3:
        b.botoes = {sim, nao, cancelar};
        // The three-button code accepts just 0, 256 and 512 for indexes 0, 1 and 2; other values
        // leave no default.
        b.padrao = p_BotaoPadrao == 0     ? 0
                   : p_BotaoPadrao == 256 ? 1
                   : p_BotaoPadrao == 512 ? 2
                                          : -1;
        break;
    case 4:
        b.botoes = {nenhum, sim, nao};
        b.padrao = segundoOuTerceiro;
        break;
    case 5:
        b.botoes = {nenhum, botao(QStringLiteral("&Repetir"), 4), cancelar};
        b.padrao = segundoOuTerceiro;
        break;
    default:
        b.botoes = {nenhum, nenhum, ok};
        b.padrao = 2;
        b.respostaAutomatica = true;
        break;
    }
    // Fewer than two captions change nothing and extra ones are ignored. Only the captions change,
    // so the answers stay 1 and 2, or 6 and 7.
    if ((p_CodigoBotoes == 1 || p_CodigoBotoes == 4) && p_Legendas.size() >= 2) {
        b.botoes[1].legenda = u'&' + p_Legendas[0];
        b.botoes[2].legenda = u'&' + p_Legendas[1];
    }
    return b;
}

QString LegendaNaoPerguntarDemais() {
    return QStringLiteral("Não perguntar para os demais títulos desta lista.");
}

bool BotaoLiberado(int p_Indice, int p_Resposta, const QString& p_Confirmacao, bool p_Marcado) {
    if (p_Confirmacao.isEmpty() || p_Marcado || !respostaRetida(p_Resposta))
        return true;
    return p_Indice == 1 && p_Confirmacao == LegendaNaoPerguntarDemais();
}

int RespostaPadrao(const MensagemExibida& p_Mensagem) {
    const TBotoesMensagem b = MontaBotoes(DecompoeTipo(p_Mensagem.tipoMensagem).codigoBotoes,
                                          p_Mensagem.legendas, p_Mensagem.botaoPadrao);
    const auto pressionavel = [&](int indice) {
        const TBotaoOpcao& botao = b.botoes[static_cast<size_t>(indice)];
        return botao.visivel &&
               BotaoLiberado(indice, botao.resposta, p_Mensagem.confirmacao, false);
    };
    // Index -1 must be skipped before the array is read. Kind 33 with a confirmation text other
    // than the special caption gives Ok at index 1, which is held back, so Cancelar at index 2
    // answers 2.
    for (const int indice : {b.padrao, 2})
        if (indice >= 0 && pressionavel(indice))
            return b.botoes[static_cast<size_t>(indice)].resposta;
    return 0;
}
