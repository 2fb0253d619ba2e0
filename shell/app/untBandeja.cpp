/*
 * Builds the tray icon with its menu and turns menu choices and double-clicks into signals.
 * Nothing here opens, hides or ends anything; the receiver of the signals does.
 */
#include "shell/app/untBandeja.h"

#include <QMenu>

namespace {
QAction* item(QMenu& p_Menu, const char* p_Nome, const QString& p_Legenda) {
    QAction* acao = p_Menu.addAction(p_Legenda);
    acao->setObjectName(QString::fromLatin1(p_Nome));
    return acao;
}
} // namespace

TBandeja::TBandeja(const QIcon& p_Icone, QObject* p_Pai)
    : QSystemTrayIcon(p_Icone, p_Pai), FPpMnBandeja(std::make_unique<QMenu>()) {
    setObjectName(QStringLiteral("IconeBandeja"));
    FPpMnBandeja->setObjectName(QStringLiteral("PpMnBandeja"));
    connect(item(*FPpMnBandeja, "ConfigurarExecutar1", QStringLiteral("Abrir MIRAX Diduvu")),
            &QAction::triggered, this, &TBandeja::AbrirSolicitado);
    FPpMnBandeja->addSeparator();
    connect(item(*FPpMnBandeja, "Fechar1", QStringLiteral("Minimizar")), &QAction::triggered, this,
            &TBandeja::MinimizarSolicitado);
    FPpMnBandeja->addSeparator();
    connect(item(*FPpMnBandeja, "Sair1", QStringLiteral("Sair")), &QAction::triggered, this,
            &TBandeja::SairSolicitado);
    // The icon does not take ownership of the menu, so FPpMnBandeja must keep it alive as long as
    // the icon may open it.
    setContextMenu(FPpMnBandeja.get());

    setToolTip(QStringLiteral("Iniciando o MIRAX Diduvu. Aguarde..."));
    show();
    setToolTip(QStringLiteral("Diduvu de Backup e Atualizações do MIRAX."));
    connect(this, &QSystemTrayIcon::activated, this, &TBandeja::WMTrayIcon);
}

// Defined here, where QMenu is a complete type, as the unique_ptr needs it to delete the menu.
TBandeja::~TBandeja() = default;

void TBandeja::WMTrayIcon(QSystemTrayIcon::ActivationReason p_Motivo) {
    // Other activation reasons, a single click among them, are ignored.
    if (p_Motivo == QSystemTrayIcon::DoubleClick)
        emit DuploClique();
}
