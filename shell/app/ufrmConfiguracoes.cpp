/*
 * Builds the settings page out of tab objects and drives loading, start-up and saving across them,
 * leaving the fields themselves to each tab. At start-up the host loads the backup settings, waits
 * for the database server process and then starts the incremental backup and the index schedule.
 * Opening the page reloads only the general and update terminal tabs. A save runs in two phases:
 * valida() may refuse with nothing written, then grava() changes the terminal roles in the
 * database before the local files and the tabs' own stores. FEhTerminalAtualizacoes carries the
 * update role from loading to the signal sent when a save ends.
 */
#include "shell/app/ufrmConfiguracoes.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untTarefa.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untInicioBackup.h"
#include "shell/app/untAbaAtualizacoes.h"
#include "shell/app/untAbaBackup.h"
#include "shell/app/untAbaGerais.h"
#include "shell/app/untAbaIndexar.h"
#include "shell/app/untGrupoIncremental.h"
#include "shell/app/untIniDiduvu.h"
#include "shell/app/untRegrasConfiguracoes.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kGeral = QStringLiteral("GERAL");
// The failed check from which the wait for the server tells why the program waits.
constexpr int kVerificacaoAviso = 31;
constexpr int kTempoMensagemGravada = 5000;

// The window's colours: the side panel's #008299 (10060288) marks the tabs and the save.
const char* const kEstilo = R"(
#PaginaConfiguracoes, #PaginaConfiguracoes QTabWidget > QWidget { background: white; }
QTabWidget::pane { border: 1px solid #C9D6DE; top: -1px; background: white; }
QTabBar::tab { background: #EEF4F9; color: #3A4A57; border: 1px solid #C9D6DE;
    border-bottom: none; padding: 5px 6px; margin-right: 2px; font-size: 8pt; }
QTabBar::tab:selected { background: white; color: #006C80; font-weight: bold;
    border-top: 2px solid #008299; }
QTabBar::tab:hover:!selected { background: #E1ECF3; }
QGroupBox { color: #006C80; font-weight: bold; border: 1px solid #C9D6DE; border-radius: 4px;
    margin-top: 8px; background: #F7FAFB; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QGroupBox:disabled { color: #8A99A6; }
QRadioButton { color: #002B55; font-weight: normal; background: transparent; }
QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #5F8EDE;
    border-radius: 6px; background: white; }
QRadioButton::indicator:checked { background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5,
    fx: 0.5, fy: 0.5, stop: 0 #002B55, stop: 0.45 #002B55, stop: 0.55 white, stop: 1 white); }
QRadioButton::indicator:disabled { border-color: #8D8D8D; background: #F4F4F4; }
QLineEdit[class="Texto"] { background: white; border: 1px solid #98B4D1; padding: 1px 4px;
    color: #1E2A33; }
QLineEdit[class="Texto"]:read-only { background: #F4F4F4; }
QLineEdit[class="Texto"]:focus { background: #FFFFD2; border-color: #FFB871; }
#BtnProcurar { background: #EEF4F9; border: 1px solid #98B4D1; border-left: none;
    padding: 2px 6px; }
#BtnProcurar:hover { background: #E1ECF3; }
#LblLegenda { color: #002B55; }
QPushButton#BtBtnGravarConfiguracoes, QPushButton#BtnIndexarAgora { background: #008299;
    color: white; border: 1px solid #006C80; border-radius: 3px; padding: 4px 14px;
    font-weight: bold; }
QPushButton#BtBtnGravarConfiguracoes:hover, QPushButton#BtnIndexarAgora:hover {
    background: #0094AD; }
QPushButton#BtBtnGravarConfiguracoes:pressed, QPushButton#BtnIndexarAgora:pressed {
    background: #006C80; }
QPushButton#BtBtnGravarConfiguracoes:disabled, QPushButton#BtnIndexarAgora:disabled {
    background: #9FC4CC; border-color: #8AB3BC; color: #EEF5F7; }
QToolButton#SpBtnUltimosBackup, QToolButton#SpdBtnConfigTempoBkpIncremental {
    background: #EEF4F9; color: #006C80; border: 1px solid #9FCFD6; border-radius: 3px;
    padding: 2px 8px; font-weight: bold; }
QToolButton#SpBtnUltimosBackup:hover, QToolButton#SpdBtnConfigTempoBkpIncremental:hover {
    background: #E1ECF3; border-color: #008299; }
)";

// Returns the same pointer with its concrete type, so a tab can be created, added and stored in
// its member in one expression. addTab puts the page under the tab widget, which from then on
// deletes it.
template <typename T> T* aba(QTabWidget* p_Abas, T* p_Aba, const QString& p_Legenda) {
    p_Abas->addTab(p_Aba, p_Legenda);
    return p_Aba;
}
} // namespace

// The object names set here are what the selectors in kEstilo match, so renaming one silently
// drops its style.
TPaginaConfiguracoes::TPaginaConfiguracoes(const QString& p_Identidade,
                                           std::function<TBackUp&()> p_Motor,
                                           QList<QPointer<QWidget>> p_ControlesJanela,
                                           QWidget* p_Pai)
    : QWidget(p_Pai), FIdentidade(p_Identidade), FMotorBackup(std::move(p_Motor)) {
    setObjectName(QStringLiteral("PaginaConfiguracoes"));
    // A plain QWidget subclass ignores the style sheet's background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));

    FPgCntrlConfig = new QTabWidget(this);
    FPgCntrlConfig->setObjectName(QStringLiteral("PgCntrlConfig"));
    FPgCntrlConfig->setUsesScrollButtons(false);
    FPgCntrlConfig->setDocumentMode(false);
    FAbaGerais =
        aba(FPgCntrlConfig, new TAbaGerais(FPgCntrlConfig), QStringLiteral("Configurações Gerais"));
    FAbaBackup = aba(FPgCntrlConfig, new TAbaBackup(p_Identidade, FMotorBackup, FPgCntrlConfig),
                     QStringLiteral("Configurações Backup"));
    FAbaAtualizacoes = aba(FPgCntrlConfig, new TAbaAtualizacoes(p_Identidade, FPgCntrlConfig),
                           QStringLiteral("Configurações Atualizações"));
    // p_ControlesJanela is moved into the tab and must not be read after this line.
    FAbaIndexar = aba(FPgCntrlConfig, new TAbaIndexar(std::move(p_ControlesJanela), FPgCntrlConfig),
                      QStringLiteral("Indexar"));
    FTbShtTrilhaAuditoria =
        aba(FPgCntrlConfig, new QWidget(FPgCntrlConfig), QStringLiteral("Trilha Auditoria"));
    FTbShtTrilhaAuditoria->setObjectName(QStringLiteral("TbShtTrilhaAuditoria"));
    // "Indexar" starts hidden until CarregaTerminalAtualizacoes decides; nothing in this class
    // shows the audit tab.
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FAbaIndexar), false);
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FTbShtTrilhaAuditoria), false);
    // Connected after the tabs are added, because the first addTab already emits currentChanged
    // and the handler uses the save button, which is created further down.
    connect(FPgCntrlConfig, &QTabWidget::currentChanged, this,
            &TPaginaConfiguracoes::PgCntrlConfigPageChanging);
    connect(FAbaGerais, &TAbaGerais::ModoFTPPassivo, this, &TPaginaConfiguracoes::ModoFTPPassivo);
    connect(FAbaBackup, &TAbaBackup::UltimosBackup, this, &TPaginaConfiguracoes::UltimosBackup);

    FBtBtnGravarConfiguracoes = new QPushButton(QStringLiteral(" Gravar"), this);
    FBtBtnGravarConfiguracoes->setObjectName(QStringLiteral("BtBtnGravarConfiguracoes"));
    FBtBtnGravarConfiguracoes->setCursor(Qt::PointingHandCursor);
    FBtBtnGravarConfiguracoes->setAutoDefault(false);
    connect(FBtBtnGravarConfiguracoes, &QPushButton::clicked, this,
            &TPaginaConfiguracoes::BtBtnGravarConfiguracoesClick);
    // The button is created after the "Indexar" tab, so it cannot be in the list given to that
    // tab's constructor and is added to the blocked controls here.
    FAbaIndexar->BloqueiaTambem(FBtBtnGravarConfiguracoes);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(FPgCntrlConfig, 1);
    layout->addWidget(FBtBtnGravarConfiguracoes, 0, Qt::AlignRight);
}

