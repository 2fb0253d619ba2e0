/*
 * Offers a list of descriptions while the program works with the short code behind each one. The
 * lines in FValues, written as code, bar, description, are the source of both: SetValues fills the
 * visible items from them, SetTexto turns a code into an index and GetSigla turns the index back
 * into a code. Because SetValues rebuilds the items, it must come before SetTexto. A read-only
 * combo stays enabled but refuses the list, the keys and the wheel, and paintEvent draws the whole
 * control without the style.
 */
#include "shell/controls/untTI_ComboSelecao.h"

#include "shell/controls/untTI_Ajuda.h"
#include "shell/controls/untTI_Estilo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

using namespace EstiloTI;

namespace {
constexpr int kLarguraBotao = 17;
constexpr qsizetype kTamanhoDescricao = 200;

// The drop-down button in the Office 2003 manner: blue at rest, orange under the mouse,
// deeper orange while the list is open.
struct CoresBotao {
    QRgb topo;
    QRgb base;
};
constexpr CoresBotao kBotaoNormal{0xE3EFFF, 0xA9C8F5};
constexpr CoresBotao kBotaoQuente{0xFFF4CC, 0xFFD091};
constexpr CoresBotao kBotaoAberto{0xFE9A5F, 0xFFD38E};
constexpr CoresBotao kBotaoDesabilitado{0xF4F4F4, 0xDADADA};
constexpr QRgb kTextoDesabilitado = 0x8D8D8D;
} // namespace

QStringList ItensDosValores(const QStringList& p_Values) {
    QStringList itens;
    for (const QString& linha : p_Values) {
        const qsizetype barra = linha.indexOf(u'|');
        // "SP|São Paulo" gives "São Paulo". The cut to 200 characters comes before the trimming. A
        // line without a bar gives no item, and SiglasDosValores must skip the same lines, since
        // item and code are paired by index alone.
        if (barra >= 0)
            itens << linha.mid(barra + 1, kTamanhoDescricao).trimmed();
    }
    return itens;
}

QStringList SiglasDosValores(const QStringList& p_Values) {
    QStringList siglas;
    for (const QString& linha : p_Values) {
        const qsizetype barra = linha.indexOf(u'|');
        if (barra >= 0)
            siglas << linha.left(barra).trimmed();
    }
    return siglas;
}

