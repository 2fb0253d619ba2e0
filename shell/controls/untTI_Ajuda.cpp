/*
 * Turns a click made under the help cursor into the opening of the control's help page, whose
 * address is built from the deployment's help site and the context number.
 */
#include "shell/controls/untTI_Ajuda.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "shell/platform/untShell.h"

#include <QUrl>

#include <QCursor>
#include <QGuiApplication>

namespace {
bool cursorDeAjuda() {
    // Null when no override cursor is set, which counts as not being in help mode.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WhatsThisCursor;
}
} // namespace

QString EnderecoPaginaAjuda(int p_HelpContext) {
    const QString site = TConfiguracaoImplantacao::Atual().EnderecoSiteAjuda;
    if (site.isEmpty())
        return QString();
    return site + QStringLiteral("/variaveis/variavelc_") + QString::number(p_HelpContext) +
           QStringLiteral(".htm");
}

void AbreAjudaSeCursorAjuda(int p_HelpContext) {
    if (!cursorDeAjuda())
        return;
    // Done before the context is tested, so the click ends help mode even on a control without a
    // page.
    QGuiApplication::restoreOverrideCursor();
    if (p_HelpContext <= 0)
        return;
    const QUrl endereco(EnderecoPaginaAjuda(p_HelpContext), QUrl::StrictMode);
    // Stops the empty address of a deployment without a help site, and one without a scheme.
    if (endereco.isValid() && !endereco.isRelative())
        AbreNoShell(endereco.toString());
}
