#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
struct TSituacaoTrilha;
class TTI_TextEdit;

// What the audit page needs of the main window.
struct TLigacoesTrilhaAuditoria {
    // The window's remembered state of the trail (gv_TrilhaAuditoriaAtiva).
    bool* TrilhaAuditoriaAtiva = nullptr;
    // The window's "Voltar", run once an operation has ended.
    std::function<void()> Voltar;
    // Held off while an operation runs, as the page's own controls: "Voltar", "Minimizar", the
    // side menu, the tray menu.
    QList<QPointer<QWidget>> ControlesJanela;
    // Paused while an operation runs: a backup or an update check must not start in between
    // two tables (the window serves its events while the operation runs on a worker).
    QList<QPointer<QTimer>> Timers;
    // Its signals held while an operation runs: a double-click would take the window back to
    // its start page.
    QPointer<QObject> Bandeja;
};

// Content of the settings tab "Trilha Auditoria" (TbShtTrilhaAuditoria): switches the
// database's audit trail on or off with the password of the day.
class TPaginaTrilhaAuditoria : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaTrilhaAuditoria(TLigacoesTrilhaAuditoria p_Ligacoes, QWidget* p_Pai = nullptr);

    // Puts the page into a tab of the settings page, filling it.
    void Embute(QWidget* p_Aba);
    // Opening the page: selects its tab, reads the trail's state from the database and resets
    // the choice. Database errors reach the caller.
    void Abre();
    // The choice reset for a trail in that state: the item it is in (none for a trail half
    // made), how far it covers the tables, Aplicar off and the password hidden and empty.
    void MostraEstado(bool p_Ativa, const TSituacaoTrilha& p_Situacao);

    // The radio group's item: 0 "Ativada", 1 "Desativada", -1 none (a trail half made).
    int ItemIndex() const;
    void RdGrpTrilhaAuditoriaPropertiesChange();
    void BtnAplicarTrilhaAuditoriaClick();

private:
    void defineItem(int p_Item);
    void mostraSituacao(bool p_Ativa, const TSituacaoTrilha& p_Situacao);
    void aplica(int p_Item);
    void habilitaControles(bool p_Habilitar);
    void focaSenha();

    TLigacoesTrilhaAuditoria FLigacoes;
    // Triggers of the trail exist, and every table that must have them has them.
    bool FTrilhaAtiva = false;
    bool FTrilhaCompleta = false;
    QButtonGroup* FRdGrpTrilhaAuditoria;
    QWidget* FGrupo;
    QLabel* FLblSituacaoTrilha;
    QPushButton* FBtnAplicarTrilhaAuditoria;
    TTI_TextEdit* FLblEdtSenhaTrilha;
    QLabel* FLblAuditoria;
    QProgressBar* FPgrBrAuditoria;
};
