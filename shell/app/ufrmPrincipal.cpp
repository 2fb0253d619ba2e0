/*
 * Builds and runs the main window: a side menu, a top bar, a stack of pages and a status bar, with
 * a tray icon behind them. FormCreate wires the parts, the first show starts the wait for the
 * database server, and its arrival leads to IniciaSistema, which opens the databases, loads the
 * settings, starts the engines and lets the window hide into the tray. EntraEmPagina guards the
 * way into a page while a backup runs and switches the menu off; BtBtnVoltarClick undoes that on
 * the way home. Closing the window just hides it, and the program ends through Finaliza.
 */
#include "shell/app/ufrmPrincipal.h"

#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "base/update/untVersao.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "shell/app/ufrmConfiguracoes.h"
#include "shell/app/untAcaoClickMensagem.h"
#include "shell/app/untBandeja.h"
#include "shell/app/untControlesPrincipal.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/app/untMenuLateral.h"
#include "shell/app/untPaginaInicial.h"
#include "shell/backup/ufrmPaginasBackup.h"
#include "shell/backup/ufrmRestauracao.h"
#include "shell/maintenance/ufrmComputadoresConectados.h"
#include "shell/maintenance/ufrmTrilhaAuditoria.h"
#include "shell/update/ufrmPaginaAtualizacoes.h"
#include "shell/update/untFluxoAtualizacao.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmapCache>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <malloc.h>
#include <utility>

namespace {
// The window made last; Instancia() answers null before the first one is built and after this one
// is destroyed.
TFrmPrincipal* gInstancia = nullptr;
constexpr int kLarguraCliente = 694;
constexpr int kAlturaCliente = 492;
constexpr int kTempoAlertaBackup = 10000;
const QSize kTamanhoIconeBarra(18, 18);
// The same colour as #006C80 in the style sheet below, so a button's picture matches its caption;
// change both together.
const QColor kCorBarra(0x00, 0x6C, 0x80);

// The side panel's #008299 is 10060288 as a Delphi colour value (0x00BBGGRR).
const char* const kEstilo = R"(
#PnlMenu { background: #008299; }
#LinhaMenu1, #LinhaMenu2 { background: rgba(255, 255, 255, 55); }
#LblSuporte_Fone { color: white; font-weight: bold; }
#PnlTopo { background: white; border-bottom: 1px solid #D6E3EE; }
#LblTituloPagina { color: #006C80; font-weight: bold; }
#BtBtnVoltar, #BtBtnMinimizar { background: white; color: #006C80; font-weight: bold;
    border: 1px solid #9FCFD6; border-radius: 3px; padding: 0 12px 0 8px; }
#BtBtnVoltar:hover, #BtBtnMinimizar:hover { background: #E8F4F6; border-color: #008299; }
#BtBtnVoltar:pressed, #BtBtnMinimizar:pressed { background: #D6ECEF; }
#BtBtnVoltar:focus, #BtBtnMinimizar:focus { border-color: #008299; }
#BtBtnVoltar:disabled, #BtBtnMinimizar:disabled { color: #9DB3B8; border-color: #D6E3EE; }
#PgCntrlPrincipal, #PgCntrlPrincipal > QWidget { background: white; }
#StstBrDiduvu { background: #EEF4F9; border-top: 1px solid #D6E3EE; color: #3A4A57;
                min-height: 24px; }
#StstBrDiduvu::item { border: none; }
#SeparadorStatus { background: #C9D8E4; margin: 4px 0; }
)";

// Qt takes the first family that is installed, so DejaVu Sans serves where Verdana is missing.
QFont fonteJanela() {
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(9);
    return fonte;
}

