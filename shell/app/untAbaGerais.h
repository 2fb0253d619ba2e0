#pragma once

#include <QWidget>

class TTI_CheckBox;

// The tab "Configurações Gerais": starting with the desktop session and the FTP mode of the
// updates, both kept in [GERAL] of the local MIRAX_DIDUVU.INI.
class TAbaGerais : public QWidget {
    Q_OBJECT
public:
    explicit TAbaGerais(QWidget* p_Pai = nullptr);

    // The stored options; the FTP mode is told.
    void Carrega();
    // The FTP mode as ticked: told, then stored.
    void GravaModoFTP();

    // The user's click only: loading the tab never touches the autostart entry.
    void ChckbxIniciarComWindowsClick();

signals:
    // The FTP connection of the updates uses passive mode.
    void ModoFTPPassivo(bool p_Passivo);

private:
    TTI_CheckBox* FChckbxIniciarComWindows;
    TTI_CheckBox* FChkBxFTPModoPassivo;
};
