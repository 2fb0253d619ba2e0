/*
 * Builds a small frameless window with a message over a picture and a progress bar under it, and
 * shows it in the middle of the screen. Work that takes long creates it through MostraProcessando,
 * which prepares bar and text before the first show, then moves the bar and changes the text
 * through the accessors. The window runs no timer or thread, so it moves on only when its caller
 * does.
 */
#include "shell/app/ufrmProcessando.h"

#include "shell/app/untLib_Imagens.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kLargura = 176;
constexpr int kAltura = 98;
constexpr int kAlturaBarra = 18;

// The selectors with # match the object names set in the constructor, so renaming a widget there
// silently drops its style.
const char* const kEstilo = R"(
TfrmProcessando { background: #1373A9; }
#ImgFundo { border: 1px solid #0C5A86; }
#LblMensagem { color: white; background: transparent; font-weight: bold; }
#GgProgressao { background: #EEF4F9; border: 1px solid #0C5A86; border-radius: 3px;
                color: #1E2A33; text-align: center; font-size: 8pt; }
#GgProgressao::chunk { background: #7FC3E8; border-radius: 2px; }
)";
} // namespace

TfrmProcessando::TfrmProcessando(QWidget* p_Dono) : QWidget(p_Dono) {
    setObjectName(QStringLiteral("frmProcessando"));
    setWindowTitle(QStringLiteral("MIRAX"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));
    setFixedSize(kLargura, kAltura);

    auto* fundo = new QLabel;
    fundo->setObjectName(QStringLiteral("ImgFundo"));
    // The size is what the layout below leaves: 176 - 8 = 168 wide for the side margins, and 98 -
    // 18 - 14 = 66 high for the bar, the top and bottom margins (4 + 6) and the spacing (4).
    fundo->setPixmap(ImagemRecurso(QStringLiteral("processando.svg"),
                                   QSize(kLargura - 8, kAltura - kAlturaBarra - 14)));
    fundo->setScaledContents(true);

    FLblMensagem = new QLabel;
    FLblMensagem->setObjectName(QStringLiteral("LblMensagem"));
    FLblMensagem->setAlignment(Qt::AlignCenter);
    FLblMensagem->setWordWrap(true);
    FLblMensagem->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* sobreFundo = new QVBoxLayout(fundo);
    sobreFundo->setContentsMargins(6, 4, 6, 4);
    sobreFundo->addWidget(FLblMensagem);

    FPpMnProcessando = new QMenu(this);
    FPpMnProcessando->setObjectName(QStringLiteral("PpMnProcessando"));
    // Closing only hides the window, as WA_DeleteOnClose is not set; the caller's pointer stays
    // valid until it deletes the object.
    FPpMnProcessando->addAction(QStringLiteral("Fechar"), this, &QWidget::close);
    connect(FLblMensagem, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        FPpMnProcessando->popup(FLblMensagem->mapToGlobal(ponto));
    });

    FGgProgressao = new QProgressBar;
    FGgProgressao->setObjectName(QStringLiteral("GgProgressao"));
    FGgProgressao->setFixedHeight(kAlturaBarra);
    FGgProgressao->setRange(0, 100);
    FGgProgressao->setValue(0);
    FGgProgressao->setTextVisible(true);
    FGgProgressao->setFormat(QStringLiteral("Aguarde..."));

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 6);
    coluna->setSpacing(4);
    coluna->addWidget(fundo, 1);
    coluna->addWidget(FGgProgressao);
}

// With p_Maximo at 40, a value of 10 reads "25%". A maximum of 0 gives Qt's busy indicator instead
// of a percentage.
void TfrmProcessando::MostraPercentual(int p_Maximo) {
    FGgProgressao->setFormat(QStringLiteral("%p%"));
    FGgProgressao->setRange(0, p_Maximo);
    FGgProgressao->setValue(0);
}

void TfrmProcessando::showEvent(QShowEvent* p_Evento) {
    QWidget::showEvent(p_Evento);
    // The available area leaves out the taskbar. On an area of 1920 x 1040 at the origin the
    // centres are (959, 519) and (87, 48), so the window goes to (872, 471).
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmProcessando::changeEvent(QEvent* p_Evento) {
    QWidget::changeEvent(p_Evento);
    // Painted at once when the window becomes active, since update() would wait for an event loop
    // that the caller's work may be holding.
    if (p_Evento->type() == QEvent::ActivationChange && isActiveWindow())
        repaint();
}

TfrmProcessando* MostraProcessando(QWidget* p_Dono, const QString& p_Texto, bool p_MostraPercentual,
                                   int p_Maximo) {
    try {
        // Until release() the pointer owns the window, so an error on the way deletes it. The
        // caller must expect a null result and go on without the window.
        auto janela = std::make_unique<TfrmProcessando>(p_Dono);
        if (p_MostraPercentual)
            janela->MostraPercentual(p_Maximo);
        janela->LblMensagem()->setText(p_Texto);
        janela->show();
        return janela.release();
    } catch (...) {
        return nullptr;
    }
}