int IndiceDaSigla(const QStringList& p_Siglas, const QString& p_Sigla) {
    // Case is ignored and the first of equal codes wins. An empty code finds a line that begins
    // with the bar.
    for (qsizetype i = 0; i < p_Siglas.size(); ++i)
        if (QString::compare(p_Siglas.at(i), p_Sigla, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TTI_ComboSelecao::TTI_ComboSelecao(QWidget* p_Parent)
    : QComboBox(p_Parent), FOnClick([this](QObject* s) { AjudaOnClick(s); }),
      FVinculo(*this, QStringLiteral("Label"), [this](TTI_Label& p_Label) {
          LayoutLabel::AEsquerda(p_Label, *this);
          p_Label.AplicaCaixa(FundoLabel, BordaLabel);
      }) {
    resize(162, 22);
    setFont(Verdana(true));
    setMaxVisibleItems(12);
    // Has Qt repaint when the mouse enters or leaves, which the button's hover colour depends on.
    setAttribute(Qt::WA_Hover);
    // A list that drops below the box, so the 12 rows hold in every style.
    setStyleSheet(QStringLiteral("TTI_ComboSelecao { combobox-popup: 0; }"));
}

void TTI_ComboSelecao::SetValues(const QStringList& p_Values) {
    // A caller may hand back this combo's own list; the copy is then skipped, but the items are
    // still rebuilt.
    if (&p_Values != &FValues)
        FValues = p_Values;
    SetValuesCombo();
}

void TTI_ComboSelecao::SetValuesCombo() {
    // Clearing drops the current choice, so the code has to be selected again afterwards.
    clear();
    addItems(ItensDosValores(FValues));
}

void TTI_ComboSelecao::SetTexto(const QString& p_Sigla, int p_DefaultIndex) {
    FSigla = SiglasDosValores(FValues);
    const int indice = IndiceDaSigla(FSigla, p_Sigla);
    // With "A|Ativo" and "I|Inativo", the code "i" selects index 1, while an unknown "X" falls to
    // p_DefaultIndex; -1 there leaves nothing selected.
    setCurrentIndex(indice >= 0 ? indice : p_DefaultIndex);
}

QString TTI_ComboSelecao::GetSigla() {
    // Read again from FValues at each call, so the codes match the present lines; this is why the
    // method is not const.
    FSigla = SiglasDosValores(FValues);
    const int indice = currentIndex();
    // Empty when nothing is selected or when the index has no code, as for an item added past the
    // list of values.
    return indice >= 0 && indice < FSigla.size() ? FSigla.at(indice) : QString();
}

void TTI_ComboSelecao::SetReadOnly(bool p_ReadOnly) {
    FReadOnly = p_ReadOnly;
    // The background and the hover colour depend on this flag.
    update();
}

void TTI_ComboSelecao::AjudaOnClick(QObject*) {
    AbreAjudaSeCursorAjuda(FHelpContext);
}

void TTI_ComboSelecao::showPopup() {
    // The base class's mouse press opens the list through this method too, so the test here also
    // covers clicks.
    if (!FReadOnly)
        QComboBox::showPopup();
}

void TTI_ComboSelecao::mousePressEvent(QMouseEvent* p_Evento) {
    // Runs before the base class reacts and without testing FReadOnly, so help is reachable on a
    // read-only combo.
    Dispara(FOnClick, this);
    QComboBox::mousePressEvent(p_Evento);
}

void TTI_ComboSelecao::keyPressEvent(QKeyEvent* p_Evento) {
    if (FReadOnly)
        p_Evento->ignore();
    else
        QComboBox::keyPressEvent(p_Evento);
}

void TTI_ComboSelecao::wheelEvent(QWheelEvent* p_Evento) {
    if (FReadOnly)
        p_Evento->ignore();
    else
        QComboBox::wheelEvent(p_Evento);
}

void TTI_ComboSelecao::enterEvent(QEnterEvent* p_Evento) {
    QComboBox::enterEvent(p_Evento);
    update();
}

void TTI_ComboSelecao::leaveEvent(QEvent* p_Evento) {
    QComboBox::leaveEvent(p_Evento);
    update();
}

void TTI_ComboSelecao::pintaBotao(QPainter& p_Pintor, const QRect& p_Botao) const {
    const bool aberto = view() && view()->isVisible();
    // The first condition that holds decides: disabled, then open, then hovered. A read-only combo
    // skips the hover colour, since its button opens nothing.
    const CoresBotao& cores = !isEnabled()                 ? kBotaoDesabilitado
                              : aberto                     ? kBotaoAberto
                              : underMouse() && !FReadOnly ? kBotaoQuente
                                                           : kBotaoNormal;
    QLinearGradient degrade(p_Botao.topLeft(), p_Botao.bottomLeft());
    degrade.setColorAt(0, QColor(cores.topo));
    degrade.setColorAt(1, QColor(cores.base));
    p_Pintor.fillRect(p_Botao, degrade);
    p_Pintor.setPen(QColor(BordaCombo));
    p_Pintor.drawLine(p_Botao.topLeft(), p_Botao.bottomLeft());

    const QPointF centro = QRectF(p_Botao).center() + QPointF(0.5, 0.5);
    // A triangle pointing down, 7 pixels wide and 3.5 high, about the button's centre.
    const QPointF seta[] = {centro + QPointF(-3.5, -1.5), centro + QPointF(3.5, -1.5),
                            centro + QPointF(0, 2)};
    p_Pintor.save();
    p_Pintor.setRenderHint(QPainter::Antialiasing);
    p_Pintor.setPen(Qt::NoPen);
    p_Pintor.setBrush(isEnabled() ? QColor(Qt::black) : QColor(kTextoDesabilitado));
    p_Pintor.drawPolygon(seta, 3);
    p_Pintor.restore();
}

void TTI_ComboSelecao::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const bool foco = hasFocus();
    const QRect area = rect();
    // Focus wins over the read-only background, so the focused control can be told apart even when
    // it cannot be changed.
    const QRgb fundo = foco                        ? FundoFoco
                       : FReadOnly || !isEnabled() ? FundoSomenteLeitura
                                                   : FundoNormal;
    pintor.fillRect(area, QColor(fundo));
    // At the default width of 162 the button covers columns 144 to 160 and leaves 161, as well as
    // the top and bottom rows, to the border.
    pintaBotao(pintor, QRect(area.right() - kLarguraBotao, 1, kLarguraBotao, area.height() - 2));

    // Ends 2 pixels before the button, so a long description is shortened instead of running under
    // the arrow.
    const QRect texto = area.adjusted(4, 1, -kLarguraBotao - 3, -1);
    pintor.setFont(font());
    pintor.setPen(!isEnabled() ? QColor(kTextoDesabilitado) : QColor(Qt::black));
    pintor.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(currentText(), Qt::ElideRight, texto.width()));

    pintor.setPen(QColor(foco ? BordaFoco : BordaCombo));
    // Drawn last, so neither the background nor the button covers the border.
    pintor.drawRect(area.adjusted(0, 0, -1, -1));
}
