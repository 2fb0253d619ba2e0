#include "shell/platform/untShell.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {
SeamShell::Gancho& gancho() {
    static SeamShell::Gancho g;
    return g;
}

// Two letters at least, so that a drive letter ("C:") is not taken for a scheme.
bool temEsquema(const QString& texto) {
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return esquema.match(texto).hasMatch();
}
} // namespace

QUrl EnderecoShell(const QString& p_EnderecoOuCaminho) {
    if (temEsquema(p_EnderecoOuCaminho))
        return QUrl(p_EnderecoOuCaminho, QUrl::TolerantMode);
    return QUrl::fromLocalFile(p_EnderecoOuCaminho);
}

void AbreNoShell(const QString& p_EnderecoOuCaminho) {
    const QUrl endereco = EnderecoShell(p_EnderecoOuCaminho);
    if (gancho()) {
        gancho()(endereco);
        return;
    }
    QDesktopServices::openUrl(endereco);
}

namespace SeamShell {
void instala(Gancho p_Gancho) {
    gancho() = std::move(p_Gancho);
}
void remove() {
    gancho() = nullptr;
}
} // namespace SeamShell
