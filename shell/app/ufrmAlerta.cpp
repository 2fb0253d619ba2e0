/*
 * Shows small frameless alerts that stack upwards from the bottom-right corner of the screen and
 * fade in and out. ExibeAlerta creates one on the heap; its constructor builds the contents and
 * fixes the size, which Exibe needs to find a free place. A single timer then drives Passo through
 * fading in, showing and fading out, until close() also deletes the window. The close button, or a
 * click on a clickable message, ends it sooner.
 */
#include "shell/app/ufrmAlerta.h"

#include "base/app/untLib_Mensagem.h"
#include "shell/app/untAcaoClickMensagem.h"
#include "shell/app/untLib_Imagens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kLargura = 320;
constexpr int kMargem = 12;
constexpr int kEspaco = 8;
constexpr int kTamanhoImagem = 32;

// The header's #008299 is the main window's 10060288 (Delphi's 0x00BBGGRR).
const char* const kEstilo = R"(
TFrmAlerta { background: white; border: 1px solid #006C80; }
#PnlCabecalho { background: #008299; }
#LblCabecalho { color: white; font-weight: bold; }
#BtnFechar { color: white; background: transparent; border: none; font-size: 12pt;
             padding: 0 4px; }
#BtnFechar:hover { background: rgba(255, 255, 255, 50); }
#LblTexto { color: #1E2A33; }
#LblTexto[clicavel="true"] { color: #1373A9; text-decoration: underline; }
)";

// The second family serves where the first isn't installed.
QFont fonteAlerta(int pontos, bool negrito) {
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// No list of alerts is kept: the open ones are found among the application's windows, so a closed
// alert frees its place by itself.
QList<QRect> alertasVisiveis(const QWidget* novo) {
    QList<QRect> ocupadas;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != novo && qobject_cast<TFrmAlerta*>(janela) && janela->isVisible())
            ocupadas << janela->frameGeometry();
    return ocupadas;
}
} // namespace

// Compares the whole text with the one TVerificacaoAtualizacoes passes to MostraAlerta; changing
// only one of them would make that alert lose its click.
bool AlertaClicavel(const QString& p_Texto) {
    return p_Texto == QStringLiteral("Existem atualizações disponíveis.");
}

QRect PosicaoAlerta(const QRect& p_Area, const QSize& p_Tamanho, const QList<QRect>& p_Ocupadas) {
    // QRect::right() is left + width - 1, hence the + 1. In a 1024x768 area at the origin, a
    // 320x80 alert gets x = 1023 + 1 - 12 - 320 = 692 and y = 767 + 1 - 12 - 80 = 676.
    const QRect canto(QPoint(p_Area.right() + 1 - kMargem - p_Tamanho.width(),
                             p_Area.bottom() + 1 - kMargem - p_Tamanho.height()),
                      p_Tamanho);
    QRect posicao = canto;
    for (;;) {
        const auto sobreposta = std::find_if(p_Ocupadas.begin(), p_Ocupadas.end(),
                                             [&](const QRect& o) { return o.intersects(posicao); });
        if (sobreposta == p_Ocupadas.end())
            return posicao;
        // Above an alert whose top is 676 the new bottom is 676 - 8 - 1 = 667, leaving rows 668 to
        // 675 free. Each pass moves strictly upwards, so the loop ends.
        posicao.moveBottom(sobreposta->top() - kEspaco - 1);
        if (posicao.top() < p_Area.top())
            return canto;
    }
}

