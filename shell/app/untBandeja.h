#pragma once

#include <QSystemTrayIcon>
#include <memory>

class QMenu;

// The program's icon in the notification area and its menu "Abrir MIRAX Diduvu", "Minimizar",
// "Sair". It only reports what the user asked for; the main window acts on it.
class TBandeja : public QSystemTrayIcon {
    Q_OBJECT
public:
    TBandeja(const QIcon& p_Icone, QObject* p_Pai);
    ~TBandeja() override;

signals:
    void AbrirSolicitado();
    void MinimizarSolicitado();
    void SairSolicitado();
    // The left button double-clicked the icon; the right one opens the menu by itself.
    void DuploClique();

private:
    void WMTrayIcon(QSystemTrayIcon::ActivationReason p_Motivo);

    std::unique_ptr<QMenu> FPpMnBandeja;
};
