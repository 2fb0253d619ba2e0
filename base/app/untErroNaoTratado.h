#pragma once

#include "base/app/untLib_Mensagem.h"

#include <exception>

// Delivers one event of the loop: an error nobody caught goes to the standard error box, the
// event counts as not handled, and the program runs on.
template <typename Entrega> bool EntregaMostrandoErro(Entrega&& p_Entrega) {
    try {
        return p_Entrega();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    } catch (...) {
        MensagemErroPadrao(QStringLiteral("Erro desconhecido."));
    }
    return false;
}
