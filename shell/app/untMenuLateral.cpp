/*
 * Builds the side panel from top to bottom in the constructor, with a helper for each piece, and
 * turns clicks into the panel's signals; what a page button leads to is left to whoever connects
 * to them. The helpers also fill the member pointers that the later methods use without testing
 * for null. The hidden audit entry takes two steps: a click on the phone sets
 * FLiberacaoSupervisor, and a double-click on the blank label reads it and shows the entry. A
 * right-click on that same label opens the menu.
 */
#include "shell/app/untMenuLateral.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "shell/app/untControlesPrincipal.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/platform/untShell.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr int kLarguraMenu = 141;
constexpr int kLadoMarcaNova = 13;
const QSize kTamanhoLogo(124, 48);

// Comes back without a parent; the layout that takes it gives it one. The object name lets a style
// sheet address each line separately.
QFrame* linha(const char* nome) {
    auto* l = new QFrame;
    l->setObjectName(QString::fromLatin1(nome));
    l->setAttribute(Qt::WA_StyledBackground);
    l->setFixedHeight(1);
    return l;
}

void abreSiteSuporte() {
    // Read at each click, so the address in force at that moment is used; while it is empty the
    // click does nothing.
    const QString endereco = TConfiguracaoImplantacao::Atual().EnderecoSiteSuporte;
    if (!endereco.isEmpty())
        AbreNoShell(endereco);
}
} // namespace

TMenuLateral::TMenuLateral(QWidget* p_Pai) : QWidget(p_Pai) {
    setObjectName(QStringLiteral("PnlMenu"));
    // Without this attribute a QWidget subclass does not paint the background a style sheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kLarguraMenu);

    TBotaoMenu* configuracoes =
        botao("BtBtnConfiguracoes", QStringLiteral("Configurações"),
              QStringLiteral("menu_configuracoes.svg"), &TMenuLateral::Configuracoes);
    TBotaoMenu* backup = botao("BtBtnBackup", QStringLiteral("   Back Up"),
                               QStringLiteral("menu_backup.svg"), &TMenuLateral::Backup);
    TBotaoMenu* restaurar = botao("BtBtnRestaurar", QStringLiteral(" Restaurar"),
                                  QStringLiteral("menu_backup.svg"), &TMenuLateral::Restaurar);
    TBotaoMenu* novidades = botao("BtnNovidades", QStringLiteral(" Novidades"),
                                  QStringLiteral("menu_novidades.svg"), &TMenuLateral::Novidades);
    TBotaoMenu* atualizacoes =
        botao("BtBtnAtualizacoes", QStringLiteral(" Atualizações"),
              QStringLiteral("menu_atualizacoes.svg"), &TMenuLateral::Atualizacoes);
    TBotaoMenu* conectados =
        botao("BtBtnUsuariosConectados", QStringLiteral("Computadores Conectados"),
              QStringLiteral("menu_conectados.svg"), &TMenuLateral::UsuariosConectados);
    // HabilitaBotoes walks this list alone: a page button placed in the column but left out here
    // stays enabled while the others are switched off.
    FBotoesPagina = {configuracoes, backup, restaurar, atualizacoes, conectados};
    FImgNova = criaMarcaNova(atualizacoes);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 14, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(criaLogo(), 0, Qt::AlignHCenter);
    coluna->addSpacing(12);
    auto* separador = new QHBoxLayout;
    separador->setContentsMargins(12, 0, 12, 0);
    separador->addWidget(linha("LinhaMenu1"));
    coluna->addLayout(separador);
    coluna->addSpacing(8);
    // The order here is the order on screen. Adding the buttons to the column also gives them
    // their parent, since botao creates them without one.
    for (QWidget* b : {configuracoes, backup, restaurar, novidades, atualizacoes, conectados})
        coluna->addWidget(b);
    // Takes up the spare height, which keeps the blank label, the line and the phone at the
    // bottom.
    coluna->addStretch(1);
    coluna->addWidget(criaMenuOculto(), 0, Qt::AlignLeft);
    coluna->addWidget(linha("LinhaMenu2"));
    coluna->addWidget(criaTelefone());
}

// Joins the click directly to the signal passed in p_Sinal, with no slot between them; the checked
// flag that clicked carries is dropped because these signals take no argument.
TBotaoMenu* TMenuLateral::botao(const char* p_Nome, const QString& p_Legenda,
                                const QString& p_Imagem, void (TMenuLateral::*p_Sinal)()) {
    auto* b = new TBotaoMenu(QString::fromLatin1(p_Nome), p_Legenda, p_Imagem);
    connect(b, &QAbstractButton::clicked, this, p_Sinal);
    return b;
}

