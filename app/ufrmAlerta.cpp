// Placeholder until the fading alert lands.
#include "app/untLib_Mensagem.h"

#include <QDebug>

// The display time reaches only an installed responder; without one the text goes to the log,
// unquoted.
void MostraAlerta(const QString& p_Texto, int p_TempoExibicao) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::Alerta;
    m.texto = p_Texto;
    m.tempoExibicao = p_TempoExibicao;
    if (SeamMensagens::ativo()) {
        SeamMensagens::responde(m);
        return;
    }
    qInfo().noquote() << p_Texto;
}
