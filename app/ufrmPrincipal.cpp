/*
 * Runs the main window of a backup and update program that lives in the system tray. The
 * constructor builds the pages, status bar, timers and tray icon; the first show event then queues
 * FormShow, which waits for the Firebird process, opens the database connections and has the
 * window hidden a second later. A connection or server step that fails ends the program instead.
 * Closing the window only hides it unless FEncerrando is set, so that flag must be set before
 * close() on a path that is meant to end the program. The tray menu's open and exit actions are
 * refused while a backup runs.
 */
#include "app/ufrmPrincipal.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Imagens.h"
#include "app/untLib_Mensagem.h"
#include "app/untLib_Rede.h"
#include "backup/untEstadoBackup.h"
#include "database/untDMLocal_Server.h"
#include "update/untVersao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>

namespace {
// Points to the window built last without owning it; null before the first one exists.
TFrmPrincipal* gInstancia = nullptr;
// Failed checks tolerated before start-up gives up: at the default pause of 2000 ms, 90 pauses
// make 180 seconds.
constexpr int kMaximoVerificacoesServidor = 90;
} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget* p_Pai) : QWidget(p_Pai) {
    // Set before FormCreate, so code reached from there already finds the window through
    // Instancia().
    gInstancia = this;
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() {
    // If a newer window has taken over the pointer, destroying the older one must leave it alone.
    if (gInstancia == this)
        gInstancia = nullptr;
}

TFrmPrincipal* TFrmPrincipal::Instancia() {
    return gInstancia;
}

// The stack owns the page and deletes it. A QStackedWidget draws no tabs, so the caption is kept
// as the page's window title, and pages whose pointer is not stored can still be found by object
// name.
QWidget* TFrmPrincipal::criaPagina(const QString& p_Nome, const QString& p_Legenda) {
    auto* pagina = new QWidget(PgCntrlPrincipal);
    pagina->setObjectName(p_Nome);
    pagina->setWindowTitle(p_Legenda);
    PgCntrlPrincipal->addWidget(pagina);
    return pagina;
}

// The order matters: the stack must exist before criaPagina adds to it, and the window icon must
// be set before criaBandeja hands it to the tray icon.
void TFrmPrincipal::FormCreate() {
    setObjectName(QStringLiteral("FrmPrincipal"));
    // CustomizeWindowHint turns off the default title bar buttons and only the title is asked for
    // again, so no close or minimise button is requested.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(694, 492);

    gv_IniciaLiberacaoSupervisor = false;
    gv_TrilhaAuditoriaAtiva = false;
    gv_NomeComputadorComMacAddres = RetornaNomeComputadorComMacAddress();
    gv_TemBancoUsuario = true;
    gv_SistemaJaIniciado = false;
    gv_AtualizacaoLocal = false;
    gv_NotificouAtualizacaoSistema = false;
    gv_MonitorandoConexaoPerdida = false;
    gv_TentativasUpdateBancoDados = 0;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PgCntrlPrincipal = new QStackedWidget(this);
    PgCntrlPrincipal->setObjectName(QStringLiteral("PgCntrlPrincipal"));
    layout->addWidget(PgCntrlPrincipal, 1);
    TbShtInicial = criaPagina(QStringLiteral("TbShtInicial"), QStringLiteral("Inicial"));
    criaPagina(QStringLiteral("TbSthConfiguracoes"), QStringLiteral("Configurações"));
    criaPagina(QStringLiteral("TbShtBackup"), QStringLiteral("Backup"));
    criaPagina(QStringLiteral("TbSht_GerenciarBackups"), QStringLiteral("Backup Comp."));
    criaPagina(QStringLiteral("TbShtAtualizacoes"), QStringLiteral("Atualizações"));
    criaPagina(QStringLiteral("TbShtUsuariosConectados"), QStringLiteral("Usuários Conectados"));
    criaPagina(QStringLiteral("TbShtConexoesBD"), QStringLiteral("Conexões BD"));
    PgCntrlPrincipal->setCurrentWidget(TbShtInicial);

    StstBrDiduvu = new QStatusBar(this);
    StstBrDiduvu->setObjectName(QStringLiteral("StstBrDiduvu"));
    StstBrDiduvu->setSizeGripEnabled(false);
    PainelExecutandoEm = new QLabel(StstBrDiduvu);
    PainelExecutandoEm->setFixedWidth(250);
    PainelBancoDados = new QLabel(StstBrDiduvu);
    StstBrDiduvu->addWidget(PainelExecutandoEm);
    StstBrDiduvu->addWidget(PainelBancoDados, 1);
    layout->addWidget(StstBrDiduvu);
    PainelExecutandoEm->setText(QStringLiteral("Executando em: ") +
                                QDir::toNativeSeparators(PastaAplicacao()));

    // Upper-casing makes the folder test ignore case: "/opt/zuqa/bin" becomes "/OPT/ZUQA/BIN" and
    // matches. FormShow then skips the user database connection.
    const QString pasta = PastaAplicacao().toUpper();
    if (pasta.contains(QLatin1String("/ZUQA")) || pasta.contains(QLatin1String("/TABRIM")))
        gv_TemBancoUsuario = false;

    setWindowTitle(QStringLiteral("MIRAX Diduvu - Versão: ") +
                   VersaoArquivo(QCoreApplication::applicationFilePath(), QStringLiteral("BUILD")));
    setWindowIcon(QIcon(ImagemRecurso(QStringLiteral("icone.svg"), QSize(64, 64))));

    TimerHide = new QTimer(this);
    TimerHide->setObjectName(QStringLiteral("TimerHide"));
    TimerHide->setInterval(1000);
    connect(TimerHide, &QTimer::timeout, this, &TFrmPrincipal::TimerHideTimer);
    // Creating a timer does not start it. The intervals are in milliseconds: 60000 is one minute
    // for TimerBackup, 120000 two minutes for TimerUpdate.
    TimerBackup = new QTimer(this);
    TimerBackup->setObjectName(QStringLiteral("TimerBackup"));
    TimerBackup->setInterval(60000);
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(120000);

    criaBandeja();
}

void TFrmPrincipal::criaBandeja() {
    // setContextMenu does not take ownership of the menu, so the window is its parent and deletes
    // it.
    PpMnBandeja = new QMenu(this);
    PpMnBandeja->setObjectName(QStringLiteral("PpMnBandeja"));
    QAction* abrir = PpMnBandeja->addAction(QStringLiteral("Abrir MIRAX Diduvu"));
    abrir->setObjectName(QStringLiteral("ConfigurarExecutar1"));
    connect(abrir, &QAction::triggered, this, [this] { ConfigurarExecutar1Click(); });
    PpMnBandeja->addSeparator();
    QAction* minimizar = PpMnBandeja->addAction(QStringLiteral("Minimizar"));
    minimizar->setObjectName(QStringLiteral("Fechar1"));
    PpMnBandeja->addSeparator();
    QAction* sair = PpMnBandeja->addAction(QStringLiteral("Sair"));
    sair->setObjectName(QStringLiteral("Sair1"));
    connect(sair, &QAction::triggered, this, &TFrmPrincipal::Sair1Click);

    IconeBandeja = new QSystemTrayIcon(windowIcon(), this);
    IconeBandeja->setObjectName(QStringLiteral("IconeBandeja"));
    IconeBandeja->setContextMenu(PpMnBandeja);
    IconeBandeja->setToolTip(QStringLiteral("Iniciando o MIRAX Diduvu. Aguarde..."));
    IconeBandeja->show();
    IconeBandeja->setToolTip(QStringLiteral("Diduvu de Backup e Atualizações do MIRAX."));
    connect(IconeBandeja, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason motivo) {
                // A single click and the context-menu click also arrive here and must not open the
                // window.
                if (motivo != QSystemTrayIcon::DoubleClick)
                    return;
                showNormal();
                BtBtnVoltarClick();
            });
}

