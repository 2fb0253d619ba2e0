#pragma once

#include "base/app/untLib_Mensagem.h"

#include <QString>
#include <QStringList>
#include <array>

// The buttons of the message dialog as plain rules: the dialog shows them, and a program without
// windows answers by them.

// The dialog's four pictures, in the order of its image list.
enum class TIconeMensagem { Erro = 0, Pergunta = 1, Aviso = 2, Informacao = 3 };

// A message kind split into its icon group and the button code left after it.
struct TTipoMensagem {
    TIconeMensagem icone;
    int codigoBotoes;
};
TTipoMensagem DecompoeTipo(int p_Tipo);

struct TBotaoOpcao {
    bool visivel = false;
    QString legenda;
    int resposta = 0;
};

// What BtnOpcao1, BtnOpcao2 and BtnOpcao3 show for a button code.
struct TBotoesMensagem {
    std::array<TBotaoOpcao, 3> botoes;
    int padrao = -1;                 // index of the default button; -1: none
    bool respostaAutomatica = false; // whether the auto-answer interval applies
};
// A code that would yield no button (2, above 5, negative) gets the buttons of code 0, so that
// the dialog can always be answered.
TBotoesMensagem MontaBotoes(int p_CodigoBotoes, const QStringList& p_Legendas, int p_BotaoPadrao);

// With this confirmation caption the box means "answer the rest of the list the same way", and
// BtnOpcao2 is not held back by it.
QString LegendaNaoPerguntarDemais();
// Whether button p_Indice (0 = BtnOpcao1), answering p_Resposta, may be pressed: with a
// confirmation caption, Ok, Repetir and Sim wait for the box to be ticked.
bool BotaoLiberado(int p_Indice, int p_Resposta, const QString& p_Confirmacao, bool p_Marcado);

// The answer of a dialog nobody sees: its default button's, as Enter would give it, unless a
// confirmation box holds that button back; then BtnOpcao3's (Cancelar, Não or the lone Ok),
// and 0 when that one is held back too, as a dialog left without an answer.
int RespostaPadrao(const MensagemExibida& p_Mensagem);
