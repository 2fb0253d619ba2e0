/*
 * Paints a caption box and keeps it attached to the control it names. TTI_VinculoLabel creates the
 * label as a sibling of the control and filters the control's events: a move or resize runs the
 * layout function the control supplied, a new parent moves the label along, and showing or hiding
 * is mirrored. The LayoutLabel functions are ready-made layouts that set the label's geometry from
 * the control's.
 */
#include "shell/controls/untTI_Label.h"

#include "shell/controls/untTI_Estilo.h"

#include <QEvent>
#include <QPainter>

namespace {
// The width the label keeps until a form sets its own; with the controls' usual left of 85
// it starts at the parent's edge.
constexpr int kLarguraPadrao = 87;
// Only the starting height; the shared layouts replace it with the control's.
constexpr int kAltura = 22;
} // namespace

TTI_Label::TTI_Label(QWidget* p_Parent)
    : QLabel(p_Parent), FCor(EstiloTI::FundoLabel), FCorBorda(EstiloTI::BordaLabel) {
    resize(kLarguraPadrao, kAltura);
    setFont(EstiloTI::Arial());
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, QColor(EstiloTI::TextoAzul));
    setPalette(paleta);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(1, 1, 2, 1);
}

void TTI_Label::SetComBorda(bool p_ComBorda) {
    FComBorda = p_ComBorda;
    update();
}

void TTI_Label::SetTransparente(bool p_Transparente) {
    FTransparente = p_Transparente;
    update();
}

void TTI_Label::AplicaCaixa(QRgb p_Fundo, QRgb p_Borda) {
    FCor = QColor(p_Fundo);
    FCorBorda = QColor(p_Borda);
    FComBorda = true;
    FTransparente = false;
    update();
}

void TTI_Label::paintEvent(QPaintEvent* p_Evento) {
    {
        // The inner block ends this painter before QLabel::paintEvent opens its own, as a widget
        // takes one painter at a time. The box is painted first so that the text lies over it.
        QPainter pintor(this);
        if (!FTransparente)
            pintor.fillRect(rect(), FCor);
        if (FComBorda) {
            pintor.setPen(FCorBorda);
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // an 87 by 22 label needs 86 by 21 to show all four sides.
            pintor.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    QLabel::paintEvent(p_Evento);
}

TTI_VinculoLabel::TTI_VinculoLabel(QWidget& p_Controle, const QString& p_Legenda,
                                   Posicionador p_Posiciona)
    : FControle(p_Controle), FPosiciona(std::move(p_Posiciona)) {
    // The layout already runs inside this constructor, through acompanhaPai, so whatever
    // p_Posiciona reads must be initialised before.
    FLabel = new TTI_Label(p_Controle.parentWidget());
    FLabel->setObjectName(QStringLiteral("SubLabel"));
    FLabel->setText(p_Legenda);
    p_Controle.installEventFilter(this);
    acompanhaPai();
}

TTI_VinculoLabel::~TTI_VinculoLabel() {
    // The label is a child of the control's parent, not of the control, so it is deleted here. If
    // that parent destroyed it first, the QPointer is null and delete does nothing.
    delete FLabel;
}

void TTI_VinculoLabel::Posiciona() {
    if (FLabel)
        FPosiciona(*FLabel);
}

bool TTI_VinculoLabel::eventFilter(QObject* p_Objeto, QEvent* p_Evento) {
    if (p_Objeto != &FControle)
        return false;
    switch (p_Evento->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        Posiciona();
        break;
    case QEvent::ParentChange:
        acompanhaPai();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        acompanhaVisibilidade();
        break;
    default:
        break;
    }
    // False lets the control handle the event as usual; the filter only watches.
    return false;
}

void TTI_VinculoLabel::acompanhaPai() {
    if (!FLabel)
        return;
    // setParent hides the label and stackUnder needs a common parent, so the order is parent,
    // stacking, layout and, last, visibility.
    if (FLabel->parentWidget() != FControle.parentWidget())
        FLabel->setParent(FControle.parentWidget());
    // Behind the control, so the control's own border stays whole where they overlap.
    if (FLabel->parentWidget())
        FLabel->stackUnder(&FControle);
    Posiciona();
    acompanhaVisibilidade();
}

void TTI_VinculoLabel::acompanhaVisibilidade() {
    // Without a parent the label would become a window of its own.
    if (FLabel)
        FLabel->setVisible(FLabel->parentWidget() && !FControle.isHidden());
}

namespace LayoutLabel {
void ComoMoldura(TTI_Label& p_Label, const QWidget& p_Controle) {
    p_Label.setGeometry(p_Controle.geometry());
}

void AEsquerda(TTI_Label& p_Label, const QWidget& p_Controle) {
    const QRect controle = p_Controle.geometry();
    // Widening the label grows it to the right until the next layout moves its left edge. At x 85
    // a width of 87 gives 85 - 87 + 2 = 0.
    p_Label.setGeometry(controle.x() - p_Label.width() + 2, controle.y(), p_Label.width(),
                        controle.height());
}

void Acima(TTI_Label& p_Label, const QWidget& p_Controle) {
    const QRect controle = p_Controle.geometry();
    // A control at y 40 and 22 high gives 40 - 22 + 4 = 22, so the label ends at 44.
    p_Label.setGeometry(controle.x(), controle.y() - controle.height() + 4, p_Label.width(),
                        controle.height());
}
} // namespace LayoutLabel