// The name reads the other way round: true means that no backup runs, and callers stop on false.
// The full backup is tested first, so at most one alert is shown per call.
bool TFrmPrincipal::BackupEmExecucao() {
    if (EstadoBackup::FazendoBackup()) {
        MostraAlerta(QStringLiteral("Backup Completo está em execução. Aguarde..."), 10000);
        return false;
    }
    if (EstadoBackup::BackupIncrementalEmExecucao()) {
        MostraAlerta(QStringLiteral("Backup Incremental está em execução. Aguarde..."), 10000);
        return false;
    }
    return true;
}

bool TFrmPrincipal::ConfigurarExecutar1Click() {
    if (!BackupEmExecucao())
        return false;
    gv_IniciaLiberacaoSupervisor = false;
    PgCntrlPrincipal->setCurrentWidget(TbShtInicial);
    BtBtnVoltarClick();
    showNormal();
    // showNormal() restores a hidden or minimised window but may leave it behind others, hence the
    // raise and the request for focus.
    raise();
    activateWindow();
    return true;
}

void TFrmPrincipal::BtBtnVoltarClick() {
    gv_IniciaLiberacaoSupervisor = false;
    PgCntrlPrincipal->setCurrentWidget(TbShtInicial);
}

void TFrmPrincipal::Sair1Click() {
    if (!BackupEmExecucao())
        return;
    // Must come before close(): closeEvent reads the flag, and without it the window would only be
    // hidden.
    FEncerrando = true;
    close();
}

