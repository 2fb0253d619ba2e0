/*
 * Shows the application's frameless message dialog and returns the user's answer as a number.
 * ExibeDialogoMensagem creates the dialog, Prepara fills it from a MensagemExibida, and exec()
 * leads through showEvent to FormShow, which picks the optional strip, starts the automatic
 * answer, fits the height and places the focus. A button, the file link or the timer sets
 * FResposta and then calls accept(); done() ignores any attempt to close while FResposta is not
 * positive. That order, answer first and close second, must be kept by any new way of answering.
 * The free functions work out the icon, the wrapped line count, the height and the help address.
 */
#include "shell/app/ufrmMensagem.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/platform/untIniFile.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/platform/untShell.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {
constexpr int kLarguraDialogo = 510;
// The height with the options strip showing and up to four lines of text; AlturaDialogo takes the
// strip off or adds lines from here.
constexpr int kAlturaDialogo = 201;
constexpr int kAlturaMaxima = 700;
constexpr int kAlturaLinha = 16;
constexpr int kLinhasSemCrescer = 4;
constexpr int kAlturaTitulo = 30;
constexpr int kAlturaFaixaOpcoes = 22;
constexpr int kAlturaFaixaBotoes = 40;
// Used both for the memo's fixed width and for measuring the text in AjustaAltura; the two must
// agree or the line count goes wrong.
constexpr int kLarguraMemo = 459;
constexpr int kAlturaMemo = 84;
constexpr int kTamanhoIcone = 32;
// Answer given in place of the clicked button's own when the confirmation box is ticked.
constexpr int kRespostaConfirmada = 10;

// The bands' #1373A9 is 11105043 as a Delphi colour value (0x00BBGGRR).
const char* const kEstilo = R"(
TFrmMensagem { background: #1373A9; }
#PnlTitulo, #PnlBotoes { background: #1373A9; }
#LblTitulo { color: white; }
#LinhaTitulo1, #LinhaTitulo2 { background: rgba(255, 255, 255, 170); }
#PnlCorpo { background: white; }
#PnlMensagemChkBx { background: #EEF4F9; border-top: 1px solid #D6E3EE; }
#MmMensagem { background: white; color: #1E2A33; border: none;
              selection-background-color: #1373A9; }
QScrollBar:vertical { background: #F1F4F7; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: #B7C7D6; border-radius: 4px; min-height: 24px;
                              margin: 1px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
#ChkBxConfirmacao { color: #1E2A33; }
#LblAbrirLocalArquivo { color: #1373A9; text-decoration: underline; }
#LblMensagemRotulo { color: rgba(255, 255, 255, 200); }
#LblNumero { color: white; font-weight: bold; }
#BtnSQL { background: #EEF4F9; color: #1373A9; border: 1px solid #B7C7D6; border-radius: 3px;
          font-size: 7pt; font-weight: bold; }
#BtnAjuda, #BtnCopiar { background: transparent; border: 1px solid transparent;
                        border-radius: 4px; }
#BtnAjuda:hover, #BtnCopiar:hover { background: rgba(255, 255, 255, 40);
                                    border-color: rgba(255, 255, 255, 90); }
#BtnAjuda:pressed, #BtnCopiar:pressed { background: rgba(0, 0, 0, 40); }
#BtnOpcao1, #BtnOpcao2, #BtnOpcao3 { background: white; color: #1373A9; font-weight: bold;
    border: 1px solid #0C5A86; border-radius: 3px; padding: 0 6px; }
#BtnOpcao1:hover, #BtnOpcao2:hover, #BtnOpcao3:hover { background: #E6F0F8; }
#BtnOpcao1:pressed, #BtnOpcao2:pressed, #BtnOpcao3:pressed { background: #CFE1EF; }
#BtnOpcao1:default, #BtnOpcao2:default, #BtnOpcao3:default { border: 2px solid #F2B632; }
#BtnOpcao1:disabled, #BtnOpcao2:disabled, #BtnOpcao3:disabled { background: #5B95C0;
    color: #A9C8DF; border-color: #4D86B0; }
)";

// Verdana is tried first and DejaVu Sans is the fallback where it is not installed.
QFont fonteMensagem() {
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(12);
    return fonte;
}

