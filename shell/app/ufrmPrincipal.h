#pragma once

#include "shell/app/untSobDemanda.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

class QStatusBar;
class TBandeja;
class TFluxoAtualizacao;
class TMenuLateral;
class TNucleoDiduvu;
class TPaginaBackup;
class TPaginaConfiguracoes;
class TPaginaGerenciarBackups;
class TPaginaRestauracao;
class TPaginaTrilhaAuditoria;
class TPaginasConexoes;

// The main window: the side menu, the stack of pages under the top bar, the status bar, and
// the tray icon through which the program lives hidden. Each page's content is a class of its
// own, made the first time the page is needed; the window wires them to the menu, the timers
// and each other, and runs the start-up.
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
    // "TbShtConexoesBD", "TbShtRestaurar"), for those outside the window; null for another name.
    QWidget* Pagina(const QString& p_Nome) const;

    // What the window runs by itself and shares with the windowless program.
    TNucleoDiduvu& Nucleo() const { return *FNucleo; }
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
    // The support phone: the first step to the hidden menu's audit trail.
    void LblSuporte_FoneClick();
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
    void hideEvent(QHideEvent* p_Evento) override;

private:
    void FormCreate();
    void FormShow();
    // The start-up from the moment the database server runs.
    void IniciaSistema();
    // Once, when the server is late; the wait goes on behind the box.
    void AvisaSemServidor();
    void EncerraNaInicializacao();
    void LiberaJanelaOculta();
    // The way out of the program with p_Codigo; the first one asked for gives the code.
    void Finaliza(int p_Codigo);

    QWidget* criaBarraSuperior();
    QWidget* criaAreaPaginas();
    QWidget* criaPagina(const QString& p_Nome, const QString& p_Legenda);
    QStatusBar* criaBarraStatus();
    void criaBandeja();
    void ligaMenu();
    // The tray icon's double-click: the window shows and acts as "Voltar".
    void MostraPelaBandeja();

    // The side buttons' common start: refused while a backup runs, else the menu is locked.
    bool EntraEmPagina();
    void MostraPagina(QWidget* p_Pagina);
    // Each page's content, made on first use into its page of the stack.
    TPaginaConfiguracoes* criaPaginaConfiguracoes();
    TPaginaBackup* criaPaginaBackup();
    TPaginaGerenciarBackups* criaPaginaGerenciarBackups();
    TFluxoAtualizacao* criaAtualizacoes();
    // The pages of the connected computers and of the database's attachments.
    TPaginasConexoes* criaPaginasConexoes();
    // On the settings page's audit tab.
    TPaginaTrilhaAuditoria* criaPaginaTrilhaAuditoria();
    TPaginaRestauracao* criaPaginaRestauracao();
    void SpBtnUltimosBackupClick();
    // Whether this terminal makes full backups, as its backup settings say.
    bool TerminalFazBackupCompleto() const;

    TMenuLateral* FMenu = nullptr;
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
    QWidget* TbShtAtualizacoes = nullptr;
    QWidget* TbShtUsuariosConectados = nullptr;
    QWidget* TbShtConexoesBD = nullptr;
    QWidget* TbShtRestaurar = nullptr;
    TSobDemanda<TPaginaConfiguracoes> FPaginaConfiguracoes{
        [this] { return criaPaginaConfiguracoes(); }};
    TSobDemanda<TPaginaBackup> FPaginaBackup{[this] { return criaPaginaBackup(); }};
    TSobDemanda<TPaginaGerenciarBackups> FPaginaGerenciarBackups{
        [this] { return criaPaginaGerenciarBackups(); }};
    TFluxoAtualizacao* FAtualizacoes = nullptr;
    TSobDemanda<TPaginasConexoes> FPaginasConexoes{[this] { return criaPaginasConexoes(); }};
    TSobDemanda<TPaginaTrilhaAuditoria> FPaginaTrilhaAuditoria{
        [this] { return criaPaginaTrilhaAuditoria(); }};
    TSobDemanda<TPaginaRestauracao> FPaginaRestauracao{[this] { return criaPaginaRestauracao(); }};
    // Status bar.
    QLabel* PainelExecutandoEm = nullptr;
    QLabel* PainelBancoDados = nullptr;
    // Tray.
    TBandeja* FBandeja = nullptr;
    // Timers.
    QTimer* TimerHide = nullptr;
    QTimer* TimerBackup = nullptr;
    QTimer* TimerUpdate = nullptr;
    // The start-up, the timers and the work they run, shared with the program without windows.
    TNucleoDiduvu* FNucleo = nullptr;
    bool FEncerrando = false;
};