TPaginaConfiguracoes::~TPaginaConfiguracoes() = default;

// The connection belongs to the local data module. It is fetched at each call, so the page holds
// no reference that could outlive it.
TSQLConnection& TPaginaConfiguracoes::conexao() const {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

// Asks the tab bar and not the page widget: the page's own isVisible() is also false whenever
// another tab is in front.
bool TPaginaConfiguracoes::abaIndexarVisivel() const {
    return FPgCntrlConfig->isTabVisible(FPgCntrlConfig->indexOf(FAbaIndexar));
}

bool TPaginaConfiguracoes::TerminalAtualizador() const {
    return FAbaAtualizacoes->Marcado();
}

bool TPaginaConfiguracoes::IncrementalMarcado() const {
    return FAbaBackup->Incremental().Marcado();
}

// ---- Loading --------------------------------------------------------------------------------

void TPaginaConfiguracoes::Abre() {
    // Puts the page back on its first tab whatever was in front last time. The backup tab is not
    // reloaded here: it keeps what CarregaConfiguracoesBackup put there.
    FPgCntrlConfig->setCurrentWidget(FAbaGerais);
    CarregaConfigGerais();
    CarregaTerminalAtualizacoes();
}

void TPaginaConfiguracoes::CarregaConfigGerais() {
    FAbaGerais->Carrega();
}

// The role flag comes from what Carrega() returns, while the "Indexar" tab follows the tick on
// screen. Its visibility is decided only here, so ticking the box does not reveal the tab before
// the next load.
void TPaginaConfiguracoes::CarregaTerminalAtualizacoes() {
    FEhTerminalAtualizacoes = FAbaAtualizacoes->Carrega();
    // Only the switch-on is signalled while loading; a false value goes out only at the end of a
    // save.
    if (FEhTerminalAtualizacoes)
        emit TimerUpdateLigado(true);
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FAbaIndexar),
                                  FAbaAtualizacoes->Marcado());
}

