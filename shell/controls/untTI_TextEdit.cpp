/*
 * Runs a text edit's input through replaceable handlers. A key press goes to FOnKeyDown, then its
 * characters to FOnKeyPress, and reaches QLineEdit only if neither discards it; the release may
 * capitalise the text. Entering the field reloads the remembered entries and clears
 * FModificadoAposEntrar, which only the user's own edits set. Leaving it calls FOnValidate if that
 * flag is set, and writes the value back when the handler changed it. The entries live in
 * FModeloLookUp, shared with the completer, so replacing its list also changes what is completed.
 */
#include "shell/controls/untTI_TextEdit.h"

#include "shell/controls/untLib_TI_TratamentoTexto.h"
#include "shell/controls/untTI_Ajuda.h"
#include "shell/controls/untTI_ArquivoLookUp.h"
#include "shell/controls/untTI_Estilo.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringListModel>
#include <QValidator>

using namespace EstiloTI;

namespace {
const QString kNomeCampo = QStringLiteral("texto");
// QLineEdit's own "no limit".
constexpr int kSemLimite = 32767;
// The Lock bit of the X11 and XKB modifier state that key events carry natively.
constexpr quint32 kLockMask = 0x2;
// Masking with these drops flags such as the keypad's, which would otherwise make a comparison
// with Ctrl alone fail.
constexpr Qt::KeyboardModifiers kModificadores =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Puts typed and pasted text in the edit's case.
class TValidadorCaixa : public QValidator {
public:
    // One validator serves one case setting; SetCharCase replaces it when the setting changes.
    TValidadorCaixa(TEditCharCase p_CharCase, QObject* p_Parent)
        : QValidator(p_Parent), FCharCase(p_CharCase) {}
    // QLineEdit takes over the text as changed here. The result is Acceptable whatever the input,
    // so this converts and never refuses.
    State validate(QString& p_Entrada, int&) const override {
        p_Entrada = ConverteCaixa(p_Entrada, FCharCase);
        return Acceptable;
    }

private:
    TEditCharCase FCharCase;
};

// The characters a key types, with Ctrl and a letter giving its control character (Ctrl+V is
// 0x16) where the platform gives none.
QString caracteresDaTecla(const QKeyEvent& p_Evento) {
    if (!p_Evento.text().isEmpty())
        return p_Evento.text();
    const int tecla = p_Evento.key();
    // Qt's letter keys run from A to Z without gaps, so the distance from A plus 1 is the control
    // character: Ctrl+C gives 3. The key then reaches the key press handler even without text of
    // its own.
    if ((p_Evento.modifiers() & kModificadores) == Qt::ControlModifier && tecla >= Qt::Key_A &&
        tecla <= Qt::Key_Z)
        return QString(QChar(tecla - Qt::Key_A + 1));
    return QString();
}

// Enter, Escape, Delete and the Ctrl shortcuts type no character of the text.
bool ehCaractereDeControle(const QString& p_Caracteres) {
    for (QChar c : p_Caracteres)
        if (!c.isPrint())
            return true;
    return false;
}
} // namespace

QString ConverteCaixa(const QString& p_Texto, TEditCharCase p_CharCase) {
    switch (p_CharCase) {
    case ecUpperCase:
        return MaiusculaCompleta(p_Texto);
    case ecLowerCase:
        return MinusculaCompleta(p_Texto);
    case ecNormal:
        break;
    }
    return p_Texto;
}

std::optional<QString> TextoPreenchimento(const QString& p_Texto, int p_MaxLength) {
    if (p_Texto == QStringLiteral("*"))
        return QString(p_MaxLength, u'*');
    // Rounds the number of pairs up and cuts the excess, so odd lengths come out full: for 5,
    // three pairs make ".-.-.-", cut to ".-.-.".
    if (p_Texto == QStringLiteral("."))
        return QStringLiteral(".-").repeated((p_MaxLength + 1) / 2).left(p_MaxLength);
    return std::nullopt;
}

bool EhCtrlCV(int p_Key, Qt::KeyboardModifiers p_Shift) {
    return (p_Shift & kModificadores) == Qt::ControlModifier &&
           (p_Key == Qt::Key_C || p_Key == Qt::Key_V);
}

bool TeclaCapitula(int p_Key, Qt::KeyboardModifiers p_Shift) {
    const Qt::KeyboardModifiers estado = p_Shift & kModificadores;
    // These are comparisons for equality, so two modifiers held together, such as Ctrl and Shift,
    // go on to the key test.
    if (estado == Qt::ShiftModifier || estado == Qt::ControlModifier || estado == Qt::AltModifier)
        return false;
    switch (p_Key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    default:
        return true;
    }
}

