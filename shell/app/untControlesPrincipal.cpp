/*
 * Draws and drives the main window's own widgets: a flat menu button, a label with mouse signals
 * and a panel that shortens its text. The button paints itself wholly from its state, so hover,
 * press, focus and disabling need no style sheet. The panel computes the shortened text anew for
 * both painting and tip, so the two agree after a resize.
 */
#include "shell/app/untControlesPrincipal.h"

#include "shell/app/untLib_Imagens.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {
constexpr int kAltura = 44;
constexpr int kTamanhoImagem = 22;
constexpr int kMargemImagem = 12;
constexpr int kInicioTexto = 42;
constexpr int kMargemDireita = 6;
constexpr int kLarguraMarca = 3;
const QColor kMarca(0xF2, 0xB6, 0x32);
} // namespace

QPixmap ImagemTingida(const QString& p_Nome, const QSize& p_Tamanho, const QColor& p_Cor) {
    QPixmap imagem = ImagemRecurso(p_Nome, p_Tamanho);
    // A painter cannot draw on a null pixmap, so the caller gets it back as it is.
    if (imagem.isNull())
        return imagem;
    QPainter pintor(&imagem);
    // SourceIn keeps the picture's own alpha and replaces only its colour, so the smooth edges
    // survive the fill.
    pintor.setCompositionMode(QPainter::CompositionMode_SourceIn);
    pintor.fillRect(QRect(QPoint(0, 0), p_Tamanho), p_Cor);
    return imagem;
}

TBotaoMenu::TBotaoMenu(const QString& p_Nome, const QString& p_Legenda, const QString& p_Imagem,
                       QWidget* p_Pai)
    : QAbstractButton(p_Pai),
      FImagem(ImagemRecurso(p_Imagem, QSize(kTamanhoImagem, kTamanhoImagem))) {
    setObjectName(p_Nome);
    setText(p_Legenda);
    // Has the button repainted when the mouse enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kAltura);
}

QSize TBotaoMenu::sizeHint() const {
    return QSize(kInicioTexto + fontMetrics().horizontalAdvance(text().trimmed()) + kMargemDireita,
                 kAltura);
}

QRect TBotaoMenu::CantoImagem(int p_Lado) const {
    // At height 44 the picture's top is (44 - 22) / 2 = 11. A mark of 10 then starts at x = 12 +
    // 22 - 5 - 2 = 27 and y = 11 - 5 + 2 = 8, so its centre lies 2 pixels inside the picture's
    // corner on both axes.
    const int topoImagem = (height() - kTamanhoImagem) / 2;
    return QRect(kMargemImagem + kTamanhoImagem - p_Lado / 2 - 2, topoImagem - p_Lado / 2 + 2,
                 p_Lado, p_Lado);
}

void TBotaoMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool sobre = isEnabled() && underMouse();
    // The pressed shade takes the place of the hover one; they are not laid over each other.
    if (isDown())
        p.fillRect(rect(), QColor(0, 0, 0, 45));
    else if (sobre)
        p.fillRect(rect(), QColor(255, 255, 255, 30));
    if (sobre)
        p.fillRect(QRect(0, 0, kLarguraMarca, height()), kMarca);
    if (hasFocus()) {
        p.setPen(QColor(255, 255, 255, 140));
        // drawRect paints one pixel beyond the given width and height, so -2 leaves the same
        // one-pixel gap on the right and bottom as on the left and top.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }

    // Set after the backgrounds, so it dims only the picture and the caption.
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    p.drawPixmap(kMargemImagem, (height() - kTamanhoImagem) / 2, FImagem);
    p.setPen(Qt::white);
    p.setFont(font());
    const QRect areaTexto(kInicioTexto, 0, width() - kInicioTexto - kMargemDireita, height());
    p.drawText(areaTexto, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text().trimmed());
}

void TRotuloClicavel::mousePressEvent(QMouseEvent* p_Evento) {
    // Taken, so that the release that makes the click comes here too.
    p_Evento->setAccepted(p_Evento->button() == Qt::LeftButton);
}

void TRotuloClicavel::mouseReleaseEvent(QMouseEvent* p_Evento) {
    // Letting go outside the label cancels the click.
    if (p_Evento->button() == Qt::LeftButton && rect().contains(p_Evento->position().toPoint()))
        emit Clique();
}

// Qt sends a double-click as press, release, double-click, release, so a receiver sees Clique,
// DuploClique and Clique again.
void TRotuloClicavel::mouseDoubleClickEvent(QMouseEvent* p_Evento) {
    if (p_Evento->button() == Qt::LeftButton)
        emit DuploClique();
}

void TRotuloClicavel::enterEvent(QEnterEvent* p_Evento) {
    QLabel::enterEvent(p_Evento);
    emit Entrou();
}

void TRotuloClicavel::leaveEvent(QEvent* p_Evento) {
    QLabel::leaveEvent(p_Evento);
    emit Saiu();
}

QString TPainelStatus::textoExibido() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

bool TPainelStatus::event(QEvent* p_Evento) {
    if (p_Evento->type() == QEvent::ToolTip) {
        const QString exibido = textoExibido();
        if (exibido != text())
            QToolTip::showText(static_cast<QHelpEvent*>(p_Evento)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled here even without a tip to show, so QLabel does not add its own.
        return true;
    }
    return QLabel::event(p_Evento);
}

void TPainelStatus::paintEvent(QPaintEvent* p_Evento) {
    // QFrame's painting, not QLabel's, which would draw the full text under the shortened one.
    QFrame::paintEvent(p_Evento);
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), textoExibido(), foregroundRole());
}