// The engine is filled before the tab that edits its settings. When the wait fails, both are
// already loaded and only the backup server is left undefined.
bool TPaginaConfiguracoes::CarregaConfiguracoesBackup() {
    FMotorBackup().CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
    FAbaBackup->Carrega();
    if (!AguardaServidorFirebird())
        return false;
    DefineServidorBackup(FMotorBackup());
    return true;
}

// Returns at once when the process is already running. Otherwise the function stays in EsperaFim
// until one of the two handlers marks fim, which is why the lambdas may capture locals by
// reference.
bool TPaginaConfiguracoes::AguardaServidorFirebird() {
    const QString processo = TConfiguracaoImplantacao::Atual().NomeProcessoFirebird;
    if (ProcessoAtivo(processo))
        return true;
    // The start-up's own wait, so both give up at the same check.
    TEsperaServidor espera([&processo] { return ProcessoAtivo(processo); });
    Tarefa::TFim fim;
    bool encontrado = false;
    connect(&espera, &TEsperaServidor::Encontrado, &espera, [&] {
        encontrado = true;
        fim.Terminado = true;
    });
    connect(&espera, &TEsperaServidor::Desistiu, &espera, [&fim] { fim.Terminado = true; });
    connect(&espera, &TEsperaServidor::Falhou, &espera, [&espera](int p_Falhas) {
        // Tests for equality, so failures 30 and 32 return here and only the 31st goes on to the
        // notice.
        if (p_Falhas != kVerificacaoAviso)
            return;
        // Once, and from the wait's events: the checks go on behind the notice.
        QTimer::singleShot(0, &espera, [] {
            // With espera as the timer's context object, a notice still pending is dropped if the
            // wait ends and espera is destroyed first.
            MostraMensagem(0,
                           QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o "
                                          "FIREBIRD SERVER não está ativo."),
                           64);
        });
    });
    espera.Inicia(PausaEsperaServidorMs);
    Tarefa::EsperaFim(fim);
    if (!encontrado)
        MensagemSistema(MensagemSemServidorFirebird(), IconeSistema::Informacao);
    return encontrado;
}

