#pragma once

#include <QString>

// The help pages of the maker's site for the kit's controls.

// EnderecoSiteAjuda + "/variaveis/variavelc_" + context + ".htm"; empty when the deployment
// gives no help site.
QString EnderecoPaginaAjuda(int p_HelpContext);

// On a click in help mode (the screen showing the help cursor): restores the normal cursor
// and, for a context above 0, opens the control's help page.
void AbreAjudaSeCursorAjuda(int p_HelpContext);
