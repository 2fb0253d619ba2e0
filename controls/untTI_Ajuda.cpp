/*
 * Turns a control's help context into a page address on the configured site and opens it when a
 * click arrives under the help cursor. Openings go through AbreNoNavegador, which prefers an
 * installed receiver to the desktop's browser.
 */
#include "controls/untTI_Ajuda.h"

#include "app/untConfiguracaoImplantacao.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {
SeamNavegador::Receptor& receptor() {
    static SeamNavegador::Receptor r;
    return r;
}

bool cursorDeAjuda() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WhatsThisCursor;
}
} // namespace

namespace SeamNavegador {
void instala(Receptor p_Receptor) {
    receptor() = std::move(p_Receptor);
}
void remove() {
    receptor() = nullptr;
}
} // namespace SeamNavegador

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
    // Comes before the context check, so a click on a control without a help page also leaves help
    // mode.
    QGuiApplication::restoreOverrideCursor();
    if (p_HelpContext <= 0)
        return;
    // An empty address is not valid and one without a scheme is relative; neither is opened.
    const QUrl endereco(EnderecoPaginaAjuda(p_HelpContext), QUrl::StrictMode);
    if (endereco.isValid() && !endereco.isRelative())
        AbreNoNavegador(endereco);
}

void AbreNoNavegador(const QUrl& p_Endereco) {
    if (receptor()) {
        receptor()(p_Endereco);
        return;
    }
    QDesktopServices::openUrl(p_Endereco);
}
