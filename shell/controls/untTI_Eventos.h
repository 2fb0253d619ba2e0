#pragma once

#include <QObject>
#include <QString>
#include <Qt>
#include <functional>
#include <utility>

// The events the kit's handlers occupy. A form may put its own handler in their place; the
// kit's routines stay public members of the controls, so such a handler can still call them.
using TNotifyEvent = std::function<void(QObject* p_Sender)>;
// p_Key may be set to 0 to discard the key.
using TKeyEvent = std::function<void(QObject* p_Sender, int& p_Key, Qt::KeyboardModifiers p_Shift)>;
// The characters of a key press; emptied to discard them, changed to type others instead.
using TKeyPressEvent = std::function<void(QObject* p_Sender, QString& p_Key)>;
// The value about to be accepted when the user leaves an edited field; may be changed.
using TValidateEvent = std::function<void(QObject* p_Sender, QString& p_DisplayValue)>;

// Whether a focus change moves between the controls of a window (the user's Tab, click or
// shortcut, or the program), as opposed to the window losing activation or a menu popping up.
inline bool EhTrocaDeControle(Qt::FocusReason p_Motivo) {
    return p_Motivo != Qt::ActiveWindowFocusReason && p_Motivo != Qt::PopupFocusReason &&
           p_Motivo != Qt::MenuBarFocusReason;
}

template <typename Evento, typename... Argumentos>
void Dispara(const Evento& p_Evento, Argumentos&&... p_Argumentos) {
    if (p_Evento)
        p_Evento(std::forward<Argumentos>(p_Argumentos)...);
}
