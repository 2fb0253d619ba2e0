#pragma once

// Ends the process at once, without running the event loop further. Tests install a hook that
// raises instead, so a fatal path can be checked in-process.
[[noreturn]] void EncerraProcessoImediatamente(int p_Codigo);

namespace SeamEncerramento {
struct ProcessoEncerrado {
    int codigo;
};
// With the hook installed, EncerraProcessoImediatamente throws ProcessoEncerrado.
void instalaExcecao(bool p_Instalar);
} // namespace SeamEncerramento
