#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QToolButton;
class TBackUp;
class TDirEdit;
class TGrupoIncremental;
class TRadioGroup;
class TTI_CheckBox;
class TTI_ComboSelecao;
class TTI_HoraEdit;
class TTI_TextEdit;

// The tab "Configurações Backup": this terminal's full-backup schedule and server, edited for
// the full backup engine, and the incremental backup's group.
class TAbaBackup : public QWidget {
    Q_OBJECT
public:
    // p_Identidade: this terminal as the suite's database names it; p_Motor: the engine whose
    // settings the tab edits.
    TAbaBackup(const QString& p_Identidade, std::function<TBackUp&()> p_Motor,
               QWidget* p_Pai = nullptr);

    // The engine's settings as loaded; the separator the tab shows goes back to it.
    void Carrega();
    // The schedule's times are refused as a set; the first field at fault takes the focus.
    bool Valida();
    // The tab's values into the engine and its UC_BACKUP row; refused there, the engine keeps
    // what it had and this raises.
    void Grava();
    // The engine's settings as the save left them.
    void MostraGravado();
    // The separator of the server's paths as chosen ("\\" for a Windows server).
    QString BarraPasta() const;
    TGrupoIncremental& Incremental() const { return *FIncremental; }

    // Handlers.
    void RdGrpTipoServidorClick();

signals:
    // "Backup Comp." (SpBtnUltimosBackup): the page of every terminal's backups.
    void UltimosBackup();

private:
    void criaGrupoAgendamento(int p_Topo);
    void mostraHorarios();
    void mostraUnidadePastaLinux(const QString& p_Valor);

    std::function<TBackUp&()> FMotor;
    TTI_CheckBox* FHabilitarConfigBackup;
    QToolButton* FSpBtnUltimosBackup;
    TRadioGroup* FRdGrpTipoServidor;
    TTI_ComboSelecao* FBarraLinux;
    TTI_ComboSelecao* FCmbBxUnidadeServidor;
    QLineEdit* FEdtPastaLinux;
    std::array<TTI_HoraEdit*, 3> FHorarios;
    std::array<TTI_CheckBox*, 3> FAtivos;
    std::array<TDirEdit*, 3> FPastas;
    TGrupoIncremental* FIncremental;
    TTI_TextEdit* FEmailBackup;
};
