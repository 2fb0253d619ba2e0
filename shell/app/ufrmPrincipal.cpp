#include "shell/app/ufrmPrincipal.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untSinais.h"
#include "base/update/untVersao.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untEstadoBackup.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/maintenance/untThMonitoraBanco.h"
#include "engines/update/untAtualizaDiduvu.h"
#include "shell/app/ufrmConfiguracoes.h"
#include "shell/app/untAcaoClickMensagem.h"
#include "shell/app/untBandeja.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/backup/ufrmPaginasBackup.h"
#include "shell/backup/ufrmRestauracao.h"
#include "shell/maintenance/ufrmComputadoresConectados.h"
#include "shell/maintenance/ufrmTrilhaAuditoria.h"
#include "shell/platform/untShell.h"
#include "shell/update/ufrmPaginaAtualizacoes.h"
#include "shell/update/untFluxoAtualizacao.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {
TFrmPrincipal* gInstancia = nullptr;
constexpr int kLarguraCliente = 694;
constexpr int kAlturaCliente = 492;
constexpr int kLarguraMenu = 141;
constexpr int kTempoAlertaBackup = 10000;
constexpr int kLadoMarcaNova = 13;
const QSize kTamanhoLogo(124, 48);
const QSize kTamanhoInicial(468, 306);
const QSize kTamanhoIconeBarra(18, 18);
const QColor kCorBarra(0x00, 0x6C, 0x80);
// The link's hover colour is the message dialog's blue.
const QColor kCorLinkSobre(0x13, 0x73, 0xA9);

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

QFont fonteJanela() {
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(9);
    return fonte;
}

QFrame* linha(const char* nome) {
    auto* l = new QFrame;
    l->setObjectName(QString::fromLatin1(nome));
    l->setAttribute(Qt::WA_StyledBackground);
    l->setFixedHeight(1);
    return l;
}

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
    if (!ligado)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void destacaLink(QLabel* rotulo, bool destacado) {
    QPalette cores = rotulo->palette();
    cores.setColor(QPalette::WindowText, destacado ? kCorLinkSobre : QColor(Qt::black));
    rotulo->setPalette(cores);
    QFont fonte = rotulo->font();
    fonte.setUnderline(destacado);
    rotulo->setFont(fonte);
    if (destacado)
        rotulo->setCursor(Qt::PointingHandCursor);
    else
        rotulo->unsetCursor();
}
} // namespace

QString EnderecoNovidades(const QString& p_Pasta, const QString& p_EnderecoSiteAjuda) {
    if (p_EnderecoSiteAjuda.isEmpty())
        return QString();
    static const std::pair<const char*, const char*> kPaginas[] = {
        {"NORVEL", "/novidades/indice_novidades.htm"},
        {"TABRIM", "/tabrim/novidades/indice_novidades.htm"},
        {"ZUQA", "/zuqa/novidades/indice_novidades.htm"},
    };
    const QString pasta = p_Pasta.toUpper();
    for (const auto& [linhaProduto, pagina] : kPaginas)
        if (pasta.contains(QLatin1String(linhaProduto)))
            return p_EnderecoSiteAjuda + QLatin1String(pagina);
    return QString();
}

