/*
 * Draws a check box entirely by itself, in place of the style's look: background, box with its
 * mark, caption and border, in that order. State and clicks remain those of QCheckBox, with the
 * clickable area widened to the whole control. The label tied to it through FVinculo is laid out
 * as a frame around it.
 */
#include "shell/controls/untTI_CheckBox.h"

#include "shell/controls/untTI_Estilo.h"

#include <QPainter>
#include <QPainterPath>

using namespace EstiloTI;

namespace {
constexpr int kLadoCaixa = 13;
constexpr int kMargem = 5;
constexpr QRgb kTextoDesabilitado = 0x8D8D8D;
} // namespace

TTI_CheckBox::TTI_CheckBox(QWidget* p_Parent)
    : QCheckBox(QStringLiteral("CheckBox"), p_Parent),
      FVinculo(*this, QString(), [this](TTI_Label& p_Label) {
          LayoutLabel::ComoMoldura(p_Label, *this);
          p_Label.AplicaCaixa(FundoLabel, BordaLabel);
      }) {
    resize(98, 19);
    setFont(Verdana(false));
}

bool TTI_CheckBox::hitButton(const QPoint& p_Posicao) const {
    // The base class would accept only the area the style gives to the indicator and caption.
    return rect().contains(p_Posicao);
}

void TTI_CheckBox::pintaCaixa(QPainter& p_Pintor, const QRect& p_Caixa) const {
    p_Pintor.fillRect(p_Caixa, isEnabled() ? QColor(Qt::white) : QColor(FundoSomenteLeitura));
    p_Pintor.setPen(QColor(isEnabled() ? BordaCheckBox : kTextoDesabilitado));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction to stay inside the box.
    p_Pintor.drawRect(p_Caixa.adjusted(0, 0, -1, -1));
    const QColor marca(isEnabled() ? TextoAzul : kTextoDesabilitado);
    if (checkState() == Qt::PartiallyChecked) {
        // The undecided state shows as a filled square, 7 pixels wide in the 13-pixel box.
        p_Pintor.fillRect(p_Caixa.adjusted(3, 3, -3, -3), marca);
    } else if (checkState() == Qt::Checked) {
        const QRectF c(p_Caixa);
        QPainterPath visto;
        // The tick in a 13-pixel box runs from (3, 6.5) down to about (5.5, 9.5) and up to (10.5,
        // 3).
        visto.moveTo(c.left() + 3, c.top() + c.height() * 0.5);
        visto.lineTo(c.left() + c.width() * 0.42, c.bottom() - 3.5);
        visto.lineTo(c.right() - 2.5, c.top() + 3);
        // Keeps the smoothing and the thick pen from reaching the caption and border drawn later.
        p_Pintor.save();
        p_Pintor.setRenderHint(QPainter::Antialiasing);
        p_Pintor.setPen(QPen(marca, 2));
        p_Pintor.drawPath(visto);
        p_Pintor.restore();
    }
}

void TTI_CheckBox::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const QRect area = rect();
    const bool foco = hasFocus();
    // Without focus nothing is filled, and what lies behind shows through.
    if (foco)
        pintor.fillRect(area, QColor(FundoFoco));

    const QRect caixa(kMargem, (area.height() - kLadoCaixa) / 2, kLadoCaixa, kLadoCaixa);
    pintaCaixa(pintor, caixa);

    // In the default 98-pixel width the box ends at 17, so the caption starts at 22 and has 71
    // pixels before it is shortened with an ellipsis.
    const QRect legenda = area.adjusted(caixa.right() + kMargem, 0, -kMargem, 0);
    pintor.setFont(font());
    pintor.setPen(QColor(isEnabled() ? TextoAzul : kTextoDesabilitado));
    pintor.drawText(legenda, Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(text(), Qt::ElideRight, legenda.width()));

    if (foco) {
        pintor.setPen(QColor(BordaFoco));
        pintor.drawRect(area.adjusted(0, 0, -1, -1));
    } else {
        pintor.setPen(QPen(QColor(BordaCheckBox), 2));
        // The 2-pixel pen is centred on its path, so an inset of 1 puts the border exactly on the
        // two outermost pixels.
        pintor.drawRect(QRectF(area).adjusted(1, 1, -1, -1));
    }
}
