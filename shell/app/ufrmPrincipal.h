#pragma once

#include "shell/app/untControlesPrincipal.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <memory>

// The page of the maker's site with the history of updates of the product line the folder
// belongs to (its path upper-cased holds "NORVEL", else "TABRIM", else "ZUQA"); empty for any
// other folder and while the help site is not set.
QString EnderecoNovidades(const QString& p_Pasta, const QString& p_EnderecoSiteAjuda);

class QAction;
class TBandeja;
class TFluxoAtualizacao;
class TNucleoDiduvu;
class TPaginaBackup;
class TPaginaConfiguracoes;
class TPaginaGerenciarBackups;
class TPaginaTrilhaAuditoria;
class TPaginasConexoes;

// The main window: side menu, pages, top bar and status bar, and the tray icon through which
// the program lives hidden.
class TFrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* p_Pai = nullptr);
    ~TFrmPrincipal() override;

    // The window the program created; null before it.
    static TFrmPrincipal* Instancia();
    // The program's file name, upper-cased, as the suite's module table records it.
    static QString NomeArquivoPrograma();

    // One of the pages by its name ("TbShtInicial", "TbSthConfiguracoes", "TbShtBackup",
    // "TbSht_GerenciarBackups", "TbShtAtualizacoes", "TbShtUsuariosConectados",
    // "TbShtConexoesBD"), for the parts of the program that fill it; null for another name.
    QWidget* Pagina(const QString& p_Nome) const;

    // Whether navigation may go on; alerts and answers false while a backup runs.
    bool BackupEmExecucao();
    // The side menu usable (home page) or not (a page is open and "Voltar" leads back).
    void HabilitaBotoesMenu(bool p_Habilita);
    // Side menu.
    void BtBtnConfiguracoesClick();
    void BtBtnBackupClick();
    void BtBtnAtualizacoesClick();
    void BtBtnUsuariosConectadosClick();
    void BtBtnRestaurarClick();
    // Top bar.
    void BtBtnVoltarClick();
    void BtBtnMinimizarClick();
    // Tray menu. "Abrir MIRAX Diduvu" answers whether the window was shown.
    bool ConfigurarExecutar1Click();
    void Sair1Click();
    // Ends the program: what "Sair" does once no backup runs, also while a modal dialog is open
    // or the window hidden.
    void Encerra();
    void TimerHideTimer();
    // Web links and the hidden support menu.
    void ImgQUORVANTEClick();
    void LblSiteNovidadesClick();
    void LblSiteNovidadesMouseEnter();
    void LblSiteNovidadesMouseLeave();
    void LblSuporte_FoneClick();
    void LblTipoTesteDblClick();
    // The hidden menu's "Trilha de Auditoria": the audit tab of the settings page.
    void MnTrilhadeAuditoriaClick();
    // Starts this terminal's lost-session monitor, once per run of the program (the update
    // timer's first tick on the update terminal).
    void IniciaMonitorConexoes();

    // Start-up state. The terminal's identity and the flags after it serve the settings, backup,
    // update, audit trail and connection monitoring parts of the program.
    bool gv_SistemaJaIniciado = false;
    const bool gv_TemBancoUsuario;
    const QString gv_NomeComputadorComMacAddres;
    bool gv_TrilhaAuditoriaAtiva = false;
    bool gv_MonitorandoConexaoPerdida = false;

    // The pause between two checks for the database server; tests shorten it.
    int PausaEsperaServidorMs = 2000;

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void closeEvent(QCloseEvent* p_Evento) override;

private:
    void FormCreate();
    void FormShow();
    // The start-up from the moment the database server runs.
    void IniciaSistema();
    // Once, when the server is late; the wait goes on behind the box.
    void AvisaSemServidor();
    void EncerraNaInicializacao();
    // The way out of the program with p_Codigo; the first one asked for gives the code.
    void Finaliza(int p_Codigo);

    QWidget* criaMenuLateral();
    QWidget* criaBarraSuperior();
    QWidget* criaAreaPaginas();
    QWidget* criaPagina(const QString& p_Nome, const QString& p_Legenda);
    void criaPaginaInicial();
    QLabel* criaMenuOculto();
    QStatusBar* criaBarraStatus();
    void criaBandeja();
    // The tray icon's double-click: the window shows and acts as "Voltar".
    void MostraPelaBandeja();

    // The side buttons' common start: refused while a backup runs, else the menu is locked.
    bool EntraEmPagina();
    void MostraPagina(QWidget* p_Pagina);
    void criaPaginaConfiguracoes();
    void criaPaginasBackup();
    void SpBtnUltimosBackupClick();
    void criaPaginaAtualizacoes();
    // The audit tab and the pages of the connected computers and the database's attachments.
    void criaPaginasManutencao();
    // Whether this terminal makes full backups, as its backup settings say.
    bool TerminalFazBackupCompleto() const;

    bool gv_IniciaLiberacaoSupervisor = false;

    // Side panel.
    TBotaoMenu* BtBtnConfiguracoes = nullptr;
    TBotaoMenu* BtBtnBackup = nullptr;
    TBotaoMenu* BtBtnAtualizacoes = nullptr;
    TBotaoMenu* BtBtnUsuariosConectados = nullptr;
    TBotaoMenu* BtBtnRestaurar = nullptr;
    QAction* MnTrilhadeAuditoria = nullptr;
    // Top bar.
    QPushButton* BtBtnVoltar = nullptr;
    QPushButton* BtBtnMinimizar = nullptr;
    QLabel* LblTituloPagina = nullptr;
    // Pages.
    QStackedWidget* PgCntrlPrincipal = nullptr;
    QWidget* TbShtInicial = nullptr;
    QWidget* TbSthConfiguracoes = nullptr;
    QWidget* TbShtBackup = nullptr;
    QWidget* TbSht_GerenciarBackups = nullptr;
    TPaginaConfiguracoes* FPaginaConfiguracoes = nullptr;
    TPaginaBackup* FPaginaBackup = nullptr;
    TPaginaGerenciarBackups* FPaginaGerenciarBackups = nullptr;
    QWidget* TbShtAtualizacoes = nullptr;
    TFluxoAtualizacao* FAtualizacoes = nullptr;
    QWidget* TbShtUsuariosConectados = nullptr;
    TPaginasConexoes* FPaginasConexoes = nullptr;
    TPaginaTrilhaAuditoria* FPaginaTrilhaAuditoria = nullptr;
    class TPaginaRestauracao* FPaginaRestauracao = nullptr;
    TRotuloClicavel* LblSiteNovidades = nullptr;
    // Status bar.
    QLabel* PainelExecutandoEm = nullptr;
    QLabel* PainelBancoDados = nullptr;
    // Tray.
    TBandeja* FBandeja = nullptr;
    // Timers.
    QTimer* TimerHide = nullptr;
    QTimer* TimerBackup = nullptr;
    QTimer* TimerUpdate = nullptr;
    QTimer* TimerAlertaBackup = nullptr;
    // The start-up, the timers and the work they run, shared with the program without windows.
    TNucleoDiduvu* FNucleo = nullptr;
    bool FEncerrando = false;
};