TFrmPrincipal::TFrmPrincipal(QWidget* p_Pai)
    : QWidget(p_Pai), gv_TemBancoUsuario(TNucleoDiduvu::TemBancoUsuario(PastaAplicacao())),
      gv_NomeComputadorComMacAddres(RetornaNomeComputadorComMacAddress()) {
    gInstancia = this;
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() {
    if (gInstancia != this)
        return;
    gInstancia = nullptr;
    TAcaoClickMensagem::DefineTratador(nullptr);
}

TFrmPrincipal* TFrmPrincipal::Instancia() {
    return gInstancia;
}

QWidget* TFrmPrincipal::Pagina(const QString& p_Nome) const {
    for (int i = 0; i < PgCntrlPrincipal->count(); ++i)
        if (PgCntrlPrincipal->widget(i)->objectName() == p_Nome)
            return PgCntrlPrincipal->widget(i);
    return nullptr;
}

void TFrmPrincipal::FormCreate() {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kLarguraCliente, kAlturaCliente);
    setFont(fonteJanela());
    setStyleSheet(QString::fromLatin1(kEstilo));
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    auto* direita = new QVBoxLayout;
    direita->setContentsMargins(0, 0, 0, 0);
    direita->setSpacing(0);
    direita->addWidget(criaBarraSuperior());
    direita->addWidget(criaAreaPaginas(), 1);
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    corpo->addWidget(criaMenuLateral());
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
    setWindowIcon(QIcon(ImagemRecurso(QStringLiteral("icone.svg"), QSize(64, 64))));

    TimerHide = new QTimer(this);
    TimerHide->setObjectName(QStringLiteral("TimerHide"));
    TimerHide->setInterval(1000);
    connect(TimerHide, &QTimer::timeout, this, &TFrmPrincipal::TimerHideTimer);
    FNucleo = new TNucleoDiduvu(this);
    TimerBackup = FNucleo->TimerBackup();
    TimerAlertaBackup = FNucleo->TimerAlertaBackup();
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(120000);
    connect(FNucleo, &TNucleoDiduvu::ServidorAtivo, this, &TFrmPrincipal::IniciaSistema);
    connect(FNucleo, &TNucleoDiduvu::ServidorAtrasado, this, &TFrmPrincipal::AvisaSemServidor);
    connect(FNucleo, &TNucleoDiduvu::MonitorIniciado, this,
            [this] { gv_MonitorandoConexaoPerdida = true; });

    criaPaginasBackup();
    criaPaginaAtualizacoes();
    criaBandeja();
    criaPaginasManutencao();
    TAcaoClickMensagem::DefineTratador([this] { ConfigurarExecutar1Click(); });
}

QWidget* TFrmPrincipal::criaMenuLateral() {
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("PnlMenu"));
    painel->setAttribute(Qt::WA_StyledBackground);
    painel->setFixedWidth(kLarguraMenu);

    auto* ImgQUORVANTE = new TRotuloClicavel;
    ImgQUORVANTE->setObjectName(QStringLiteral("ImgQUORVANTE"));
    ImgQUORVANTE->setPixmap(ImagemRecurso(QStringLiteral("logo.svg"), kTamanhoLogo));
    ImgQUORVANTE->setFixedSize(kTamanhoLogo);
    ImgQUORVANTE->setToolTip(QStringLiteral("Clique aqui para acessar nosso site de Suporte"));
    ImgQUORVANTE->setCursor(Qt::PointingHandCursor);
    connect(ImgQUORVANTE, &TRotuloClicavel::Clique, this, &TFrmPrincipal::ImgQUORVANTEClick);

    BtBtnConfiguracoes =
        new TBotaoMenu(QStringLiteral("BtBtnConfiguracoes"), QStringLiteral("Configurações"),
                       QStringLiteral("menu_configuracoes.svg"));
    connect(BtBtnConfiguracoes, &QAbstractButton::clicked, this,
            &TFrmPrincipal::BtBtnConfiguracoesClick);
    BtBtnBackup = new TBotaoMenu(QStringLiteral("BtBtnBackup"), QStringLiteral("   Back Up"),
                                 QStringLiteral("menu_backup.svg"));
    connect(BtBtnBackup, &QAbstractButton::clicked, this, &TFrmPrincipal::BtBtnBackupClick);
    BtBtnRestaurar = new TBotaoMenu(QStringLiteral("BtBtnRestaurar"), QStringLiteral(" Restaurar"),
                                    QStringLiteral("menu_backup.svg"));
    connect(BtBtnRestaurar, &QAbstractButton::clicked, this, &TFrmPrincipal::BtBtnRestaurarClick);
    auto* BtnNovidades =
        new TBotaoMenu(QStringLiteral("BtnNovidades"), QStringLiteral(" Novidades"),
                       QStringLiteral("menu_novidades.svg"));
    connect(BtnNovidades, &QAbstractButton::clicked, this, &TFrmPrincipal::LblSiteNovidadesClick);
    BtBtnAtualizacoes =
        new TBotaoMenu(QStringLiteral("BtBtnAtualizacoes"), QStringLiteral(" Atualizações"),
                       QStringLiteral("menu_atualizacoes.svg"));
    connect(BtBtnAtualizacoes, &QAbstractButton::clicked, this,
            &TFrmPrincipal::BtBtnAtualizacoesClick);
    BtBtnUsuariosConectados = new TBotaoMenu(QStringLiteral("BtBtnUsuariosConectados"),
                                             QStringLiteral("Computadores Conectados"),
                                             QStringLiteral("menu_conectados.svg"));
    connect(BtBtnUsuariosConectados, &QAbstractButton::clicked, this,
            &TFrmPrincipal::BtBtnUsuariosConectadosClick);

    // On the "Atualizações" picture: it marks the update terminal.
    auto* ImgNova = new QLabel(BtBtnAtualizacoes);
    ImgNova->setObjectName(QStringLiteral("ImgNova"));
    ImgNova->setGeometry(BtBtnAtualizacoes->CantoImagem(kLadoMarcaNova));
    ImgNova->setPixmap(
        ImagemRecurso(QStringLiteral("nova.svg"), QSize(kLadoMarcaNova, kLadoMarcaNova)));
    ImgNova->setAttribute(Qt::WA_TransparentForMouseEvents);
    ImgNova->hide();

    QLabel* LblTipoTeste = criaMenuOculto();
    auto* LblSuporte_Fone = new TRotuloClicavel(TConfiguracaoImplantacao::Atual().TelefoneSuporte);
    LblSuporte_Fone->setObjectName(QStringLiteral("LblSuporte_Fone"));
    LblSuporte_Fone->setAlignment(Qt::AlignCenter);
    LblSuporte_Fone->setFixedHeight(36);
    connect(LblSuporte_Fone, &TRotuloClicavel::Clique, this, &TFrmPrincipal::LblSuporte_FoneClick);

    auto* coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 14, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(ImgQUORVANTE, 0, Qt::AlignHCenter);
    coluna->addSpacing(12);
    auto* separador = new QHBoxLayout;
    separador->setContentsMargins(12, 0, 12, 0);
    separador->addWidget(linha("LinhaMenu1"));
    coluna->addLayout(separador);
    coluna->addSpacing(8);
    for (QWidget* botao : {BtBtnConfiguracoes, BtBtnBackup, BtBtnRestaurar, BtnNovidades,
                           BtBtnAtualizacoes, BtBtnUsuariosConectados})
        coluna->addWidget(botao);
    coluna->addStretch(1);
    coluna->addWidget(LblTipoTeste, 0, Qt::AlignLeft);
    coluna->addWidget(linha("LinhaMenu2"));
    coluna->addWidget(LblSuporte_Fone);
    return painel;
}

