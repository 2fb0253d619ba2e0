/*
 * Holds one process-wide handler in a function-local static, empty until DefineTratador sets it; a
 * later registration replaces the earlier.
 */
#include "shell/app/untAcaoClickMensagem.h"

namespace {
TAcaoClickMensagem::Tratador& tratador() {
    static TAcaoClickMensagem::Tratador t;
    return t;
}
} // namespace

void TAcaoClickMensagem::DefineTratador(Tratador p_Tratador) {
    tratador() = std::move(p_Tratador);
}

void TAcaoClickMensagem::MostraTela() {
    if (tratador())
        tratador()();
}
