/*
 * Installs a handler in SeamMensagens that stores each message it receives and returns the answer,
 * until the destructor removes it. The handler captures this, so it must not outlive the object.
 */
#include "tests/support/untGravadorMensagens.h"

GravadorMensagens::GravadorMensagens(int p_RespostaPadrao) : FRespostaPadrao(p_RespostaPadrao) {
    SeamMensagens::instala([this](const MensagemExibida& m) {
        FMensagens.push_back(m);
        // Only dialogs use up queued answers; other kinds get the default and leave the queue
        // untouched.
        if (m.tipo != MensagemExibida::Tipo::Dialogo || FRespostas.empty())
            return FRespostaPadrao;
        const int resposta = FRespostas.front();
        FRespostas.pop_front();
        return resposta;
    });
}

GravadorMensagens::~GravadorMensagens() {
    SeamMensagens::remove();
}

QStringList GravadorMensagens::textos() const {
    QStringList t;
    for (const MensagemExibida& m : FMensagens)
        t << m.texto;
    return t;
}

std::vector<MensagemExibida> GravadorMensagens::doTipo(MensagemExibida::Tipo p_Tipo) const {
    std::vector<MensagemExibida> filtradas;
    for (const MensagemExibida& m : FMensagens)
        if (m.tipo == p_Tipo)
            filtradas.push_back(m);
    return filtradas;
}