// FOnKeyDown, FOnKeyPress and FOnChange start empty, which Dispara skips; their setters bind them.
// FVinculo calls posicionaLabel while it is being built, so the members that routine reads must be
// declared before it.
TTI_TextEdit::TTI_TextEdit(QWidget* p_Parent)
    : QLineEdit(p_Parent), FModeloLookUp(new QStringListModel(this)),
      FOnKeyUp([this](QObject* s, int& k, Qt::KeyboardModifiers m) { CapitularKeyUp(s, k, m); }),
      FOnValidate([this](QObject* s, QString& v) { ValidaTexto(s, v); }),
      FOnEnter([this](QObject* s) { CarregaLookUpItemsEnter(s); }),
      FOnClick([this](QObject* s) { TextEditClick(s); }),
      FVinculo(*this, QStringLiteral("Label"),
               [this](TTI_Label& p_Label) { posicionaLabel(p_Label); }) {
    setGeometry(85, y(), 400, 22);
    setFont(Verdana(true));
    setStyleSheet(QStringLiteral("TTI_TextEdit { background: %1; border: 1px solid %2; }"
                                 "TTI_TextEdit:read-only { background: %3; }"
                                 "TTI_TextEdit:focus { background: %4; border: 1px solid %5; }")
                      .arg(Css(FundoNormal), Css(BordaTexto), Css(FundoSomenteLeitura),
                           Css(FundoFoco), Css(BordaFoco)));
    // Inline completion puts the rest of a matching entry into the field as selected text, which
    // further typing replaces.
    auto* completa = new QCompleter(FModeloLookUp, this);
    completa->setCaseSensitivity(Qt::CaseInsensitive);
    completa->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completa);
    // textEdited is not emitted by setText, so text set by the program does not count as the
    // user's change and is not validated on leaving.
    connect(this, &QLineEdit::textEdited, this, [this] { FModificadoAposEntrar = true; });
    // textChanged comes for the program's changes too, so a fill pattern set with setText is
    // expanded as well.
    connect(this, &QLineEdit::textChanged, this, [this] { Dispara(FOnChange, this); });
}

// Both choices overwrite FOnKeyPress, so a form that wants its own handler calls SetOnKeyPress
// after this.
void TTI_TextEdit::SetSomenteLetras(TSomenteLetras p_Valor) {
    FSomenteLetras = p_Valor;
    if (p_Valor == slSim) {
        FOnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
            SomenteLetrasKeyDown(s, k, m);
        };
        FOnKeyPress = [this](QObject* s, QString& k) { SomenteLetrasKeyPress(s, k); };
    } else {
        FOnKeyDown = nullptr;
        FOnKeyPress = nullptr;
    }
}

void TTI_TextEdit::SetAutoCompletar(TAutoCompletar p_Valor) {
    FAutoCompletar = p_Valor;
    if (p_Valor == acSim)
        FOnChange = [this](QObject* s) { AutoCompletarChange(s); };
    else
        FOnChange = nullptr;
}

void TTI_TextEdit::SetArquivoLookUpItems(const QString& p_Arquivo) {
    if (p_Arquivo == FArquivoLookUpItems)
        return;
    // Stored before loading, because carregaLookUp reads the file name from the member. The
    // entries are converted to the case setting of this moment; a later SetCharCase does not
    // convert them again.
    FArquivoLookUpItems = p_Arquivo;
    carregaLookUp(true);
}

QStringList TTI_TextEdit::LookUpItems() const {
    return FModeloLookUp->stringList();
}

void TTI_TextEdit::SetCharCase(TEditCharCase p_CharCase) {
    FCharCase = p_CharCase;
    // The cast gives null for a validator of another type, which is then replaced but not deleted,
    // since it belongs to whoever set it. The edit's own one is deleted so that repeated calls
    // don't pile them up.
    delete dynamic_cast<const TValidadorCaixa*>(validator());
    setValidator(p_CharCase == ecNormal ? nullptr : new TValidadorCaixa(p_CharCase, this));
}

// Maps QLineEdit's 32767 back to 0, so that a limit of 0 given to SetMaxLength reads back as 0.
int TTI_TextEdit::MaxLength() const {
    return maxLength() >= kSemLimite ? 0 : maxLength();
}

