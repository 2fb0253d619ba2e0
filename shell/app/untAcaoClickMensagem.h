#pragma once

#include <functional>

// What a click on a clickable desktop alert does: the main window registers its "Abrir MIRAX
// Diduvu" here, so the alerts need not know the window.
class TAcaoClickMensagem {
public:
    using Tratador = std::function<void()>;

    static void DefineTratador(Tratador p_Tratador);
    // Runs the registered handler; nothing while none is registered.
    static void MostraTela();
};
