#pragma once

#include "engines/maintenance/untIndexar.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TBackUp;
class TDirEdit;
class TNBackUpIncremental;
class TRadioGroup;
class TSQLConnection;
class TTI_CheckBox;
class TTI_ComboSelecao;
class TTI_HoraEdit;
class TTI_TextEdit;

// Content of the page "Configurações" (TbSthConfiguracoes): this terminal's general options,
// its full backup schedule and the incremental backup, the update terminal, the index rebuild
// schedule and the audit trail tab, with " Gravar" below the tabs. Settings live in the local
// MIRAX_DIDUVU.INI, in PARAMETRO_SISTEMA (the terminals that hold the update and the
// incremental backup roles) and in the engines that keep their own.
class TPaginaConfiguracoes : public QWidget {
    Q_OBJECT
public:
    // p_Identidade: this terminal as the suite's database names it. p_ControlesJanela: the
    // window's "Voltar" and "Minimizar", held off while "Indexar agora" runs.
    TPaginaConfiguracoes(const QString& p_Identidade, QList<QPointer<QWidget>> p_ControlesJanela,
                         QWidget* p_Pai = nullptr);
    ~TPaginaConfiguracoes() override;

    // Opening the page: its first tab, the general settings and the update terminal.
    void Abre();

    void CarregaConfigGerais();
    // Also starts the update timer when this terminal is the update terminal.
    void CarregaTerminalAtualizacoes();
    // Start-up: this terminal's full backup settings into the backup tab, then the engine's
    // server. False when the database server never appeared.
    bool CarregaConfiguracoesBackup();
    // Waits, with the window served by a timer, until the database server process runs; false
    // after as many checks as the start-up makes.
    bool AguardaServidorFirebird();
    // Start-up: whether this terminal makes incremental backups and, when it does, the
    // incremental backup and its stored settings on the page.
    void IniciaBackupIncremental();
    // Start-up: the index rebuild schedule on the "Indexar" tab.
    void IniciaIndexar();
    void CarregaTelaIndexar();

    // "Definir este terminal como atualizador do sistema" is ticked.
    bool TerminalAtualizador() const;
    // "Habilitar Backup incremental" is ticked.
    bool IncrementalMarcado() const;

    // Handlers.
    void ChckbxIniciarComWindowsClick();
    void RdGrpTipoServidorClick();
    void PgCntrlConfigPageChanging(int p_NovaAba);
    void BtBtnGravarConfiguracoesClick();
    void rdgrpFrequenciaIndexarClick();
    void BtnIndexarAgoraClick();
    void SpdBtnConfigTempoBkpIncrementalClick();

    // The pause between two checks for the database server; tests shorten it.
    int PausaEsperaServidorMs = 2000;

signals:
    // "Backup Comp." (SpBtnUltimosBackup): the page of every terminal's backups.
    void UltimosBackup();
    // The save is over, however it ended: the window goes back to "Inicial" as "Voltar" does.
    void RetornaInicial();
    // The update timer runs exactly when this terminal is the update terminal.
    void TimerUpdateLigado(bool p_Ligado);
    // The FTP connection of the updates uses passive mode.
    void ModoFTPPassivo(bool p_Passivo);

private:
    QWidget* criaAbaGerais();
    QWidget* criaAbaBackup();
    void criaGrupoAgendamento(QWidget* p_Aba, int p_Topo);
    void criaGrupoIncremental(QWidget* p_Aba, int p_Topo);
    QWidget* criaAbaAtualizacoes();
    QWidget* criaAbaIndexar();

    // The full backup engine the host registered: the backup tab edits its settings.
    static TBackUp& motorBackup();
    TSQLConnection& conexao() const;
    bool abaIndexarVisivel() const;
    void mostraHorarios();
    void mostraUnidadePastaLinux(const QString& p_Valor);
    // Phase 1 of the save: a refusal is shown and the page stays.
    bool validaIndexar();
    bool validaIncremental();
    bool validaBackupCompleto();
    // Phase 2 of the save; errors are raised.
    void grava();
    void copiaBackupParaMotor();

    QString FIdentidade;
    QList<QPointer<QWidget>> FControlesJanela;
    // The index rebuild's settings, for the whole run.
    TIndexar FIndexar;
    // The incremental backup of the designated terminal, made at start-up, for the whole run.
    std::unique_ptr<TNBackUpIncremental> FNBackUpIncremental;
    bool FEhTerminalAtualizacoes = false;

    QTabWidget* FPgCntrlConfig;
    QWidget* FTbShtConfigGerais;
    QWidget* FTbShtConfigBackup;
    QWidget* FTbShtConfigAtualizacoes;
    QWidget* FcxTabSheetIndexar;
    QWidget* FTbShtTrilhaAuditoria;
    QPushButton* FBtBtnGravarConfiguracoes;
    // Configurações Gerais
    TTI_CheckBox* FChckbxIniciarComWindows;
    TTI_CheckBox* FChkBxFTPModoPassivo;
    // Configurações Backup
    TTI_CheckBox* FHabilitarConfigBackup;
    QToolButton* FSpBtnUltimosBackup;
    TRadioGroup* FRdGrpTipoServidor;
    TTI_ComboSelecao* FBarraLinux;
    TTI_ComboSelecao* FCmbBxUnidadeServidor;
    QLineEdit* FEdtPastaLinux;
    std::array<TTI_HoraEdit*, 3> FHorarios;
    std::array<TTI_CheckBox*, 3> FAtivos;
    std::array<TDirEdit*, 3> FPastas;
    TTI_CheckBox* FBackupIncremental;
    QGroupBox* FGrpBxBkpIncremental;
    QLineEdit* FEdtNomeTerminalBkpIncremental;
    TDirEdit* FDirEdtPastaDestinoBkpIncremental;
    QToolButton* FSpdBtnConfigTempoBkpIncremental;
    TTI_ComboSelecao* FTempoBkpIncremental;
    TTI_TextEdit* FEmailBackup;
    // Configurações Atualizações
    QLineEdit* FEdtNomeServidorAtualizacoes;
    TTI_CheckBox* FChkBxFazerAtualizacoes;
    // Indexar
    TRadioGroup* FrdgrpFrequenciaIndexar;
    TTI_ComboSelecao* FDiaIndexar;
    TTI_HoraEdit* FHoraIndexar;
    TTI_CheckBox* FDesligarIndexar;
    QPushButton* FBtnIndexarAgora;
};