void TFrmPrincipal::TimerHideTimer() {
    hide();
    // A QTimer repeats by default; left running, it would hide the window again each second after
    // the user reopened it.
    TimerHide->stop();
}

void TFrmPrincipal::closeEvent(QCloseEvent* p_Evento) {
    // Only "Sair" (or a failed start-up) ends the program; the window manager's close hides.
    if (!FEncerrando) {
        // Ignoring the event cancels the close, so the window object and its tray icon live on and
        // the tray can show it again.
        p_Evento->ignore();
        hide();
        return;
    }
    IconeBandeja->hide();
    p_Evento->accept();
    QCoreApplication::quit();
}

void TFrmPrincipal::showEvent(QShowEvent* p_Evento) {
    QWidget::showEvent(p_Evento);
    if (gv_SistemaJaIniciado)
        return;
    // Set before queueing, so a later show, such as reopening from the tray, does not run the
    // start-up again.
    gv_SistemaJaIniciado = true;
    // After the window has appeared, as its show event does on the desktop the suite knows.
    QTimer::singleShot(0, this, &TFrmPrincipal::FormShow);
}

// Polls until the process is found, sleeping in the calling thread between checks. The process
// name comes from the deployment settings, so the first call may load them.
bool TFrmPrincipal::EsperaServidorFirebird() {
    const QString processo = TConfiguracaoImplantacao::Atual().NomeProcessoFirebird;
    int falhas = 0;
    while (!ProcessoAtivo(processo)) {
        // Failures 1 to 90 each lead to a pause; the 91st failed check shows the message and gives
        // up.
        if (++falhas > kMaximoVerificacoesServidor) {
            MensagemSistema(QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o "
                                           "FIREBIRD SERVER não está ativo neste computador."),
                            IconeSistema::Informacao);
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(PausaEsperaServidorMs));
    }
    // One more pause even when the first check succeeds: a process that has just appeared may not
    // accept connections yet, and FormShow connects right after this.
    QThread::msleep(static_cast<unsigned long>(PausaEsperaServidorMs));
    return true;
}

// The flag lets close() pass closeEvent instead of just hiding the window.
// QCoreApplication::exit() has an effect only while the event loop runs, which holds here because
// FormShow is called from a queued timer.
void TFrmPrincipal::EncerraNaInicializacao() {
    FEncerrando = true;
    QCoreApplication::exit(1);
    close();
}

QString TFrmPrincipal::NomeArquivoPrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
}

// Opens and closes the shared local connection itself, so that connection must have been set up by
// FormShow first and is closed on return. The name is upper-cased to match the stored form, and no
// matching row gives an empty string.
QString TFrmPrincipal::RetornaVersaoModulo(const QString& p_Executavel) {
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    conexao.Open();
    TSQLQuery consulta(conexao,
                       QStringLiteral("SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON "
                                      "(V.UC_IDMODULO = M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = ") +
                           TextoSQL(p_Executavel.toUpper()));
    consulta.Open();
    const QString versao =
        consulta.Eof() ? QString() : consulta.FieldByName(QStringLiteral("VERSAO")).toString();
    consulta.Close();
    conexao.Close();
    return versao;
}

bool TFrmPrincipal::ExisteVersaoMaisNova() {
    const QString registrada = RetornaVersaoModulo(NomeArquivoPrograma());
    // A module without a recorded version counts as having no update, so there is nothing to
    // compare.
    if (registrada.isEmpty())
        return false;
    return ComparaVersao(
        VersaoArquivo(QCoreApplication::applicationFilePath(), QStringLiteral("BUILD")),
        registrada);
}

// Each step relies on the one before: server process, main connection, then the optional user
// connection and the version query. The first failing connection step ends the program and leaves
// the rest undone.
void TFrmPrincipal::FormShow() {
    if (!EsperaServidorFirebird())
        return EncerraNaInicializacao();
    TDMLocal_Server* servidor = TDMLocal_Server::Instancia();
    if (!servidor->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        return EncerraNaInicializacao();
    PainelBancoDados->setText(QStringLiteral("Banco de Dados: ") +
                              servidor->SQLCon_Local_Server.ParamValue(QStringLiteral("Database")));
    if (gv_TemBancoUsuario &&
        !TDMLocal_Server_Usuario::Instancia()->CriaConexaoComBanco_ServerLocal_Usuario(
            QStringLiteral("ISO8859_1")))
        return EncerraNaInicializacao();
    // A newer version is only logged; start-up goes on with the running one.
    if (ExisteVersaoMaisNova())
        GravaLog(QStringLiteral(
            "Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)"));
    // Reached only when the connections succeeded; the window stays visible for one more second.
    TimerHide->start();
}
