#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The help pages of the maker's site for the kit's controls.

// EnderecoSiteAjuda + "/variaveis/variavelc_" + context + ".htm"; empty when the deployment
// gives no help site.
QString EnderecoPaginaAjuda(int p_HelpContext);

// On a click in help mode (the screen showing the help cursor): restores the normal cursor
// and, for a context above 0, opens the control's help page.
void AbreAjudaSeCursorAjuda(int p_HelpContext);

// Opens an address in the default browser.
void AbreNoNavegador(const QUrl& p_Endereco);

namespace SeamNavegador {
// Tests receive the addresses instead of the browser.
using Receptor = std::function<void(const QUrl&)>;
void instala(Receptor p_Receptor);
void remove();
} // namespace SeamNavegador