// The group also receives the full backup engine's Configuracao, so CarregaConfiguracoesBackup has
// to run first for it to hold this terminal's settings.
void TPaginaConfiguracoes::IniciaBackupIncremental(TNucleoDiduvu& p_Nucleo) {
    FAbaBackup->Incremental().Inicia(p_Nucleo, FMotorBackup().Configuracao);
}

void TPaginaConfiguracoes::IniciaIndexar() {
    FAbaIndexar->Inicia();
}

// ---- Handlers -------------------------------------------------------------------------------

void TPaginaConfiguracoes::PgCntrlConfigPageChanging(int p_NovaAba) {
    FBtBtnGravarConfiguracoes->setVisible(FPgCntrlConfig->widget(p_NovaAba) !=
                                          FTbShtTrilhaAuditoria);
}

// ---- Saving ---------------------------------------------------------------------------------

bool TPaginaConfiguracoes::valida() {
    if (!FAbaIndexar->Valida(abaIndexarVisivel())) {
        FPgCntrlConfig->setCurrentWidget(FAbaIndexar);
        return false;
    }
    return FAbaBackup->Incremental().Valida() && FAbaBackup->Valida();
}

void TPaginaConfiguracoes::BtBtnGravarConfiguracoesClick() {
    // Leaves before the guard below exists, so a refusal emits neither signal and the user stays
    // on the page with the entries intact.
    if (!valida())
        return;
    // Runs when the function ends, after the catch block too, so the window returns to its start
    // page even when the save failed. The flag is read at that moment: if GravaTerminais throws
    // while this terminal is taking the role, it still has its old value.
    const auto volta = qScopeGuard([this] {
        emit TimerUpdateLigado(FEhTerminalAtualizacoes);
        emit RetornaInicial();
    });
    try {
        grava();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromUtf8(e.what()));
    }
}

void TPaginaConfiguracoes::grava() {
    TGrupoIncremental& grupoIncremental = FAbaBackup->Incremental();
    // These three values are read before the first write, so every later step works from the same
    // decision and incrementalAntes still describes the state before the save.
    const bool tornaAtualizador = FAbaAtualizacoes->TomaOPapel();
    const bool incremental = grupoIncremental.Marcado();
    const bool incrementalAntes = grupoIncremental.Habilitado();

    // Both roles change together or not at all, before anything local is written.
    GravaTerminais(conexao(), AlteracoesTerminais(tornaAtualizador, incremental, incrementalAntes,
                                                  FIdentidade));
    // Reached only when GravaTerminais did not throw. Nothing in the save sets the flag back to
    // false.
    if (tornaAtualizador)
        FEhTerminalAtualizacoes = true;

    FAbaGerais->GravaModoFTP();
    GravaIniDiduvu(kGeral, QStringLiteral("BARRA_PASTA"), FAbaBackup->BarraPasta());
    // Written only when the role is taken: saving without taking it leaves the stored value as it
    // was.
    if (tornaAtualizador)
        GravaBooleanoIniDiduvu(kGeral, QStringLiteral("SERVIDOR_ATUALIZACOES"), true);
    GravaBooleanoIniDiduvu(kGeral, QStringLiteral("INCREMENTAL"), incremental);
    // Names this terminal while the incremental backup is on and is emptied when it is off, so it
    // agrees with the INCREMENTAL switch written just before.
    GravaIniDiduvu(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("INCREMENTAL_COMPUTADOR"),
                   incremental ? FIdentidade : QString());

    FAbaBackup->Grava();
    FAbaIndexar->Grava();

    // Going from off to on, or from on to off, adds the restart sentence; saving with the same
    // choice adds nothing.
    const QString reinicio = incremental != incrementalAntes
                                 ? QStringLiteral("É necessário reiniciar o MIRAX DIDUVU.")
                                 : QString();
    // Comes after FAbaBackup->Grava(), since the folder value passed here is read from the engine
    // settings which that tab edits.
    grupoIncremental.Grava(incremental, FMotorBackup().Configuracao.UNID_PASTA_LINUX);

    // Shown only when all the steps above succeeded, as an exception from one of them goes
    // straight to the click handler's catch.
    MostraMensagem(15, QStringLiteral("Dados gravados com sucesso.\r\n") + reinicio, 64, QString(),
                   QString(), kTempoMensagemGravada);
    FAbaBackup->MostraGravado();
    grupoIncremental.MostraGravado(incremental);
}