QWidget* TMenuLateral::criaLogo() {
    auto* logo = new TRotuloClicavel;
    logo->setObjectName(QStringLiteral("ImgQUORVANTE"));
    logo->setPixmap(ImagemRecurso(QStringLiteral("logo.svg"), kTamanhoLogo));
    logo->setFixedSize(kTamanhoLogo);
    logo->setToolTip(QStringLiteral("Clique aqui para acessar nosso site de Suporte"));
    logo->setCursor(Qt::PointingHandCursor);
    // The panel is given as context for the free function, so the connection ends with the panel.
    connect(logo, &TRotuloClicavel::Clique, this, abreSiteSuporte);
    return logo;
}

// On the "Atualizações" picture: it marks the update terminal.
QLabel* TMenuLateral::criaMarcaNova(TBotaoMenu* p_Atualizacoes) {
    auto* marca = new QLabel(p_Atualizacoes);
    marca->setObjectName(QStringLiteral("ImgNova"));
    // Placed once, relative to the button that is its parent, so the badge moves along with the
    // button.
    marca->setGeometry(p_Atualizacoes->CantoImagem(kLadoMarcaNova));
    marca->setPixmap(
        ImagemRecurso(QStringLiteral("nova.svg"), QSize(kLadoMarcaNova, kLadoMarcaNova)));
    // Mouse events over the badge reach the button beneath, so that corner still works as part of
    // it.
    marca->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide outlasts the showing of the panel: the badge appears only when someone
    // shows it through ImgNova().
    marca->hide();
    return marca;
}

QLabel* TMenuLateral::criaMenuOculto() {
    auto* rotulo = new TRotuloClicavel;
    FLblTipoTeste = rotulo;
    rotulo->setObjectName(QStringLiteral("LblTipoTeste"));
    rotulo->setFixedSize(24, 16);
    // Only with this policy does a right-click emit customContextMenuRequested, which opens the
    // menu below.
    rotulo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rotulo, &TRotuloClicavel::DuploClique, this, &TMenuLateral::LblTipoTesteDblClick);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PpMnTesteQUORVANTE"));
    // An action group is exclusive by default: checking one mode unchecks the other, and a click
    // on the checked one leaves it checked.
    auto* modo = new QActionGroup(menu);
    FAtualizacaoLocal =
        menu->addAction(QStringLiteral("Atualização Local (Somente Banco de Dados)"));
    FAtualizacaoLocal->setObjectName(QStringLiteral("AtualizacaoLocal"));
    FAtualizarPelaInternet =
        menu->addAction(QStringLiteral("Atualizar Pela Internet (Banco de Dados e Módulos)"));
    FAtualizarPelaInternet->setObjectName(QStringLiteral("AtualizarPelaInternet"));
    for (QAction* item : {FAtualizacaoLocal, FAtualizarPelaInternet}) {
        item->setCheckable(true);
        modo->addAction(item);
    }
    // With one item checked from the start, one of the two modes is in force before the menu is
    // ever opened.
    FAtualizarPelaInternet->setChecked(true);
    menu->addSeparator();
    FMnTrilhadeAuditoria = menu->addAction(QStringLiteral("Trilha de Auditoria"));
    FMnTrilhadeAuditoria->setObjectName(QStringLiteral("MnTrilhadeAuditoria"));
    FMnTrilhadeAuditoria->setVisible(false);
    connect(FMnTrilhadeAuditoria, &QAction::triggered, this, &TMenuLateral::TrilhaAuditoria);
    // The point arrives in the label's coordinates while popup wants screen coordinates, hence the
    // mapping. popup returns at once instead of waiting for a choice.
    connect(rotulo, &QWidget::customContextMenuRequested, this,
            [rotulo, menu](const QPoint& p) { menu->popup(rotulo->mapToGlobal(p)); });
    return rotulo;
}

QLabel* TMenuLateral::criaTelefone() {
    // The number is read once, when the panel is built; a later change in the configuration does
    // not reach this label.
    auto* fone = new TRotuloClicavel(TConfiguracaoImplantacao::Atual().TelefoneSuporte);
    fone->setObjectName(QStringLiteral("LblSuporte_Fone"));
    fone->setAlignment(Qt::AlignCenter);
    fone->setFixedHeight(36);
    connect(fone, &TRotuloClicavel::Clique, this, &TMenuLateral::LblSuporte_FoneClick);
    return fone;
}

void TMenuLateral::HabilitaBotoes(bool p_Habilita) {
    for (TBotaoMenu* b : FBotoesPagina)
        b->setEnabled(p_Habilita);
}

// Hides the entry but leaves the phone's release as it is: unless EncerraLiberacao is called too,
// another double-click brings the entry back.
void TMenuLateral::OcultaTrilhaAuditoria() {
    FMnTrilhadeAuditoria->setVisible(false);
}

// Does nothing before the phone has been clicked. The release is not used up here, so it holds for
// further double-clicks until EncerraLiberacao.
void TMenuLateral::LblTipoTesteDblClick() {
    if (FLiberacaoSupervisor)
        FMnTrilhadeAuditoria->setVisible(true);
}