// The object name is what the style sheet's #BtBtnVoltar and #BtBtnMinimizar rules match; a button
// under another name loses its colours and border.
QPushButton* botaoBarra(const char* nome, const QString& legenda, const QString& imagem) {
    auto* b = new QPushButton(legenda);
    b->setObjectName(QString::fromLatin1(nome));
    b->setIcon(QIcon(ImagemTingida(imagem, kTamanhoIconeBarra, kCorBarra)));
    b->setIconSize(kTamanhoIconeBarra);
    b->setFixedHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

// A running timer is left as it is: switching it on does not restart its interval.
void ligaTimer(QTimer* timer, bool ligado) {
    // QTimer::start on an active timer begins its interval again. HabilitaBotoesMenu(true) comes
    // through here on each return home, so without the isActive test frequent returns could keep
    // pushing the backup tick back.
    if (!ligado)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

// The content fills its page of the stack, edge to edge unless p_Margem says otherwise. Made
// while the window shows, it shows with its page at once, not from the next turn of the loop.
template <class T> T* emPagina(T* p_Conteudo, QWidget* p_Pagina, int p_Margem = 0) {
    // The layout belongs to the page and addWidget makes the page the content's parent, so the
    // page deletes both. A page takes one such layout; Qt refuses a second.
    auto* layout = new QVBoxLayout(p_Pagina);
    layout->setContentsMargins(p_Margem, p_Margem, p_Margem, p_Margem);
    layout->addWidget(p_Conteudo);
    p_Conteudo->show();
    return p_Conteudo;
}
} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget* p_Pai)
    : QWidget(p_Pai), gv_TemBancoUsuario(TNucleoDiduvu::TemBancoUsuario(PastaAplicacao())),
      gv_NomeComputadorComMacAddres(RetornaNomeComputadorComMacAddress()) {
    // Set before FormCreate, so code reached while the window is being built already finds it
    // through Instancia(). The two members above must have their values by then too, since
    // criaAtualizacoes reads the computer's name.
    gInstancia = this;
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() {
    // A window that is no longer the registered one leaves the instance and the click handler
    // alone, as they belong to its successor. For the registered one the handler must go, because
    // it captured this pointer.
    if (gInstancia != this)
        return;
    gInstancia = nullptr;
    TAcaoClickMensagem::DefineTratador(nullptr);
}

TFrmPrincipal* TFrmPrincipal::Instancia() {
    return gInstancia;
}

// Looks a page up by the object name criaPagina gave it; null when no page has that name, so the
// caller must check.
QWidget* TFrmPrincipal::Pagina(const QString& p_Nome) const {
    for (int i = 0; i < PgCntrlPrincipal->count(); ++i)
        if (PgCntrlPrincipal->widget(i)->objectName() == p_Nome)
            return PgCntrlPrincipal->widget(i);
    return nullptr;
}

void TFrmPrincipal::FormCreate() {
    setObjectName(QStringLiteral("FrmPrincipal"));
    // CustomizeWindowHint drops the default title bar buttons and leaves the title, so the window
    // is put away with "Minimizar" or from the tray.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kLarguraCliente, kAlturaCliente);
    setFont(fonteJanela());
    setStyleSheet(QString::fromLatin1(kEstilo));
    // Must follow setFixedSize, as rect() has to hold the final size. The centre of 694 x 492 is
    // (346, 245); on a free area of 1920 x 1040 from the origin, whose centre is (959, 519), the
    // window goes to (613, 274). Without a primary screen the position is left to the window
    // system.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    FMenu = new TMenuLateral;
    auto* direita = new QVBoxLayout;
    direita->setContentsMargins(0, 0, 0, 0);
    direita->setSpacing(0);
    direita->addWidget(criaBarraSuperior());
    direita->addWidget(criaAreaPaginas(), 1);
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    corpo->addWidget(FMenu);
    corpo->addLayout(direita, 1);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addLayout(corpo, 1);
    coluna->addWidget(criaBarraStatus());

    PainelExecutandoEm->setText(QStringLiteral("Executando em: ") +
                                QDir::toNativeSeparators(PastaAplicacao()));

    setWindowTitle(QStringLiteral("MIRAX Diduvu - Versão: ") +
                   VersaoArquivo(QCoreApplication::applicationFilePath(), QStringLiteral("BUILD")));
    // Set before criaBandeja, which hands windowIcon() to the tray.
    setWindowIcon(QIcon(ImagemRecurso(QStringLiteral("icone.svg"), QSize(64, 64))));

    // The timers, FNucleo, the menu and the page stack must all exist before criaAtualizacoes
    // below, which copies their pointers into the update flow; made later, they would reach it as
    // they stood before being set.
    TimerHide = new QTimer(this);
    TimerHide->setObjectName(QStringLiteral("TimerHide"));
    TimerHide->setInterval(1000);
    connect(TimerHide, &QTimer::timeout, this, &TFrmPrincipal::TimerHideTimer);
    FNucleo = new TNucleoDiduvu(this);
    TimerBackup = FNucleo->TimerBackup();
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(120000);
    // Start-up continues from these signals, not from FormShow: ServidorAtivo carries on with
    // IniciaSistema, while ServidorAtrasado just shows a message and leaves the wait running.
    connect(FNucleo, &TNucleoDiduvu::ServidorAtivo, this, &TFrmPrincipal::IniciaSistema);
    connect(FNucleo, &TNucleoDiduvu::ServidorAtrasado, this, &TFrmPrincipal::AvisaSemServidor);
    connect(FNucleo, &TNucleoDiduvu::MonitorIniciado, this,
            [this] { gv_MonitorandoConexaoPerdida = true; });
    // Passed as functions, so FNucleo reads the window's and the settings page's state at the
    // moment it asks, not as it was here.
    FNucleo->JanelaVisivel = [this] { return isVisible(); };
    FNucleo->IncrementalMarcado = [this] { return FPaginaConfiguracoes->IncrementalMarcado(); };

    // The update flow runs from the update timer whether its page is ever opened or not.
    FAtualizacoes = criaAtualizacoes();
    criaBandeja();
    ligaMenu();
    // The handler captures this window, which is why the destructor removes it.
    TAcaoClickMensagem::DefineTratador([this] { ConfigurarExecutar1Click(); });
}

void TFrmPrincipal::ligaMenu() {
    connect(FMenu, &TMenuLateral::Configuracoes, this, &TFrmPrincipal::BtBtnConfiguracoesClick);
    connect(FMenu, &TMenuLateral::Backup, this, &TFrmPrincipal::BtBtnBackupClick);
    connect(FMenu, &TMenuLateral::Restaurar, this, &TFrmPrincipal::BtBtnRestaurarClick);
    connect(FMenu, &TMenuLateral::Novidades, this, AbreSiteNovidades);
    connect(FMenu, &TMenuLateral::Atualizacoes, this, &TFrmPrincipal::BtBtnAtualizacoesClick);
    connect(FMenu, &TMenuLateral::UsuariosConectados, this,
            &TFrmPrincipal::BtBtnUsuariosConectadosClick);
    connect(FMenu, &TMenuLateral::TrilhaAuditoria, this, &TFrmPrincipal::MnTrilhadeAuditoriaClick);
}

QWidget* TFrmPrincipal::criaBarraSuperior() {
    auto* barra = new QWidget;
    barra->setObjectName(QStringLiteral("PnlTopo"));
    barra->setAttribute(Qt::WA_StyledBackground);
    barra->setFixedHeight(44);
    BtBtnVoltar =
        botaoBarra("BtBtnVoltar", QStringLiteral("   Voltar"), QStringLiteral("voltar.svg"));
    connect(BtBtnVoltar, &QPushButton::clicked, this, &TFrmPrincipal::BtBtnVoltarClick);
    // The home page's state, the same that HabilitaBotoesMenu(true) sets: "Voltar" is usable just
    // while a page is open.
    BtBtnVoltar->setEnabled(false);
    BtBtnVoltar->hide();
    BtBtnMinimizar =
        botaoBarra("BtBtnMinimizar", QStringLiteral("Minimizar"), QStringLiteral("minimizar.svg"));
    connect(BtBtnMinimizar, &QPushButton::clicked, this, &TFrmPrincipal::BtBtnMinimizarClick);
    LblTituloPagina = new QLabel;
    LblTituloPagina->setObjectName(QStringLiteral("LblTituloPagina"));

    // One cell: the title stays centred whether "Voltar" shows or not.
    auto* grade = new QGridLayout(barra);
    // Of the bar's 44 pixels, 6 above and 7 below leave 31, enough for the 30-pixel buttons.
    grade->setContentsMargins(10, 6, 10, 7);
    grade->addWidget(BtBtnVoltar, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grade->addWidget(LblTituloPagina, 0, 0, Qt::AlignCenter);
    grade->addWidget(BtBtnMinimizar, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    return barra;
}

QWidget* TFrmPrincipal::criaAreaPaginas() {
    // Comes first because criaPagina uses the stack both as parent and as the place to add each
    // page.
    PgCntrlPrincipal = new QStackedWidget;
    PgCntrlPrincipal->setObjectName(QStringLiteral("PgCntrlPrincipal"));
    TbShtInicial = criaPagina(QStringLiteral("TbShtInicial"), QStringLiteral("Inicial"));
    TbSthConfiguracoes =
        criaPagina(QStringLiteral("TbSthConfiguracoes"), QStringLiteral("Configurações"));
    TbShtBackup = criaPagina(QStringLiteral("TbShtBackup"), QStringLiteral("Backup"));
    TbSht_GerenciarBackups =
        criaPagina(QStringLiteral("TbSht_GerenciarBackups"), QStringLiteral("Backup Comp."));
    TbShtAtualizacoes =
        criaPagina(QStringLiteral("TbShtAtualizacoes"), QStringLiteral("Atualizações"));
    TbShtUsuariosConectados = criaPagina(QStringLiteral("TbShtUsuariosConectados"),
                                         QStringLiteral("Usuários Conectados"));
    TbShtConexoesBD = criaPagina(QStringLiteral("TbShtConexoesBD"), QStringLiteral("Conexões BD"));
    TbShtRestaurar = criaPagina(QStringLiteral("TbShtRestaurar"), QStringLiteral("Restaurar"));
    auto* inicial = new QVBoxLayout(TbShtInicial);
    inicial->setContentsMargins(0, 0, 0, 0);
    inicial->addWidget(new TPaginaInicial);
    // The home page needs no title; every other page shows its caption in the top bar.
    connect(PgCntrlPrincipal, &QStackedWidget::currentChanged, this, [this] {
        QWidget* atual = PgCntrlPrincipal->currentWidget();
        LblTituloPagina->setText(atual == TbShtInicial ? QString() : atual->windowTitle());
    });
    // The first page added to a QStackedWidget is already the current one, so this sends no
    // currentChanged and the title keeps the empty text it was made with, as the home page wants.
    PgCntrlPrincipal->setCurrentWidget(TbShtInicial);
    return PgCntrlPrincipal;
}

// The caption is kept as the page's window title, which Qt does not show for an embedded widget;
// the currentChanged handler copies it to the top bar. The name serves Pagina() and the style
// sheet.
QWidget* TFrmPrincipal::criaPagina(const QString& p_Nome, const QString& p_Legenda) {
    auto* pagina = new QWidget(PgCntrlPrincipal);
    pagina->setObjectName(p_Nome);
    pagina->setWindowTitle(p_Legenda);
    pagina->setAttribute(Qt::WA_StyledBackground);
    PgCntrlPrincipal->addWidget(pagina);
    return pagina;
}

QStatusBar* TFrmPrincipal::criaBarraStatus() {
    auto* StstBrDiduvu = new QStatusBar;
    StstBrDiduvu->setObjectName(QStringLiteral("StstBrDiduvu"));
    StstBrDiduvu->setSizeGripEnabled(false);
    StstBrDiduvu->setAttribute(Qt::WA_StyledBackground);
    PainelExecutandoEm = new TPainelStatus(StstBrDiduvu);
    PainelExecutandoEm->setObjectName(QStringLiteral("PainelExecutandoEm"));
    PainelExecutandoEm->setFixedWidth(250);
    // Stays empty until IniciaSistema has opened the databases and can name the file.
    PainelBancoDados = new TPainelStatus(StstBrDiduvu);
    PainelBancoDados->setObjectName(QStringLiteral("PainelBancoDados"));
    for (QLabel* painel : {PainelExecutandoEm, PainelBancoDados})
        painel->setContentsMargins(6, 0, 6, 0);
    auto* separador = new QFrame(StstBrDiduvu);
    separador->setObjectName(QStringLiteral("SeparadorStatus"));
    separador->setAttribute(Qt::WA_StyledBackground);
    separador->setFixedWidth(1);
    StstBrDiduvu->addWidget(PainelExecutandoEm);
    StstBrDiduvu->addWidget(separador);
    StstBrDiduvu->addWidget(PainelBancoDados, 1);
    return StstBrDiduvu;
}

void TFrmPrincipal::criaBandeja() {
    FBandeja = new TBandeja(windowIcon(), this);
    connect(FBandeja, &TBandeja::AbrirSolicitado, this, [this] { ConfigurarExecutar1Click(); });
    // Hides the window, as the top bar's "Minimizar" does.
    connect(FBandeja, &TBandeja::MinimizarSolicitado, this, &TFrmPrincipal::BtBtnMinimizarClick);
    connect(FBandeja, &TBandeja::SairSolicitado, this, &TFrmPrincipal::Sair1Click);
    connect(FBandeja, &TBandeja::DuploClique, this, &TFrmPrincipal::MostraPelaBandeja);
}

// Unlike ConfigurarExecutar1Click it does not ask about a running backup, so a double click on the
// tray icon brings the window up even then, on the home page.
void TFrmPrincipal::MostraPelaBandeja() {
    showNormal();
    raise();
    activateWindow();
    BtBtnVoltarClick();
}

// Mind the sense of the answer: true means no backup is running and the caller may go on; false
// means one is, and the user has just been told so. The full backup is tested first, so a call
// shows one alert at most. The pages and the update flow that receive this function get the same
// sense.
bool TFrmPrincipal::BackupEmExecucao() {
    const TExclusaoBackups& exclusao = FNucleo->Exclusao();
    if (exclusao.FazendoBackup()) {
        MostraAlerta(QStringLiteral("Backup Completo está em execução. Aguarde..."),
                     kTempoAlertaBackup);
        return false;
    }
    if (exclusao.BackupIncrementalEmExecucao()) {
        MostraAlerta(QStringLiteral("Backup Incremental está em execução. Aguarde..."),
                     kTempoAlertaBackup);
        return false;
    }
    return true;
}

// Switches between home (true: menu on, "Voltar" gone) and an open page (false: the reverse). It
// does not change the page itself; callers do that with MostraPagina.
void TFrmPrincipal::HabilitaBotoesMenu(bool p_Habilita) {
    BtBtnVoltar->setEnabled(!p_Habilita);
    BtBtnVoltar->setVisible(!p_Habilita);
    FMenu->HabilitaBotoes(p_Habilita);
    // Done in both directions, so whatever those pages hold open is closed on entering another
    // page as well as on going home. Feito() is tested because it may answer null, and then there
    // is nothing to close.
    if (TPaginaGerenciarBackups* gerenciar = FPaginaGerenciarBackups.Feito())
        gerenciar->Fecha();
    if (TPaginasConexoes* conexoes = FPaginasConexoes.Feito())
        conexoes->FechaConsultas();
    // Just on the way home: the timer is matched to the settings as they are now, so a full backup
    // switched on or off in the settings page takes effect here. Entering a page leaves the timer
    // as it is.
    if (p_Habilita)
        ligaTimer(TimerBackup, TerminalFazBackupCompleto());
}

bool TFrmPrincipal::TerminalFazBackupCompleto() const {
    // The engine pointer may be null, which counts as no full backup; ligaTimer then stops the
    // timer.
    const TBackUp* motor = FNucleo->MotorBackup();
    return motor && motor->Configuracao.Habilitado;
}

// The first step of a menu click that opens a page. On false nothing has changed except the alert
// shown, so the caller must return at once; on true the menu is already off and the caller owes a
// MostraPagina.
bool TFrmPrincipal::EntraEmPagina() {
    if (!BackupEmExecucao())
        return false;
    HabilitaBotoesMenu(false);
    return true;
}

void TFrmPrincipal::MostraPagina(QWidget* p_Pagina) {
    PgCntrlPrincipal->setCurrentWidget(p_Pagina);
}

void TFrmPrincipal::BtBtnConfiguracoesClick() {
    if (!EntraEmPagina())
        return;
    // After the check above, so a refused click leaves both timers running. Neither ticks while
    // the settings are open: TimerBackup comes back through HabilitaBotoesMenu(true), and
    // TimerUpdate can be switched on again by the page's TimerUpdateLigado signal.
    TimerUpdate->stop();
    TimerBackup->stop();
    MostraPagina(TbSthConfiguracoes);
    // On its first tab: not on the audit tab, which only its hidden menu opens.
    FPaginaConfiguracoes->Abre();
}

TPaginaConfiguracoes* TFrmPrincipal::criaPaginaConfiguracoes() {
    // This page gets the engine by reference through MotorBackupIniciado, while the backup and
    // restore pages get MotorBackup's pointer, which may be null.
    auto* p = emPagina(new TPaginaConfiguracoes(
                           gv_NomeComputadorComMacAddres,
                           [this]() -> TBackUp& { return FNucleo->MotorBackupIniciado(); },
                           {BtBtnVoltar, BtBtnMinimizar}, TbSthConfiguracoes),
                       TbSthConfiguracoes);
    connect(p, &TPaginaConfiguracoes::UltimosBackup, this, &TFrmPrincipal::SpBtnUltimosBackupClick);
    connect(p, &TPaginaConfiguracoes::RetornaInicial, this, &TFrmPrincipal::BtBtnVoltarClick);
    connect(p, &TPaginaConfiguracoes::TimerUpdateLigado, this,
            [this](bool p_Ligado) { ligaTimer(TimerUpdate, p_Ligado); });
    // Reaches into the update flow's FTP client, so the flow must exist before this signal comes;
    // FormCreate makes it.
    connect(p, &TPaginaConfiguracoes::ModoFTPPassivo, this,
            [this](bool p_Passivo) { FAtualizacoes->IdFTPMIRAX.Passive = p_Passivo; });
    return p;
}

TPaginaBackup* TFrmPrincipal::criaPaginaBackup() {
    // The page receives functions instead of values, so the backup state, the incremental mark and
    // the engine pointer are read afresh at each use.
    return emPagina(
        new TPaginaBackup({[this] { return BackupEmExecucao(); },
                           [this] { return FPaginaConfiguracoes->IncrementalMarcado(); },
                           {BtBtnVoltar, BtBtnMinimizar},
                           [this] { return FNucleo->MotorBackup(); }},
                          FNucleo->Exclusao(), TbShtBackup),
        TbShtBackup);
}

TPaginaGerenciarBackups* TFrmPrincipal::criaPaginaGerenciarBackups() {
    return emPagina(new TPaginaGerenciarBackups(TbSht_GerenciarBackups), TbSht_GerenciarBackups);
}

TPaginaTrilhaAuditoria* TFrmPrincipal::criaPaginaTrilhaAuditoria() {
    // Made with a plain new and then embedded, because it lives in a tab of the settings page and
    // not in a page of the stack. It gets the address of gv_TrilhaAuditoriaAtiva, so page and
    // window share one flag, and it needs the tray to exist already.
    auto* p =
        new TPaginaTrilhaAuditoria({&gv_TrilhaAuditoriaAtiva,
                                    [this] { BtBtnVoltarClick(); },
                                    {BtBtnVoltar, BtBtnMinimizar, FMenu, FBandeja->contextMenu()},
                                    {TimerBackup, TimerUpdate},
                                    FBandeja});
    p->Embute(FPaginaConfiguracoes->AbaTrilhaAuditoria());
    p->show();
    return p;
}

TPaginasConexoes* TFrmPrincipal::criaPaginasConexoes() {
    // One object serves two pages of the stack and moves between them itself, hence the functions
    // for the menu state and the page change. The monitoring flag is read through a function
    // because it turns true later, on MonitorIniciado.
    return new TPaginasConexoes({[this](bool p_Habilita) { HabilitaBotoesMenu(p_Habilita); },
                                 [this](QWidget* p_Pagina) { MostraPagina(p_Pagina); },
                                 [this] { return gv_MonitorandoConexaoPerdida; }, TimerUpdate},
                                FNucleo->Exclusao(), TbShtUsuariosConectados, TbShtConexoesBD);
}

TPaginaRestauracao* TFrmPrincipal::criaPaginaRestauracao() {
    // While the work runs the window stays where it is.
    return emPagina(new TPaginaRestauracao(
                        [this] { return FNucleo->MotorBackup(); },
                        [this](bool p_Livre) { BtBtnVoltar->setEnabled(p_Livre); }, TbShtRestaurar),
                    TbShtRestaurar, 12);
}

void TFrmPrincipal::BtBtnRestaurarClick() {
    if (!EntraEmPagina())
        return;
    MostraPagina(TbShtRestaurar);
    // Qt does not support exceptions leaving a slot, so a failure ends here as a message. The page
    // is already showing and "Voltar" is on, so the user can still go home.
    try {
        FPaginaRestauracao->Abre();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    }
}

void TFrmPrincipal::MnTrilhadeAuditoriaClick() {
    if (!EntraEmPagina())
        return;
    // The audit trail sits in a tab of the settings page, so that is the page to show.
    MostraPagina(TbSthConfiguracoes);
    try {
        FPaginaTrilhaAuditoria->Abre();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    }
}

void TFrmPrincipal::IniciaMonitorConexoes() {
    FNucleo->IniciaMonitorConexoes();
}

void TFrmPrincipal::SpBtnUltimosBackupClick() {
    // No EntraEmPagina: the click comes from the settings page, where the menu is already off.
    // Calling it would also run HabilitaBotoesMenu, which closes this very page's contents.
    FPaginaGerenciarBackups->Abre();
    MostraPagina(TbSht_GerenciarBackups);
}

void TFrmPrincipal::BtBtnBackupClick() {
    if (!EntraEmPagina())
        return;
    FPaginaBackup->Prepara();
    MostraPagina(TbShtBackup);
}

TFluxoAtualizacao* TFrmPrincipal::criaAtualizacoes() {
    auto* conteudo = emPagina(new TPaginaAtualizacoes(TbShtAtualizacoes), TbShtAtualizacoes);
    // Everything the flow needs from the window goes in as functions and pointers, so it never has
    // to know this class. The functions look members up when called; the pointers are copied now
    // and must already be set.
    TLigacoesAtualizacao ligacoes;
    ligacoes.Identidade = gv_NomeComputadorComMacAddres;
    ligacoes.BackupEmExecucao = [this] { return BackupEmExecucao(); };
    ligacoes.HabilitaBotoesMenu = [this](bool p_Habilita) { HabilitaBotoesMenu(p_Habilita); };
    ligacoes.MostraPagina = [this] { MostraPagina(TbShtAtualizacoes); };
    ligacoes.Voltar = [this] { BtBtnVoltarClick(); };
    ligacoes.AbreComputadoresConectados = [this] { BtBtnUsuariosConectadosClick(); };
    ligacoes.RestauraTimerBackup = [this] { ligaTimer(TimerBackup, TerminalFazBackupCompleto()); };
    ligacoes.AbreHistorico = AbreSiteNovidades;
    ligacoes.IniciaMonitorConexoes = [this] { IniciaMonitorConexoes(); };
    ligacoes.MotorBackup = [this] { return FNucleo->MotorBackup(); };
    ligacoes.TimerUpdate = TimerUpdate;
    ligacoes.TimerBackup = TimerBackup;
    ligacoes.ControlesJanela = {BtBtnVoltar, BtBtnMinimizar};
    ligacoes.ImgNova = FMenu->ImgNova();
    ligacoes.LblTipoTeste = FMenu->LblTipoTeste();
    ligacoes.AtualizacaoLocal = FMenu->AtualizacaoLocal();
    ligacoes.AtualizarPelaInternet = FMenu->AtualizarPelaInternet();
    return new TFluxoAtualizacao(std::move(ligacoes), FNucleo->Exclusao(), conteudo, this);
}

void TFrmPrincipal::BtBtnAtualizacoesClick() {
    // EntraEmPagina is left out here because the flow holds the backup check, the menu switch and
    // the page change among its own links.
    FAtualizacoes->BtBtnAtualizacoesClick();
}

void TFrmPrincipal::BtBtnUsuariosConectadosClick() {
    if (EntraEmPagina())
        FPaginasConexoes->MostraComputadoresConectados();
}

// The one way back to the home state, shared by the button, the tray, the pages and the update
// flow. It ends the menu's release and the update lock before the menu is enabled again.
void TFrmPrincipal::BtBtnVoltarClick() {
    FMenu->EncerraLiberacao();
    FAtualizacoes->LiberaBloqueio();
    HabilitaBotoesMenu(true);
    MostraPagina(TbShtInicial);
}

// Leaves the menu state as it is. That holds because both ways of showing the window again from
// the tray pass through BtBtnVoltarClick, which restores it.
void TFrmPrincipal::BtBtnMinimizarClick() {
    FMenu->EncerraLiberacao();
    MostraPagina(TbShtInicial);
    hide();
}

// Answers whether the window was opened; while a backup runs it stays as it is and the user sees
// the alert. Serves the tray's open command and a click on a message.
bool TFrmPrincipal::ConfigurarExecutar1Click() {
    if (!BackupEmExecucao())
        return false;
    FMenu->OcultaTrilhaAuditoria();
    FMenu->EncerraLiberacao();
    MostraPagina(TbShtInicial);
    BtBtnVoltarClick();
    showNormal();
    raise();
    activateWindow();
    return true;
}

void TFrmPrincipal::Sair1Click() {
    // True means no backup is running, so "Sair" during a backup shows the alert and the program
    // stays.
    if (BackupEmExecucao())
        Encerra();
}

void TFrmPrincipal::Encerra() {
    Finaliza(0);
}

void TFrmPrincipal::TimerHideTimer() {
    hide();
    // A QTimer repeats: without the stop it would hide the window again each second after the user
    // had opened it.
    TimerHide->stop();
}

void TFrmPrincipal::hideEvent(QHideEvent* p_Evento) {
    QWidget::hideEvent(p_Evento);
    // Put off to the next turn of the event loop, since destroying the native window inside its
    // own hide event would pull it away while Qt is still hiding it. With this window as context,
    // the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, &TFrmPrincipal::LiberaJanelaOculta);
}

// Hidden in the tray for hours: the window's drawing surface and the pictures drawn for it go,
// and are made again the next time it shows; the allocator gives back what the start-up and the
// pages freed instead of keeping it for a program that mostly waits.
void TFrmPrincipal::LiberaJanelaOculta() {
    // Asked again because the window may have been shown, or the ending begun, between the hide
    // event and this turn.
    if (isVisible() || FEncerrando)
        return;
    // destroy() takes the native windows of child widgets too, so a dialog still open over the
    // hidden window would vanish; the release is then skipped until a later hide.
    for (const QWidget* filha : findChildren<QWidget*>())
        if (filha->isWindow() && filha->isVisible())
            return;
    destroy();
    QPixmapCache::clear();
    malloc_trim(0);
}

void TFrmPrincipal::LblSuporte_FoneClick() {
    FMenu->LblSuporte_FoneClick();
}

void TFrmPrincipal::closeEvent(QCloseEvent* p_Evento) {
    // Only "Sair" (or a failed start-up) ends the program; the window manager's close hides.
    if (!FEncerrando) {
        p_Evento->ignore();
        hide();
        return;
    }
    p_Evento->accept();
}

void TFrmPrincipal::showEvent(QShowEvent* p_Evento) {
    QWidget::showEvent(p_Evento);
    // A show event comes each time the window returns from the tray, but the start-up must run
    // once. The flag is set before the timer, so a second show in between queues nothing.
    if (gv_SistemaJaIniciado)
        return;
    gv_SistemaJaIniciado = true;
    // After the window has appeared, as its show event does on the desktop the suite knows.
    QTimer::singleShot(0, this, &TFrmPrincipal::FormShow);
}

void TFrmPrincipal::AvisaSemServidor() {
    MensagemSistema(MensagemSemServidorFirebird(), IconeSistema::Informacao);
}

void TFrmPrincipal::EncerraNaInicializacao() {
    // Exit code 1 tells a failed start-up from the 0 of a normal ending in Encerra.
    Finaliza(1);
}

// Not through the window's close: Qt's quit asks every window to close first, which a message
// dialog refuses without an answer, and a window once closed is not asked again. The loop's end
// also ends the loops of the dialogs still open.
void TFrmPrincipal::Finaliza(int p_Codigo) {
    if (FEncerrando)
        return;
    // Set before hide(): from here closeEvent accepts, the release queued by hideEvent does
    // nothing, and a second call returns above.
    FEncerrando = true;
    FAtualizacoes->LiberaBloqueio();
    FBandeja->hide();
    hide();
    QCoreApplication::exit(p_Codigo);
}

QString TFrmPrincipal::NomeArquivoPrograma() {
    return TNucleoDiduvu::NomeArquivoPrograma();
}

void TFrmPrincipal::FormShow() {
    // Painted while it waits, but not usable before the start-up has run.
    setEnabled(false);
    // Without limit: nothing restarts a desktop program that gave up, and the backups would stop
    // with it.
    FNucleo->EsperaServidor(PausaEsperaServidorMs, TEsperaServidor::Limite::Nenhum);
}

// Runs when the server answers. Each early return matters, because Finaliza merely asks the event
// loop to end and comes back; without the return the remaining steps would run on a program that
// is closing.
void TFrmPrincipal::IniciaSistema() {
    setEnabled(true);
    if (!FNucleo->AbreBancos(gv_TemBancoUsuario))
        return EncerraNaInicializacao();
    // Read after AbreBancos, once the connection's parameters belong to an opened database.
    PainelBancoDados->setText(
        QStringLiteral("Banco de Dados: ") +
        TDMLocal_Server::Instancia()->SQLCon_Local_Server.ParamValue(QStringLiteral("Database")));
    if (FNucleo->VerificaVersaoPrograma())
        return Encerra();
    // The window hides a second from now at the earliest, when the event loop gets to the timer,
    // so the loading below can delay it.
    TimerHide->start();
    FPaginaConfiguracoes->CarregaConfigGerais();
    FPaginaConfiguracoes->CarregaTerminalAtualizacoes();
    // The update timer runs on the update terminal.
    ligaTimer(TimerUpdate, FAtualizacoes->Inicia());
    // The engine's settings come from the settings page through this function, whose answer tells
    // whether they loaded. A false from IniciaMotores ends the program with code 1, so the
    // incremental backup and the indexing below start just when the engines are up.
    if (!FNucleo->IniciaMotores(
            [this](TBackUp&) { return FPaginaConfiguracoes->CarregaConfiguracoesBackup(); }))
        return EncerraNaInicializacao();
    FPaginaConfiguracoes->IniciaBackupIncremental(*FNucleo);
    FPaginaConfiguracoes->IniciaIndexar();
}