// The memo shows a lone "\r" as a line break too, as the callers' texts expect.
QString quebrasDeLinha(QString texto) {
    // The pair goes first: "a\r\nb\rc" becomes "a\nb\nc", whereas replacing the lone "\r" first
    // would turn the pair into two breaks and show an empty line.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(u'\r', u'\n');
    return texto;
}

// A height of 0 leaves the panel free to grow, as the body needs. The panel has no parent until a
// layout takes it in, and its name must match a selector in kEstilo.
QFrame* painel(const char* nome, int altura) {
    auto* p = new QFrame;
    p->setObjectName(QString::fromLatin1(nome));
    p->setAttribute(Qt::WA_StyledBackground);
    if (altura > 0)
        p->setFixedHeight(altura);
    return p;
}

bool eTeclaEnter(const QKeyEvent* evento) {
    return evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
}

// The screen cursor is the top of the application's override stack (no override: the arrow).
class CursorDaTela {
public:
    // Changes the top of the override stack instead of pushing a new entry, so the depth stays the
    // same and the caller's own restoreOverrideCursor still pairs with its set. With no override
    // in place nothing is changed or remembered.
    explicit CursorDaTela(bool p_ManterSeta) : FManterSeta(p_ManterSeta) {
        if (const QCursor* atual = QApplication::overrideCursor()) {
            // Copied before the change, because the pointer refers to the very entry that the next
            // call replaces.
            FAnterior = *atual;
            QApplication::changeOverrideCursor(Qt::ArrowCursor);
        }
    }
    // Puts the earlier cursor back unless the arrow was asked to stay; an empty FAnterior means
    // there was none to put back.
    ~CursorDaTela() {
        if (!FManterSeta && FAnterior)
            QApplication::changeOverrideCursor(*FAnterior);
    }
    CursorDaTela(const CursorDaTela&) = delete;
    CursorDaTela& operator=(const CursorDaTela&) = delete;

private:
    bool FManterSeta;
    std::optional<QCursor> FAnterior;
};
} // namespace

// There is no default case, so a compiler that checks switches can warn when an icon is added
// without an image. Informacao and any unlisted value end at the last return.
QString ImagemIcone(TIconeMensagem p_Icone) {
    switch (p_Icone) {
    case TIconeMensagem::Erro:
        return QStringLiteral("erro.svg");
    case TIconeMensagem::Pergunta:
        return QStringLiteral("pergunta.svg");
    case TIconeMensagem::Aviso:
        return QStringLiteral("aviso.svg");
    case TIconeMensagem::Informacao:
        break;
    }
    return QStringLiteral("informacao.svg");
}

// Counts lines as the memo wraps them: each paragraph is laid out with the same word-or-anywhere
// wrapping. The text must already use "\n" alone, as quebrasDeLinha leaves it.
int LinhasExibidas(const QString& p_Texto, const QFont& p_Fonte, qreal p_Largura) {
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int linhas = 0;
    for (const QString& paragrafo : p_Texto.split(u'\n')) {
        QTextLayout layout(paragrafo, p_Fonte);
        layout.setTextOption(opcao);
        layout.beginLayout();
        int doParagrafo = 0;
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            // The width decides how much text this line takes, so it has to be set before the next
            // createLine() continues from there.
            linha.setLineWidth(p_Largura);
            ++doParagrafo;
        }
        layout.endLayout();
        // An empty paragraph still takes up a line: "a\n\nb" counts 3, and an empty text counts 1.
        linhas += std::max(doParagrafo, 1);
    }
    return linhas;
}

// Up to four lines keep the base height: 201 with the strip, 179 without it. Six lines without the
// strip give 179 + 2 * 16 = 211. With the strip, 36 lines would give 201 + 32 * 16 = 713 and are
// held at 700, after which the memo scrolls. The sum is done in 64 bits so that a huge line count
// cannot overflow before the limit is applied.
int AlturaDialogo(int p_Linhas, bool p_FaixaOpcoesVisivel) {
    const qint64 excedentes = std::max(p_Linhas - kLinhasSemCrescer, 0);
    const qint64 altura = kAlturaDialogo - (p_FaixaOpcoesVisivel ? 0 : kAlturaFaixaOpcoes) +
                          excedentes * kAlturaLinha;
    return static_cast<int>(std::min<qint64>(altura, kAlturaMaxima));
}

