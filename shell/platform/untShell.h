#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The desktop's "open" action: a web address opens in the browser, a local path (file or
// folder) in the program the desktop associates with it.
void AbreNoShell(const QString& p_EnderecoOuCaminho);

// What AbreNoShell hands to the desktop: an address with a scheme stays as it is, anything else
// is a local path and becomes a file URL.
QUrl EnderecoShell(const QString& p_EnderecoOuCaminho);

// Tests install a hook that receives the address instead of the desktop opening it.
namespace SeamShell {
using Gancho = std::function<void(const QUrl&)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamShell
