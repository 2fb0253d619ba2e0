#pragma once

#include <QObject>
#include <QString>

class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;
class TDirEdit;
class TNBackUpIncremental;
class TNucleoDiduvu;
class TTI_CheckBox;
class TTI_ComboSelecao;
struct TConfigBackup;

// The incremental backup's part of the backup tab: "Habilitar Backup incremental", the
// designated terminal, its destination and its interval; and the incremental engine this
// terminal runs when row 12 names it, which the host holds.
class TGrupoIncremental : public QObject {
    Q_OBJECT
public:
    // Its controls on p_Aba from p_Topo down; p_Identidade: this terminal as the suite's
    // database names it.
    TGrupoIncremental(const QString& p_Identidade, QWidget* p_Aba, int p_Topo);

    // Start-up: whether this terminal makes incremental backups and, when it does, the engine
    // p_Nucleo starts (from p_Config's server type and e-mail) and its stored settings.
    void Inicia(TNucleoDiduvu& p_Nucleo, const TConfigBackup& p_Config);
    // "Habilitar Backup incremental" is ticked.
    bool Marcado() const;
    // What the start-up, the engine or the last save left switched on.
    bool Habilitado() const { return FIncrementalHabilitado; }
    // A ticked box needs a destination and the program's fbsvcmgr; a refusal is shown.
    bool Valida();
    // The engine's settings from the group, p_UnidPasta the full backup's server root, stored.
    void Grava(bool p_Incremental, const QString& p_UnidPasta);
    // After the save: the engine's timer runs exactly when p_Incremental, and the group shows it.
    void MostraGravado(bool p_Incremental);

    void SpdBtnConfigTempoBkpIncrementalClick();

private:
    QString FIdentidade;
    // The incremental backup of the designated terminal, the host's, made at start-up.
    TNBackUpIncremental* FNBackUpIncremental = nullptr;
    bool FIncrementalHabilitado = false;
    TTI_CheckBox* FBackupIncremental;
    QGroupBox* FGrpBxBkpIncremental;
    QLineEdit* FEdtNomeTerminalBkpIncremental;
    TDirEdit* FDirEdtPastaDestinoBkpIncremental;
    QToolButton* FSpdBtnConfigTempoBkpIncremental;
    TTI_ComboSelecao* FTempoBkpIncremental;
};
