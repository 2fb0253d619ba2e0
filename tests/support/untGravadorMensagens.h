#pragma once

#include "base/app/untLib_Mensagem.h"

#include <QStringList>
#include <deque>
#include <vector>

// Records every message, dialog and alert the code under test shows, and answers the dialogs:
// with the queued answers first, then with the default answer.
class GravadorMensagens {
public:
    explicit GravadorMensagens(int p_RespostaPadrao = 1);
    ~GravadorMensagens();
    GravadorMensagens(const GravadorMensagens&) = delete;
    GravadorMensagens& operator=(const GravadorMensagens&) = delete;

    void enfileira(int p_Resposta) { FRespostas.push_back(p_Resposta); }
    const std::vector<MensagemExibida>& mensagens() const { return FMensagens; }
    QStringList textos() const;
    // Messages of one kind only.
    std::vector<MensagemExibida> doTipo(MensagemExibida::Tipo p_Tipo) const;
    void limpa() { FMensagens.clear(); }

private:
    int FRespostaPadrao;
    std::deque<int> FRespostas;
    std::vector<MensagemExibida> FMensagens;
};