void TTI_TextEdit::SetMaxLength(int p_MaxLength) {
    setMaxLength(p_MaxLength <= 0 ? kSemLimite : p_MaxLength);
}

void TTI_TextEdit::SomenteLetrasKeyDown(QObject*, int& p_Key, Qt::KeyboardModifiers p_Shift) {
    // Key down comes before key press for the same key, so the flag describes the key whose
    // characters SomenteLetrasKeyPress gets next.
    FPressionouCtrl_C_V = EhCtrlCV(p_Key, p_Shift);
}

void TTI_TextEdit::SomenteLetrasKeyPress(QObject*, QString& p_Key) {
    if (FPressionouCtrl_C_V) {
        // Pasted text does not pass through this handler character by character. A false FResult
        // makes ValidaTexto check the whole text on leaving.
        FResult = false;
        return;
    }
    // Enter, Delete and the shortcuts must reach QLineEdit, so their characters are not put to the
    // letters test.
    if (p_Key == QStringLiteral("\b") || ehCaractereDeControle(p_Key))
        return;
    // The test sees the upper-case form, but an accepted character is typed as it came. An emptied
    // p_Key tells keyPressEvent to drop the key.
    if (!CaracteresPermitidos(MaiusculaCompleta(p_Key), true, kNomeCampo))
        p_Key.clear();
}

void TTI_TextEdit::CapitularKeyUp(QObject*, int& p_Key, Qt::KeyboardModifiers p_Shift) {
    // Capitalising is left out when a case setting already rules the text, when the user has typed
    // nothing since entering, and while Caps Lock is on.
    if (FCapitular != capSim || FCharCase != ecNormal || !TeclaCapitula(p_Key, p_Shift) ||
        !FModificadoAposEntrar || FCapsLockLigado)
        return;
    const int posicao = cursorPosition();
    // Only text growing at its end is capitalised, so a correction in the middle is not disturbed.
    if (posicao != text().size())
        return;
    const QString capitalizado = Capitaliza(text());
    // Without a difference setText is avoided, as it would drop the undo history on every key
    // release.
    if (capitalizado == text())
        return;
    setText(capitalizado);
    setCursorPosition(posicao);
}

void TTI_TextEdit::ValidaTexto(QObject*, QString& p_DisplayValue) {
    if (FSomenteLetras == slSim) {
        FInput = p_DisplayValue;
        if (FInput.trimmed().isEmpty())
            FResult = true;
        if (!FResult && !CaracteresPermitidos(FInput, true, kNomeCampo)) {
            // The corrected text goes back through the reference and focusOutEvent puts it in the
            // field, while the focus returns for the user to look at it.
            p_DisplayValue = SomenteLetrasPermitidas(FInput);
            retomaFoco();
        }
    }
    // Comes after the letters check, so the corrected text is the one remembered, in the edit's
    // case.
    if (!FArquivoLookUpItems.isEmpty()) {
        p_DisplayValue = ConverteCaixa(p_DisplayValue, FCharCase);
        lembra(p_DisplayValue);
    }
}

void TTI_TextEdit::AutoCompletarChange(QObject*) {
    const std::optional<QString> preenchido = TextoPreenchimento(text(), MaxLength());
    if (!preenchido)
        return;
    // This setText calls the handler again, but the filled text is no longer a pattern, so the
    // inner call returns at once. With a limit of 1, "*" is already its own fill: nothing is set
    // and only the focus moves on.
    if (*preenchido != text())
        setText(*preenchido);
    focusNextChild();
}

void TTI_TextEdit::CarregaLookUpItemsEnter(QObject*) {
    // Asks for the file's entries at each entry into the field and takes them without converting
    // their case.
    carregaLookUp(false);
}

void TTI_TextEdit::TextEditClick(QObject*) {
    if (text().trimmed().isEmpty())
        setCursorPosition(0);
    AbreAjudaSeCursorAjuda(FHelpContext);
}

void TTI_TextEdit::keyPressEvent(QKeyEvent* p_Evento) {
    int tecla = p_Evento->key();
    Dispara(FOnKeyDown, this, tecla, p_Evento->modifiers());
    // Only 0 has an effect; any other key code a handler sets is ignored, because QLineEdit gets
    // the original event.
    if (tecla == 0)
        return;
    const QString digitados = caracteresDaTecla(*p_Evento);
    QString caracteres = digitados;
    if (!caracteres.isEmpty())
        Dispara(FOnKeyPress, this, caracteres);
    // Unchanged characters go on as the event itself, which keeps shortcuts, deletion and cursor
    // keys working. Changed ones are inserted in place of the selection, and emptied ones end the
    // key press here.
    if (caracteres == digitados)
        QLineEdit::keyPressEvent(p_Evento);
    else if (!caracteres.isEmpty())
        insert(caracteres);
}