namespace {
// A missing key reads as an empty string, which both callers take as "no address set".
QString ajudaDoSistema(const TIniFile& p_Ini) {
    return p_Ini.ReadString(QStringLiteral("PARÂMETROS"), QStringLiteral("AJUDA"), QString());
}

TIniFile iniCliente() {
    return TIniFile(PastaAplicacao() + QStringLiteral("MIRAX_CLIENTE.INI"));
}
} // namespace

// One source is enough: the deployment settings, or the INI entry when that file exists. Blanks
// alone do not count as an address.
bool TemSiteAjuda() {
    const TIniFile ini = iniCliente();
    return !TConfiguracaoImplantacao::Atual().EnderecoSiteAjuda.trimmed().isEmpty() ||
           (ini.Existe() && !ajudaDoSistema(ini).trimmed().isEmpty());
}

// An empty result means the INI file does not exist, whatever the deployment settings say. For
// message 15, an INI address A gives A/mensagem15.htm, while the deployment address B gives
// B/mensagem/mensagem15.htm.
std::optional<QString> EnderecoAjudaMensagem(const QString& p_Numero) {
    const TIniFile ini = iniCliente();
    if (!ini.Existe())
        return std::nullopt;
    QString base = ajudaDoSistema(ini);
    if (base.isEmpty())
        base = TConfiguracaoImplantacao::Atual().EnderecoSiteAjuda + QStringLiteral("/mensagem");
    return base + QStringLiteral("/mensagem") + p_Numero + QStringLiteral(".htm");
}