// A negative display time becomes 0, which QTimer accepts; the alert then starts to fade out as
// soon as it is fully visible.
TFrmAlerta::TFrmAlerta(const QString& p_Texto, int p_TempoExibicao)
    : QWidget(nullptr), FTempoExibicao(std::max(p_TempoExibicao, 0)) {
    setObjectName(QStringLiteral("FrmAlerta"));
    setWindowTitle(QStringLiteral("MIRAX"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing deletes the object, so it must be created with new and not be used after close()
    // once control is back in the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    // A QWidget subclass paints the background and border of its style sheet only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QString::fromLatin1(kEstilo));
    // Starts fully transparent; Passo() raises the opacity once the window is shown.
    setWindowOpacity(0);

    auto* cabecalho = new QWidget;
    cabecalho->setObjectName(QStringLiteral("PnlCabecalho"));
    cabecalho->setAttribute(Qt::WA_StyledBackground);
    cabecalho->setFixedHeight(24);
    auto* titulo = new QLabel(QStringLiteral("MIRAX"));
    titulo->setObjectName(QStringLiteral("LblCabecalho"));
    titulo->setFont(fonteAlerta(9, true));
    auto* fechar = new QToolButton;
    fechar->setObjectName(QStringLiteral("BtnFechar"));
    fechar->setText(QStringLiteral("×"));
    fechar->setToolTip(QStringLiteral("Fechar"));
    fechar->setFocusPolicy(Qt::NoFocus);
    fechar->setCursor(Qt::PointingHandCursor);
    connect(fechar, &QToolButton::clicked, this, &QWidget::close);
    auto* linhaCabecalho = new QHBoxLayout(cabecalho);
    linhaCabecalho->setContentsMargins(10, 0, 2, 0);
    linhaCabecalho->addWidget(titulo);
    linhaCabecalho->addStretch();
    linhaCabecalho->addWidget(fechar);

    auto* imagem = new QLabel;
    imagem->setObjectName(QStringLiteral("ImgNotificacao"));
    imagem->setPixmap(
        ImagemRecurso(QStringLiteral("notificacao.svg"), QSize(kTamanhoImagem, kTamanhoImagem)));
    imagem->setFixedSize(kTamanhoImagem, kTamanhoImagem);
    // replace() edits in place, so it works on a copy of the constant parameter.
    FLblTexto = new QLabel(QString(p_Texto).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    FLblTexto->setObjectName(QStringLiteral("LblTexto"));
    FLblTexto->setFont(fonteAlerta(9, false));
    FLblTexto->setWordWrap(true);
    // Plain text shows characters such as < as they are instead of reading them as markup.
    FLblTexto->setTextFormat(Qt::PlainText);
    FLblTexto->setMinimumHeight(kTamanhoImagem);
    FLblTexto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (AlertaClicavel(p_Texto)) {
        // Selects the underlined style rule for clicavel="true". QLabel has no clicked signal, so
        // the event filter catches the mouse.
        FLblTexto->setProperty("clicavel", true);
        FLblTexto->setCursor(Qt::PointingHandCursor);
        FLblTexto->installEventFilter(this);
    }
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(12, 10, 12, 12);
    corpo->setSpacing(12);
    corpo->addWidget(imagem, 0, Qt::AlignTop);
    corpo->addWidget(FLblTexto, 1);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(1, 1, 1, 1);
    coluna->setSpacing(0);
    coluna->addWidget(cabecalho);
    coluna->addLayout(corpo);

    FTmrEsmaecimento = new QTimer(this);
    FTmrEsmaecimento->setObjectName(QStringLiteral("TmrEsmaecimento"));
    connect(FTmrEsmaecimento, &QTimer::timeout, this, [this] { Passo(); });

    // The wrapped text decides the height; an empty text does not wrap.
    setFixedSize(kLargura, coluna->hasHeightForWidth() ? coluna->totalHeightForWidth(kLargura)
                                                       : coluna->totalSizeHint().height());
}

void TFrmAlerta::Exibe() {
    const QScreen* tela = QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when no screen is available.
    const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(PosicaoAlerta(area, size(), alertasVisiveis(this)));
    show();
    FTmrEsmaecimento->start(kPassoEntrada);
}

// One tick of the timer. Fading in takes 10 steps of 25 ms and fading out 10 of 50 ms, so an alert
// of 30000 ms lasts about 250 + 30000 + 500 = 30750 ms.
void TFrmAlerta::Passo() {
    switch (FFase) {
    case Fase::Entrando:
        setWindowOpacity(++FOpacidade / double(kPassos));
        if (FOpacidade == kPassos) {
            FFase = Fase::Exibindo;
            // Starting the running timer again replaces its interval, so this phase lasts a single
            // tick.
            FTmrEsmaecimento->start(FTempoExibicao);
        }
        break;
    case Fase::Exibindo:
        FFase = Fase::Saindo;
        FTmrEsmaecimento->start(kPassoSaida);
        break;
    case Fase::Saindo:
        setWindowOpacity(--FOpacidade / double(kPassos));
        if (FOpacidade == 0) {
            FTmrEsmaecimento->stop();
            close();
        }
        break;
    }
}

bool TFrmAlerta::eventFilter(QObject* p_Objeto, QEvent* p_Evento) {
    if (p_Objeto == FLblTexto && p_Evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(p_Evento)->button() == Qt::LeftButton) {
        // The deletion after close() is deferred to the event loop, so the object is still valid
        // for the rest of this function.
        close();
        TAcaoClickMensagem::MostraTela();
        return true;
    }
    return QWidget::eventFilter(p_Objeto, p_Evento);
}

// No pointer is kept, because the alert deletes itself when it closes.
void ExibeAlerta(const MensagemExibida& p_Mensagem) {
    (new TFrmAlerta(p_Mensagem.texto, p_Mensagem.tempoExibicao))->Exibe();
}