void TTI_TextEdit::keyReleaseEvent(QKeyEvent* p_Evento) {
    // Read before the dispatch, because CapitularKeyUp decides by it.
    FCapsLockLigado = (p_Evento->nativeModifiers() & kLockMask) != 0;
    int tecla = p_Evento->key();
    Dispara(FOnKeyUp, this, tecla, p_Evento->modifiers());
    QLineEdit::keyReleaseEvent(p_Evento);
}

void TTI_TextEdit::focusInEvent(QFocusEvent* p_Evento) {
    QLineEdit::focusInEvent(p_Evento);
    // Coming back from another window or a menu keeps the flag, so what was typed before is still
    // validated on leaving.
    if (!EhTrocaDeControle(p_Evento->reason()))
        return;
    FModificadoAposEntrar = false;
    Dispara(FOnEnter, this);
}

void TTI_TextEdit::focusOutEvent(QFocusEvent* p_Evento) {
    QLineEdit::focusOutEvent(p_Evento);
    if (!EhTrocaDeControle(p_Evento->reason()) || !FModificadoAposEntrar)
        return;
    // Cleared before the handler runs, so a value validated once is not validated again until the
    // user edits it.
    FModificadoAposEntrar = false;
    QString valor = text();
    Dispara(FOnValidate, this, valor);
    // Writing back sets off textChanged but not textEdited, so the flag stays clear.
    if (valor != text())
        setText(valor);
}

void TTI_TextEdit::mouseReleaseEvent(QMouseEvent* p_Evento) {
    QLineEdit::mouseReleaseEvent(p_Evento);
    if (p_Evento->button() == Qt::LeftButton && rect().contains(p_Evento->position().toPoint()))
        Dispara(FOnClick, this);
}

// Runs on every move and resize of the edit, so box, colours and alignment a form gives the label
// directly may be overwritten by the next layout.
void TTI_TextEdit::posicionaLabel(TTI_Label& p_Label) {
    auto semContorno = [&p_Label](Qt::Alignment p_Alinhamento) {
        p_Label.SetTransparente(true);
        p_Label.SetComBorda(false);
        p_Label.setAlignment(p_Alinhamento | Qt::AlignVCenter);
    };
    switch (FPosicaoLabel) {
    case poslLeft:
        LayoutLabel::AEsquerda(p_Label, *this);
        p_Label.AplicaCaixa(FundoLabel, BordaLabel);
        p_Label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case poslLeftSemContornoAlEsq:
        LayoutLabel::AEsquerda(p_Label, *this);
        semContorno(Qt::AlignLeft);
        break;
    case poslLeftSemContornoAlDir:
        LayoutLabel::AEsquerda(p_Label, *this);
        semContorno(Qt::AlignRight);
        break;
    case poslTop:
        LayoutLabel::Acima(p_Label, *this);
        // Keeps the horizontal alignment the label already has; the mask removes the old vertical
        // part before the centring is added.
        semContorno(p_Label.alignment() & Qt::AlignHorizontal_Mask);
        break;
    }
}

void TTI_TextEdit::carregaLookUp(bool p_ConverteCaixa) {
    if (FArquivoLookUpItems.isEmpty())
        return;
    std::optional<QStringList> itens = LeItensLookUp(FArquivoLookUpItems);
    // No value from the read leaves the present list as it is.
    if (!itens)
        return;
    if (p_ConverteCaixa)
        for (QString& item : *itens)
            item = ConverteCaixa(item, FCharCase);
    FModeloLookUp->setStringList(*itens);
}

void TTI_TextEdit::lembra(const QString& p_Valor) {
    QStringList itens = FModeloLookUp->stringList();
    // Compared without case: with "Maria" in the list, "MARIA" is not added and the file is not
    // written.
    if (itens.contains(p_Valor, Qt::CaseInsensitive))
        return;
    itens << p_Valor;
    // The list is updated before the file, so the new entry can be completed even if writing
    // fails.
    FModeloLookUp->setStringList(itens);
    // The list is only a convenience: a file that cannot be written is no reason to stop.
    GravaItensLookUp(FArquivoLookUpItems, itens);
}

void TTI_TextEdit::retomaFoco() {
    // A hidden or disabled edit could not take the focus now, so none is asked for.
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}