// Builds the widgets once, with no message in them; Prepara must fill them before the dialog is
// shown.
TFrmMensagem::TFrmMensagem(QWidget* p_Dono) : QDialog(p_Dono) {
    setObjectName(QStringLiteral("FrmMensagem"));
    setWindowTitle(QStringLiteral("MIRAX"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(1, 0, 1, 0);
    coluna->setSpacing(0);
    coluna->addWidget(criaTitulo());
    coluna->addWidget(criaCorpo(), 1);
    coluna->addWidget(criaFaixaOpcoes());
    coluna->addWidget(criaFaixaBotoes());
    // The tab order can only be set now, when the strips have created these widgets and the layout
    // has brought them into the same window.
    setTabOrder(FBtnOpcao[0], FBtnOpcao[1]);
    setTabOrder(FBtnOpcao[1], FBtnOpcao[2]);
    setTabOrder(FBtnOpcao[2], FChkBxConfirmacao);

    FTmrTempoEspera = new QTimer(this);
    FTmrTempoEspera->setObjectName(QStringLiteral("TmrTempoEspera"));
    FTmrTempoEspera->setSingleShot(true);
    // Zero stands for "no automatic answer": FormShow starts the timer only when Prepara has set a
    // longer interval.
    FTmrTempoEspera->setInterval(0);
    // Goes through click() so that running out of time follows the same path as a real click. A
    // disabled button ignores click(), so a third button still held by the confirmation box gives
    // no answer.
    connect(FTmrTempoEspera, &QTimer::timeout, this, [this] { FBtnOpcao[2]->click(); });

    setFixedSize(kLarguraDialogo, kAlturaDialogo);
}

QFrame* TFrmMensagem::criaTitulo() {
    QFrame* faixa = painel("PnlTitulo", kAlturaTitulo);
    auto* titulo = new QLabel(QStringLiteral("MIRAX"));
    titulo->setObjectName(QStringLiteral("LblTitulo"));
    QFont fonte = fonteMensagem();
    fonte.setPointSize(10);
    fonte.setBold(true);
    fonte.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    titulo->setFont(fonte);
    QFrame* regua1 = painel("LinhaTitulo1", 1);
    QFrame* regua2 = painel("LinhaTitulo2", 1);

    auto* linha = new QHBoxLayout(faixa);
    linha->setContentsMargins(14, 0, 14, 0);
    linha->setSpacing(12);
    linha->addWidget(regua1, 1, Qt::AlignVCenter);
    linha->addWidget(titulo);
    linha->addWidget(regua2, 1, Qt::AlignVCenter);
    // The window has no system title bar, so these pieces serve as its drag handle. eventFilter
    // works in screen coordinates, which lets it treat them all alike.
    for (QWidget* arrastavel : {static_cast<QWidget*>(faixa), static_cast<QWidget*>(titulo),
                                static_cast<QWidget*>(regua1), static_cast<QWidget*>(regua2)})
        arrastavel->installEventFilter(this);
    return faixa;
}

QFrame* TFrmMensagem::criaCorpo() {
    QFrame* corpo = painel("PnlCorpo", 0);
    FImgIcone = new QLabel;
    FImgIcone->setObjectName(QStringLiteral("ImgIcone"));
    FImgIcone->setFixedSize(kTamanhoIcone, kTamanhoIcone);

    FBtnSQL = new QPushButton(QStringLiteral("SQL"));
    FBtnSQL->setObjectName(QStringLiteral("BtnSQL"));
    FBtnSQL->setFixedSize(kTamanhoIcone, 18);
    // Keeps this button from becoming the dialog's default, so Enter stays with the option
    // buttons.
    FBtnSQL->setAutoDefault(false);
    FBtnSQL->setCursor(Qt::PointingHandCursor);
    FBtnSQL->hide();
    connect(FBtnSQL, &QPushButton::clicked, this, [this] {
        // The tooltip is also where the SQL text is kept, so whatever Prepara puts there is what
        // gets copied.
        Copia(FBtnSQL->toolTip(), QStringLiteral("SQL copiado para área de transferência."));
    });

    FMmMensagem = new QPlainTextEdit;
    FMmMensagem->setObjectName(QStringLiteral("MmMensagem"));
    FMmMensagem->setReadOnly(true);
    FMmMensagem->setFrameShape(QFrame::NoFrame);
    // Tab skips the memo; only a click focuses it, to select text. keyPressEvent moves the focus
    // on again at Enter.
    FMmMensagem->setFocusPolicy(Qt::ClickFocus);
    FMmMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMmMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FMmMensagem->setFont(fonteMensagem());
    FMmMensagem->setFixedWidth(kLarguraMemo);
    FMmMensagem->setMinimumHeight(kAlturaMemo);

    auto* lateral = new QVBoxLayout;
    lateral->setSpacing(10);
    lateral->addWidget(FImgIcone);
    lateral->addWidget(FBtnSQL);
    lateral->addStretch();

    auto* linha = new QHBoxLayout(corpo);
    linha->setContentsMargins(6, 10, 0, 9);
    linha->setSpacing(5);
    linha->addLayout(lateral);
    linha->addWidget(FMmMensagem);
    return corpo;
}

QFrame* TFrmMensagem::criaFaixaOpcoes() {
    FPnlMensagemChkBx = painel("PnlMensagemChkBx", kAlturaFaixaOpcoes);
    FChkBxConfirmacao = new QCheckBox;
    FChkBxConfirmacao->setObjectName(QStringLiteral("ChkBxConfirmacao"));
    // Ticking or unticking re-evaluates at once which option buttons may be clicked.
    connect(FChkBxConfirmacao, &QCheckBox::toggled, this, [this] { LiberaBotoes(); });

    FLblAbrirLocalArquivo = new QLabel(QStringLiteral("Abrir local do arquivo"));
    FLblAbrirLocalArquivo->setObjectName(QStringLiteral("LblAbrirLocalArquivo"));
    FLblAbrirLocalArquivo->setToolTip(QStringLiteral("Abrir a pasta onde o arquivo foi gravado."));
    FLblAbrirLocalArquivo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into the click.
    FLblAbrirLocalArquivo->installEventFilter(this);

    auto* linha = new QHBoxLayout(FPnlMensagemChkBx);
    linha->setContentsMargins(44, 0, 8, 0);
    linha->addWidget(FChkBxConfirmacao);
    linha->addWidget(FLblAbrirLocalArquivo);
    linha->addStretch();
    // Hidden one by one, because showing the strip would otherwise show both children; FormShow
    // then reveals at most one of them.
    FPnlMensagemChkBx->hide();
    FChkBxConfirmacao->hide();
    FLblAbrirLocalArquivo->hide();
    return FPnlMensagemChkBx;
}

QPushButton* TFrmMensagem::criaBotaoFaixa(const QString& p_Nome, const QString& p_Imagem,
                                          const QString& p_Dica) {
    auto* botao = new QPushButton;
    botao->setObjectName(p_Nome);
    botao->setToolTip(p_Dica);
    botao->setIcon(QIcon(ImagemRecurso(p_Imagem, QSize(18, 18))));
    botao->setIconSize(QSize(18, 18));
    botao->setFixedSize(28, 28);
    botao->setAutoDefault(false);
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

QFrame* TFrmMensagem::criaFaixaBotoes() {
    QFrame* faixa = painel("PnlBotoes", kAlturaFaixaBotoes);
    auto* rotulo = new QLabel(QStringLiteral("Mensagem:"));
    rotulo->setObjectName(QStringLiteral("LblMensagemRotulo"));
    FLblNumero = new QLabel(QStringLiteral("0"));
    // BtnAjudaClick reads the message number back from this label, so it must hold the number and
    // nothing else.
    FLblNumero->setObjectName(QStringLiteral("LblNumero"));
    auto* numero = new QVBoxLayout;
    numero->setSpacing(0);
    numero->addWidget(rotulo);
    numero->addWidget(FLblNumero);

    FBtnAjuda = criaBotaoFaixa(QStringLiteral("BtnAjuda"), QStringLiteral("ajuda.svg"),
                               QStringLiteral("Ir para página de ajuda"));
    connect(FBtnAjuda, &QPushButton::clicked, this, [this] { BtnAjudaClick(); });
    QPushButton* copiar = criaBotaoFaixa(QStringLiteral("BtnCopiar"), QStringLiteral("copiar.svg"),
                                         QStringLiteral("Copiar mensagem"));
    connect(copiar, &QPushButton::clicked, this, [this] {
        Copia(FMmMensagem->toPlainText(),
              QStringLiteral("Mensagem copiada para área de transferência."));
    });

    auto* linha = new QHBoxLayout(faixa);
    linha->setContentsMargins(10, 0, 7, 0);
    linha->setSpacing(4);
    linha->addLayout(numero);
    linha->addSpacing(8);
    linha->addWidget(FBtnAjuda);
    linha->addWidget(copiar);
    linha->addStretch();
    // Object names count from 1 and indexes from 0: i = 0 makes BtnOpcao1, stored in FBtnOpcao[0]
    // and answering with FRespostas[0]. The lambda captures i by value, since the loop is over
    // when the click comes.
    for (int i = 0; i < 3; ++i) {
        auto* botao = new QPushButton;
        botao->setObjectName(QStringLiteral("BtnOpcao%1").arg(i + 1));
        botao->setFixedSize(109, 25);
        botao->hide();
        connect(botao, &QPushButton::clicked, this, [this, i] { BtnOpcaoClick(i); });
        linha->addSpacing(i == 0 ? 0 : 2);
        linha->addWidget(botao);
        FBtnOpcao[static_cast<std::size_t>(i)] = botao;
    }
    return faixa;
}

// Must run before exec(): FormShow decides what to show from the texts, the path and the interval
// stored here, and LiberaBotoes reads FRespostas.
void TFrmMensagem::Prepara(const MensagemExibida& p_Mensagem) {
    FMensagem = p_Mensagem;
    const TTipoMensagem tipo = DecompoeTipo(p_Mensagem.tipoMensagem);
    const TBotoesMensagem botoes =
        MontaBotoes(tipo.codigoBotoes, p_Mensagem.legendas, p_Mensagem.botaoPadrao);
    for (std::size_t i = 0; i < FBtnOpcao.size(); ++i) {
        FBtnOpcao[i]->setText(botoes.botoes[i].legenda);
        FBtnOpcao[i]->setVisible(botoes.botoes[i].visivel);
        // A padrao outside 0 to 2 matches no button and leaves the dialog without a default;
        // FocoInicial then starts at the first usable one.
        FBtnOpcao[i]->setDefault(botoes.padrao == static_cast<int>(i));
        FRespostas[i] = botoes.botoes[i].resposta;
    }
    // A negative time becomes 0, which means the timer is not started.
    if (botoes.respostaAutomatica)
        FTmrTempoEspera->setInterval(std::max(p_Mensagem.tempoEspera, 0));

    FImgIcone->setPixmap(
        ImagemRecurso(ImagemIcone(tipo.icone), QSize(kTamanhoIcone, kTamanhoIcone)));
    FMmMensagem->setPlainText(quebrasDeLinha(p_Mensagem.texto));
    FLblNumero->setText(QString::number(p_Mensagem.numero));
    FChkBxConfirmacao->setText(p_Mensagem.confirmacao);
    FCaminhoArquivo = p_Mensagem.arquivo;
    FBtnSQL->setToolTip(p_Mensagem.sql);
    FBtnSQL->setVisible(!p_Mensagem.sql.isEmpty());
    FBtnAjuda->setVisible(TemSiteAjuda());
}

// accept(), reject() and closing the window all end up here, so this one test keeps the dialog
// open until there is a positive answer. A button whose answer is 0 or less therefore does not
// close it.
void TFrmMensagem::done(int p_Resultado) {
    if (FResposta <= 0)
        return;
    FTmrTempoEspera->stop();
    QDialog::done(p_Resultado);
}

// Answers without the user, from the message saved by Prepara. It calls QDialog::done directly, so
// the dialog closes even if the standard answer is not positive.
void TFrmMensagem::RespondePadrao() {
    FResposta = RespostaPadrao(FMensagem);
    FTmrTempoEspera->stop();
    QDialog::done(QDialog::Accepted);
}

void TFrmMensagem::showEvent(QShowEvent* p_Evento) {
    QDialog::showEvent(p_Evento);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; running FormShow for them would restart the timer and move the window.
    if (!p_Evento->spontaneous())
        FormShow();
}

// The order matters: the strip is settled before AjustaAltura, which counts its height, and the
// buttons are enabled or disabled before FocoInicial, which skips disabled ones. When a message
// has both a confirmation text and a file, only the check box is shown.
void TFrmMensagem::FormShow() {
    FChkBxConfirmacao->hide();
    FLblAbrirLocalArquivo->hide();
    FPnlMensagemChkBx->hide();
    if (!FChkBxConfirmacao->text().isEmpty()) {
        FChkBxConfirmacao->show();
        FPnlMensagemChkBx->show();
        LiberaBotoes();
    } else if (!FCaminhoArquivo.isEmpty()) {
        FPnlMensagemChkBx->show();
        FLblAbrirLocalArquivo->show();
    }
    if (FTmrTempoEspera->interval() > 0)
        FTmrTempoEspera->start();
    AjustaAltura();
    FocoInicial();
    update();
}

// Windows' message boxes start on their default button, else on their first one; the help and
// copy buttons, first in the window, would otherwise take Enter.
void TFrmMensagem::FocoInicial() {
    std::vector<QWidget*> candidatos;
    for (QPushButton* botao : FBtnOpcao)
        if (botao->isDefault())
            candidatos.push_back(botao);
    // The default button is now listed twice, which does no harm because the first usable
    // candidate wins. If every visible option button is disabled, the focus falls to the check
    // box.
    candidatos.insert(candidatos.end(), FBtnOpcao.begin(), FBtnOpcao.end());
    candidatos.push_back(FChkBxConfirmacao);
    for (QWidget* candidato : candidatos)
        if (!candidato->isHidden() && candidato->isEnabled()) {
            candidato->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void TFrmMensagem::AjustaAltura() {
    // Applies the style sheet first, so that the font and the scroll bar width measured below are
    // the final ones.
    FMmMensagem->ensurePolished();
    const int barra = FMmMensagem->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        FMmMensagem->verticalScrollBar());
    // The scroll bar's width is always taken off, so the count still holds when the bar appears.
    // With a 10 pixel bar and a document margin of 4, the text has 459 - 10 - 8 = 441 pixels.
    const qreal largura = kLarguraMemo - barra - 2 * FMmMensagem->document()->documentMargin();
    const int linhas = LinhasExibidas(FMmMensagem->toPlainText(), FMmMensagem->font(), largura);
    // Must come before the move, because rect() has to have the new size for the dialog to be
    // centred.
    setFixedSize(kLarguraDialogo, AlturaDialogo(linhas, !FPnlMensagemChkBx->isHidden()));
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

// Needs the answers stored by Prepara, since BotaoLiberado judges each button by its position and
// answer as well as by the tick.
void TFrmMensagem::LiberaBotoes() {
    const QString confirmacao = FChkBxConfirmacao->text();
    const bool marcado = FChkBxConfirmacao->isChecked();
    for (std::size_t i = 0; i < FBtnOpcao.size(); ++i)
        FBtnOpcao[i]->setEnabled(
            BotaoLiberado(static_cast<int>(i), FRespostas[i], confirmacao, marcado));
}

// A ticked box overrides the button: clicking one whose answer is 2 returns 10 when ticked and 2
// when not. FResposta is set before accept(), as done() would otherwise refuse to close.
void TFrmMensagem::BtnOpcaoClick(int p_Indice) {
    FResposta = FChkBxConfirmacao->isChecked() ? kRespostaConfirmada
                                               : FRespostas[static_cast<std::size_t>(p_Indice)];
    accept();
}

// Opening the folder also answers the message with 1 and closes it.
void TFrmMensagem::LblAbrirLocalArquivoClick() {
    AbreNoShell(FCaminhoArquivo);
    FResposta = 1;
    accept();
}

void TFrmMensagem::BtnAjudaClick() {
    // No address means the INI file is missing; the user is told so and the message stays open.
    const std::optional<QString> endereco = EnderecoAjudaMensagem(FLblNumero->text().trimmed());
    if (!endereco) {
        MensagemSistema(QStringLiteral("Não foi possível localizar o arquivo MIRAX_CLIENTE.INI"),
                        IconeSistema::Informacao);
        return;
    }
    AbreNoShell(*endereco);
}

// Leaves FResposta alone, so the dialog is still waiting for its answer once the notice is closed.
void TFrmMensagem::Copia(const QString& p_Texto, const QString& p_Aviso) {
    QGuiApplication::clipboard()->setText(p_Texto);
    MensagemSimples(p_Aviso);
}

void TFrmMensagem::keyPressEvent(QKeyEvent* p_Evento) {
    // Escape is dropped here, as it carries no answer.
    if (p_Evento->key() == Qt::Key_Escape)
        return;
    if (!eTeclaEnter(p_Evento)) {
        QDialog::keyPressEvent(p_Evento);
        return;
    }
    // For an Enter that no focused button has taken: a visible third button with answer 1 is
    // clicked even if another one is the default. In the other cases QDialog presses the default
    // button.
    QPushButton* terceiro = FBtnOpcao[2];
    if (terceiro->isVisible() && FRespostas[2] == 1)
        terceiro->click();
    else
        QDialog::keyPressEvent(p_Evento);
    // If Enter answered nothing while the memo had the focus, the focus moves on, so that the next
    // Enter can reach a button.
    if (FResposta <= 0 && focusWidget() == FMmMensagem)
        focusNextChild();
}

bool TFrmMensagem::eventFilter(QObject* p_Objeto, QEvent* p_Evento) {
    const auto* mouse = dynamic_cast<QMouseEvent*>(p_Evento);
    // Only mouse events matter here; the rest get the dialog's normal handling.
    if (!mouse)
        return QDialog::eventFilter(p_Objeto, p_Evento);
    if (p_Objeto == FLblAbrirLocalArquivo) {
        if (p_Evento->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            LblAbrirLocalArquivoClick();
        // The label still receives the event, unlike the title pieces below, whose presses, moves
        // and releases are consumed.
        return false;
    }
    const QPoint ponto = mouse->globalPosition().toPoint();
    switch (p_Evento->type()) {
    case QEvent::MouseButtonPress:
        FArrastando = mouse->button() == Qt::LeftButton;
        // Keeps the distance from the window's corner to the pointer. With the window at (100,
        // 100) and a press at (150, 110) it is (50, 10), so moving the pointer to (170, 130) puts
        // the window at (120, 120).
        FArrasto = ponto - frameGeometry().topLeft();
        return true;
    case QEvent::MouseMove:
        // The button state is checked as well, so a release that never reached this filter does
        // not leave the window following the pointer.
        if (FArrastando && (mouse->buttons() & Qt::LeftButton))
            move(ponto - FArrasto);
        return true;
    case QEvent::MouseButtonRelease:
        FArrastando = false;
        return true;
    default:
        return false;
    }
}

int ExibeDialogoMensagem(const MensagemExibida& p_Mensagem) {
    // Declared before the dialog and so destroyed after it: the earlier cursor returns only once
    // the dialog is gone.
    const CursorDaTela cursor(p_Mensagem.manterCursorSeta);
    TFrmMensagem dialogo;
    dialogo.Prepara(p_Mensagem);
    dialogo.exec();
    // The answer comes from FResposta and not from exec(), whose result only tells accepted from
    // rejected. If the dialog ended without an answer, the caller gets 0 and never a negative
    // number.
    return std::max(dialogo.Resposta(), 0);
}