QLabel* TFrmPrincipal::criaMenuOculto() {
    auto* LblTipoTeste = new TRotuloClicavel;
    LblTipoTeste->setObjectName(QStringLiteral("LblTipoTeste"));
    LblTipoTeste->setFixedSize(24, 16);
    LblTipoTeste->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LblTipoTeste, &TRotuloClicavel::DuploClique, this,
            &TFrmPrincipal::LblTipoTesteDblClick);

    auto* PpMnTesteQUORVANTE = new QMenu(this);
    PpMnTesteQUORVANTE->setObjectName(QStringLiteral("PpMnTesteQUORVANTE"));
    auto* modo = new QActionGroup(PpMnTesteQUORVANTE);
    QAction* AtualizacaoLocal =
        PpMnTesteQUORVANTE->addAction(QStringLiteral("Atualização Local (Somente Banco de Dados)"));
    AtualizacaoLocal->setObjectName(QStringLiteral("AtualizacaoLocal"));
    QAction* AtualizarPelaInternet = PpMnTesteQUORVANTE->addAction(
        QStringLiteral("Atualizar Pela Internet (Banco de Dados e Módulos)"));
    AtualizarPelaInternet->setObjectName(QStringLiteral("AtualizarPelaInternet"));
    for (QAction* item : {AtualizacaoLocal, AtualizarPelaInternet}) {
        item->setCheckable(true);
        modo->addAction(item);
    }
    AtualizarPelaInternet->setChecked(true);
    PpMnTesteQUORVANTE->addSeparator();
    MnTrilhadeAuditoria = PpMnTesteQUORVANTE->addAction(QStringLiteral("Trilha de Auditoria"));
    MnTrilhadeAuditoria->setObjectName(QStringLiteral("MnTrilhadeAuditoria"));
    MnTrilhadeAuditoria->setVisible(false);
    connect(MnTrilhadeAuditoria, &QAction::triggered, this,
            &TFrmPrincipal::MnTrilhadeAuditoriaClick);
    connect(LblTipoTeste, &QWidget::customContextMenuRequested, this,
            [LblTipoTeste, PpMnTesteQUORVANTE](const QPoint& p) {
                PpMnTesteQUORVANTE->popup(LblTipoTeste->mapToGlobal(p));
            });
    return LblTipoTeste;
}

