/*
 * Edits a time through an input mask and checks it when the user moves on to another control.
 * Losing the focus fires FOnExit, bound at first to ValidadorHoraExit, which asks HoraValida; that
 * passes the displayed text through HoraNormalizada and writes back the two-digit form, or clears
 * the field so that the exit handler takes the focus again. The format selects the mask, the empty
 * text and whether seconds are read, so these and the part positions must stay in step.
 */
#include "shell/controls/untTI_HoraEdit.h"

#include "base/app/untLib_Mensagem.h"
#include "shell/controls/untTI_Estilo.h"

#include <QFocusEvent>
#include <QMouseEvent>

using namespace EstiloTI;

namespace {
// Two characters are read from inicio, counted in the displayed text with its blanks and colons:
// 0, 3 and 6 in "hh:mm:ss". A change of mask has to move these too.
struct ParteHora {
    qsizetype inicio;
    int maximo;
    bool obrigatoria;
};

constexpr ParteHora kHoras{0, 23, true};
constexpr ParteHora kMinutos{3, 59, true};
constexpr ParteHora kSegundos{6, 59, false};

// The part as a number, or no value when it is missing where required or out of range.
std::optional<int> leParte(const QString& p_Texto, const ParteHora& p_Parte) {
    // The mask keeps blanks in place, so a part may come as "5 " or " 5"; both read as 5.
    const QString digitos = p_Texto.mid(p_Parte.inicio, 2).trimmed();
    if (digitos.isEmpty() && p_Parte.obrigatoria)
        return std::nullopt;
    bool ok = false;
    int valor = digitos.toInt(&ok);
    // An empty required part has already returned, so blank seconds count as 0: "12:30:  " becomes
    // "12:30:00".
    if (!ok)
        valor = 0;
    if (valor < 0 || valor > p_Parte.maximo)
        return std::nullopt;
    return valor;
}

QString doisDigitos(int p_Valor) {
    return QStringLiteral("%1").arg(p_Valor, 2, 10, QChar(u'0'));
}
} // namespace

QString MascaraHora(TFormatoHora p_Formato) {
    return p_Formato == fhHrMinSeg ? QStringLiteral("00:00:00; ") : QStringLiteral("00:00; ");
}

QString HoraVazia(TFormatoHora p_Formato) {
    return p_Formato == fhHrMinSeg ? QStringLiteral("  :  :  ") : QStringLiteral("  :  ");
}

std::optional<QString> HoraNormalizada(const QString& p_Texto, TFormatoHora p_Formato) {
    // Replaces in a copy, because replace changes its string; text of nothing but colons and
    // blanks is an empty time, which is valid.
    if (QString(p_Texto).replace(u':', u' ').trimmed().isEmpty())
        return p_Texto;
    const std::optional<int> horas = leParte(p_Texto, kHoras);
    const std::optional<int> minutos = leParte(p_Texto, kMinutos);
    // "9 :5 " goes on and ends as "09:05"; "24:00" and "12:  " stop here.
    if (!horas || !minutos)
        return std::nullopt;
    QString hora = doisDigitos(*horas) + u':' + doisDigitos(*minutos);
    if (p_Formato == fhHrMinSeg) {
        const std::optional<int> segundos = leParte(p_Texto, kSegundos);
        if (!segundos)
            return std::nullopt;
        hora += u':' + doisDigitos(*segundos);
    }
    return hora;
}

TTI_HoraEdit::TTI_HoraEdit(QWidget* p_Parent)
    : QLineEdit(p_Parent), FOnClick([this](QObject* s) { ValidadorHoraOnClick(s); }),
      FOnExit([this](QObject* s) { ValidadorHoraExit(s); }),
      FVinculo(*this, QStringLiteral(" Hora"),
               [this](TTI_Label& p_Label) { LayoutLabel::AEsquerda(p_Label, *this); }) {
    setInputMask(MascaraHora(fhHoraMin));
    setText(HoraVazia(fhHoraMin));
    setGeometry(85, y(), 48, 21);
    setFont(Verdana(true));
    setStyleSheet(QStringLiteral("TTI_HoraEdit { background: %1; border: 1px solid %2; }"
                                 "TTI_HoraEdit:focus { background: %3; }")
                      .arg(Css(FundoNormal), Css(BordaHora), Css(FundoFoco)));
    TI_Label()->AplicaCaixa(FundoLabelHora, BordaLabelHora);
}

void TTI_HoraEdit::SetFormatoHora(TFormatoHora p_Formato) {
    // Setting the current format again keeps a typed time; a real change empties the field.
    if (p_Formato == FFormatoHora)
        return;
    FFormatoHora = p_Formato;
    setInputMask(MascaraHora(p_Formato));
    setText(HoraVazia(p_Formato));
}

bool TTI_HoraEdit::HoraValida(bool p_MostraMensagem) {
    const std::optional<QString> hora = HoraNormalizada(Text(), FFormatoHora);
    if (hora) {
        // setText moves the cursor and drops the undo history, so a time already in its final form
        // is left alone.
        if (*hora != Text())
            setText(*hora);
        return true;
    }
    if (p_MostraMensagem)
        MensagemSistema(QStringLiteral("Hora inválida."), IconeSistema::Erro);
    clear();
    return false;
}

void TTI_HoraEdit::ValidadorHoraOnClick(QObject*) {
    if (Text().trimmed() == QStringLiteral(":")) {
        setCursorPosition(0);
    }
}

void TTI_HoraEdit::ValidadorHoraExit(QObject*) {
    // The invalid time is cleared by now and an empty one is valid, so the user can leave at the
    // next try.
    if (!HoraValida(false) && isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

void TTI_HoraEdit::mouseReleaseEvent(QMouseEvent* p_Evento) {
    QLineEdit::mouseReleaseEvent(p_Evento);
    if (p_Evento->button() == Qt::LeftButton && rect().contains(p_Evento->position().toPoint()))
        Dispara(FOnClick, this);
}

void TTI_HoraEdit::focusOutEvent(QFocusEvent* p_Evento) {
    QLineEdit::focusOutEvent(p_Evento);
    // Switching windows or opening a menu must not validate a half-typed time.
    if (EhTrocaDeControle(p_Evento->reason()))
        Dispara(FOnExit, this);
}
