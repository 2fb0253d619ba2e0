/*
 * Flushes the stdio streams by hand because _exit skips that, along with atexit handlers and
 * static destructors; an atomic flag selects throwing instead.
 */
#include "base/platform/untProcesso.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {
std::atomic<bool> gLancaExcecao{false};
}

void EncerraProcessoImediatamente(int p_Codigo) {
    if (gLancaExcecao)
        throw SeamEncerramento::ProcessoEncerrado{p_Codigo};
    std::fflush(nullptr);
    _exit(p_Codigo);
}

namespace SeamEncerramento {
void instalaExcecao(bool p_Instalar) {
    gLancaExcecao = p_Instalar;
}
} // namespace SeamEncerramento