QWidget* TFrmPrincipal::criaBarraSuperior() {
    auto* barra = new QWidget;
    barra->setObjectName(QStringLiteral("PnlTopo"));
    barra->setAttribute(Qt::WA_StyledBackground);
    barra->setFixedHeight(44);
    BtBtnVoltar =
        botaoBarra("BtBtnVoltar", QStringLiteral("   Voltar"), QStringLiteral("voltar.svg"));
    connect(BtBtnVoltar, &QPushButton::clicked, this, &TFrmPrincipal::BtBtnVoltarClick);
    BtBtnVoltar->setEnabled(false);
    BtBtnVoltar->hide();
    BtBtnMinimizar =
        botaoBarra("BtBtnMinimizar", QStringLiteral("Minimizar"), QStringLiteral("minimizar.svg"));
    connect(BtBtnMinimizar, &QPushButton::clicked, this, &TFrmPrincipal::BtBtnMinimizarClick);
    LblTituloPagina = new QLabel;
    LblTituloPagina->setObjectName(QStringLiteral("LblTituloPagina"));

    // One cell: the title stays centred whether "Voltar" shows or not.
    auto* grade = new QGridLayout(barra);
    grade->setContentsMargins(10, 6, 10, 7);
    grade->addWidget(BtBtnVoltar, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grade->addWidget(LblTituloPagina, 0, 0, Qt::AlignCenter);
    grade->addWidget(BtBtnMinimizar, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    return barra;
}

QWidget* TFrmPrincipal::criaAreaPaginas() {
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
    criaPagina(QStringLiteral("TbShtConexoesBD"), QStringLiteral("Conexões BD"));
    criaPagina(QStringLiteral("TbShtRestaurar"), QStringLiteral("Restaurar"));
    criaPaginaInicial();
    criaPaginaConfiguracoes();
    // The home page needs no title; every other page shows its caption in the top bar.
    connect(PgCntrlPrincipal, &QStackedWidget::currentChanged, this, [this] {
        QWidget* atual = PgCntrlPrincipal->currentWidget();
        LblTituloPagina->setText(atual == TbShtInicial ? QString() : atual->windowTitle());
    });
    PgCntrlPrincipal->setCurrentWidget(TbShtInicial);
    return PgCntrlPrincipal;
}

QWidget* TFrmPrincipal::criaPagina(const QString& p_Nome, const QString& p_Legenda) {
    auto* pagina = new QWidget(PgCntrlPrincipal);
    pagina->setObjectName(p_Nome);
    pagina->setWindowTitle(p_Legenda);
    pagina->setAttribute(Qt::WA_StyledBackground);
    PgCntrlPrincipal->addWidget(pagina);
    return pagina;
}

void TFrmPrincipal::criaPaginaInicial() {
    auto* imagem = new QLabel;
    imagem->setObjectName(QStringLiteral("ImgInicial"));
    imagem->setPixmap(ImagemRecurso(QStringLiteral("inicial.svg"), kTamanhoInicial));
    LblSiteNovidades = new TRotuloClicavel(
        QStringLiteral("Clique aqui para acessar nosso site com o histórico de atualizações"));
    LblSiteNovidades->setObjectName(QStringLiteral("LblSiteNovidades"));
    destacaLink(LblSiteNovidades, false);
    connect(LblSiteNovidades, &TRotuloClicavel::Clique, this,
            &TFrmPrincipal::LblSiteNovidadesClick);
    connect(LblSiteNovidades, &TRotuloClicavel::Entrou, this,
            &TFrmPrincipal::LblSiteNovidadesMouseEnter);
    connect(LblSiteNovidades, &TRotuloClicavel::Saiu, this,
            &TFrmPrincipal::LblSiteNovidadesMouseLeave);

    auto* coluna = new QVBoxLayout(TbShtInicial);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addStretch(1);
    coluna->addWidget(imagem, 0, Qt::AlignHCenter);
    coluna->addSpacing(14);
    coluna->addWidget(LblSiteNovidades, 0, Qt::AlignHCenter);
    coluna->addStretch(1);
}

QStatusBar* TFrmPrincipal::criaBarraStatus() {
    auto* StstBrDiduvu = new QStatusBar;
    StstBrDiduvu->setObjectName(QStringLiteral("StstBrDiduvu"));
    StstBrDiduvu->setSizeGripEnabled(false);
    StstBrDiduvu->setAttribute(Qt::WA_StyledBackground);
    PainelExecutandoEm = new TPainelStatus(StstBrDiduvu);
    PainelExecutandoEm->setObjectName(QStringLiteral("PainelExecutandoEm"));
    PainelExecutandoEm->setFixedWidth(250);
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

void TFrmPrincipal::MostraPelaBandeja() {
    showNormal();
    raise();
    activateWindow();
    BtBtnVoltarClick();
}

bool TFrmPrincipal::BackupEmExecucao() {
    if (EstadoBackup::FazendoBackup()) {
        MostraAlerta(QStringLiteral("Backup Completo está em execução. Aguarde..."),
                     kTempoAlertaBackup);
        return false;
    }
    if (EstadoBackup::BackupIncrementalEmExecucao()) {
        MostraAlerta(QStringLiteral("Backup Incremental está em execução. Aguarde..."),
                     kTempoAlertaBackup);
        return false;
    }
    return true;
}

void TFrmPrincipal::HabilitaBotoesMenu(bool p_Habilita) {
    BtBtnVoltar->setEnabled(!p_Habilita);
    BtBtnVoltar->setVisible(!p_Habilita);
    for (QWidget* botao : {BtBtnConfiguracoes, BtBtnBackup, BtBtnRestaurar, BtBtnAtualizacoes,
                           BtBtnUsuariosConectados})
        botao->setEnabled(p_Habilita);
    FPaginaGerenciarBackups->Fecha();
    FPaginasConexoes->FechaConsultas();
    if (p_Habilita)
        ligaTimer(TimerBackup, TerminalFazBackupCompleto());
}

bool TFrmPrincipal::TerminalFazBackupCompleto() const {
    const TBackUp* motor = FNucleo->MotorBackup();
    return motor && motor->Configuracao.Habilitado;
}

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
    TimerUpdate->stop();
    TimerBackup->stop();
    MostraPagina(TbSthConfiguracoes);
    // On its first tab: not on the audit tab, which only its hidden menu opens.
    FPaginaConfiguracoes->Abre();
}

void TFrmPrincipal::criaPaginaConfiguracoes() {
    FPaginaConfiguracoes = new TPaginaConfiguracoes(
        gv_NomeComputadorComMacAddres, {BtBtnVoltar, BtBtnMinimizar}, TbSthConfiguracoes);
    connect(FPaginaConfiguracoes, &TPaginaConfiguracoes::UltimosBackup, this,
            &TFrmPrincipal::SpBtnUltimosBackupClick);
    connect(FPaginaConfiguracoes, &TPaginaConfiguracoes::RetornaInicial, this,
            &TFrmPrincipal::BtBtnVoltarClick);
    connect(FPaginaConfiguracoes, &TPaginaConfiguracoes::TimerUpdateLigado, this,
            [this](bool p_Ligado) { ligaTimer(TimerUpdate, p_Ligado); });
    connect(FPaginaConfiguracoes, &TPaginaConfiguracoes::ModoFTPPassivo, this,
            [this](bool p_Passivo) {
                if (FAtualizacoes)
                    FAtualizacoes->IdFTPMIRAX.Passive = p_Passivo;
            });
    auto* layout = new QVBoxLayout(TbSthConfiguracoes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPaginaConfiguracoes);
}

void TFrmPrincipal::criaPaginasBackup() {
    FPaginaBackup =
        new TPaginaBackup({[this] { return BackupEmExecucao(); },
                           [this] { return FPaginaConfiguracoes->IncrementalMarcado(); },
                           {BtBtnVoltar, BtBtnMinimizar}},
                          TbShtBackup);
    FPaginaGerenciarBackups = new TPaginaGerenciarBackups(TbSht_GerenciarBackups);
    for (const auto& [pagina, conteudo] :
         {std::pair<QWidget*, QWidget*>{TbShtBackup, FPaginaBackup},
          {TbSht_GerenciarBackups, FPaginaGerenciarBackups}}) {
        auto* layout = new QVBoxLayout(pagina);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(conteudo);
    }
    FNucleo->JanelaVisivel = [this] { return isVisible(); };
    FNucleo->IncrementalMarcado = [this] { return FPaginaConfiguracoes->IncrementalMarcado(); };
}

void TFrmPrincipal::criaPaginasManutencao() {
    FPaginaTrilhaAuditoria = new TPaginaTrilhaAuditoria(
        {&gv_TrilhaAuditoriaAtiva,
         [this] { BtBtnVoltarClick(); },
         {BtBtnVoltar, BtBtnMinimizar, findChild<QWidget*>(QStringLiteral("PnlMenu")),
          FBandeja->contextMenu()},
         {TimerBackup, TimerUpdate},
         FBandeja});
    FPaginaTrilhaAuditoria->Embute(findChild<QWidget*>(QStringLiteral("TbShtTrilhaAuditoria")));
    FPaginasConexoes =
        new TPaginasConexoes({[this](bool p_Habilita) { HabilitaBotoesMenu(p_Habilita); },
                              [this](QWidget* p_Pagina) { MostraPagina(p_Pagina); },
                              [this] { return gv_MonitorandoConexaoPerdida; }, TimerUpdate},
                             TbShtUsuariosConectados, Pagina(QStringLiteral("TbShtConexoesBD")));
}

void TFrmPrincipal::BtBtnRestaurarClick() {
    if (!EntraEmPagina())
        return;
    QWidget* pagina = Pagina(QStringLiteral("TbShtRestaurar"));
    if (!FPaginaRestauracao) {
        // While the work runs the window stays where it is.
        FPaginaRestauracao = new TPaginaRestauracao(
            [this](bool p_Livre) { BtBtnVoltar->setEnabled(p_Livre); }, pagina);
        auto* layout = new QVBoxLayout(pagina);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(FPaginaRestauracao);
    }
    MostraPagina(pagina);
    try {
        FPaginaRestauracao->Abre();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    }
}

void TFrmPrincipal::MnTrilhadeAuditoriaClick() {
    if (!EntraEmPagina())
        return;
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
    FPaginaGerenciarBackups->Abre();
    MostraPagina(TbSht_GerenciarBackups);
}

void TFrmPrincipal::BtBtnBackupClick() {
    if (!EntraEmPagina())
        return;
    FPaginaBackup->Prepara();
    MostraPagina(TbShtBackup);
}

void TFrmPrincipal::criaPaginaAtualizacoes() {
    auto* pagina = new TPaginaAtualizacoes(TbShtAtualizacoes);
    auto* layout = new QVBoxLayout(TbShtAtualizacoes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pagina);
    TLigacoesAtualizacao ligacoes;
    ligacoes.Identidade = gv_NomeComputadorComMacAddres;
    ligacoes.BackupEmExecucao = [this] { return BackupEmExecucao(); };
    ligacoes.HabilitaBotoesMenu = [this](bool p_Habilita) { HabilitaBotoesMenu(p_Habilita); };
    ligacoes.MostraPagina = [this] { MostraPagina(TbShtAtualizacoes); };
    ligacoes.Voltar = [this] { BtBtnVoltarClick(); };
    ligacoes.AbreComputadoresConectados = [this] { BtBtnUsuariosConectadosClick(); };
    ligacoes.RestauraTimerBackup = [this] { ligaTimer(TimerBackup, TerminalFazBackupCompleto()); };
    ligacoes.AbreHistorico = [this] { LblSiteNovidadesClick(); };
    ligacoes.IniciaMonitorConexoes = [this] { IniciaMonitorConexoes(); };
    ligacoes.TimerUpdate = TimerUpdate;
    ligacoes.TimerBackup = TimerBackup;
    ligacoes.ControlesJanela = {BtBtnVoltar, BtBtnMinimizar};
    ligacoes.ImgNova = findChild<QWidget*>(QStringLiteral("ImgNova"));
    ligacoes.LblTipoTeste = findChild<QWidget*>(QStringLiteral("LblTipoTeste"));
    ligacoes.AtualizacaoLocal = findChild<QAction*>(QStringLiteral("AtualizacaoLocal"));
    ligacoes.AtualizarPelaInternet = findChild<QAction*>(QStringLiteral("AtualizarPelaInternet"));
    FAtualizacoes = new TFluxoAtualizacao(std::move(ligacoes), pagina, this);
}

void TFrmPrincipal::BtBtnAtualizacoesClick() {
    FAtualizacoes->BtBtnAtualizacoesClick();
}

void TFrmPrincipal::BtBtnUsuariosConectadosClick() {
    if (EntraEmPagina())
        FPaginasConexoes->MostraComputadoresConectados();
}

void TFrmPrincipal::BtBtnVoltarClick() {
    gv_IniciaLiberacaoSupervisor = false;
    FAtualizacoes->LiberaBloqueio();
    HabilitaBotoesMenu(true);
    MostraPagina(TbShtInicial);
}

void TFrmPrincipal::BtBtnMinimizarClick() {
    gv_IniciaLiberacaoSupervisor = false;
    MostraPagina(TbShtInicial);
    hide();
}

bool TFrmPrincipal::ConfigurarExecutar1Click() {
    if (!BackupEmExecucao())
        return false;
    MnTrilhadeAuditoria->setVisible(false);
    gv_IniciaLiberacaoSupervisor = false;
    MostraPagina(TbShtInicial);
    BtBtnVoltarClick();
    showNormal();
    raise();
    activateWindow();
    return true;
}

void TFrmPrincipal::Sair1Click() {
    if (BackupEmExecucao())
        Encerra();
}

void TFrmPrincipal::Encerra() {
    Finaliza(0);
}

void TFrmPrincipal::TimerHideTimer() {
    hide();
    TimerHide->stop();
}

void TFrmPrincipal::ImgQUORVANTEClick() {
    const QString endereco = TConfiguracaoImplantacao::Atual().EnderecoSiteSuporte;
    if (!endereco.isEmpty())
        AbreNoShell(endereco);
}

void TFrmPrincipal::LblSiteNovidadesClick() {
    const QString endereco =
        EnderecoNovidades(PastaAplicacao(), TConfiguracaoImplantacao::Atual().EnderecoSiteAjuda);
    if (!endereco.isEmpty())
        AbreNoShell(endereco);
}

void TFrmPrincipal::LblSiteNovidadesMouseEnter() {
    destacaLink(LblSiteNovidades, true);
}

void TFrmPrincipal::LblSiteNovidadesMouseLeave() {
    destacaLink(LblSiteNovidades, false);
}

void TFrmPrincipal::LblSuporte_FoneClick() {
    gv_IniciaLiberacaoSupervisor = true;
}

void TFrmPrincipal::LblTipoTesteDblClick() {
    if (gv_IniciaLiberacaoSupervisor)
        MnTrilhadeAuditoria->setVisible(true);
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
    Finaliza(1);
}

// Not through the window's close: Qt's quit asks every window to close first, which a message
// dialog refuses without an answer, and a window once closed is not asked again. The loop's end
// also ends the loops of the dialogs still open.
void TFrmPrincipal::Finaliza(int p_Codigo) {
    if (FEncerrando)
        return;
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

void TFrmPrincipal::IniciaSistema() {
    setEnabled(true);
    if (!FNucleo->AbreBancos(gv_TemBancoUsuario))
        return EncerraNaInicializacao();
    PainelBancoDados->setText(
        QStringLiteral("Banco de Dados: ") +
        TDMLocal_Server::Instancia()->SQLCon_Local_Server.ParamValue(QStringLiteral("Database")));
    if (FNucleo->VerificaVersaoPrograma())
        return Encerra();
    TimerHide->start();
    FPaginaConfiguracoes->CarregaConfigGerais();
    FPaginaConfiguracoes->CarregaTerminalAtualizacoes();
    // The update timer runs on the update terminal.
    ligaTimer(TimerUpdate, FAtualizacoes->Inicia());
    if (!FNucleo->IniciaMotores(
            [this](TBackUp&) { return FPaginaConfiguracoes->CarregaConfiguracoesBackup(); }))
        return EncerraNaInicializacao();
    FPaginaConfiguracoes->IniciaBackupIncremental(*FNucleo);
    FPaginaConfiguracoes->IniciaIndexar();
}
