#pragma once

#include "shell/controls/untTI_Eventos.h"
#include "shell/controls/untTI_Label.h"

#include <QLineEdit>
#include <optional>

class QStringListModel;

enum TSomenteLetras { slSim, slNão };
enum TCapitular { capSim, capNão };
enum TAutoCompletar { acSim, acNão };
enum TPosicaoLabel { poslLeft, poslTop, poslLeftSemContornoAlEsq, poslLeftSemContornoAlDir };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The text in the edit's case setting (full rule).
QString ConverteCaixa(const QString& p_Texto, TEditCharCase p_CharCase);
// The fill patterns: "*" becomes p_MaxLength asterisks, "." becomes ".-" repeated up to
// p_MaxLength characters. No value for any other text.
std::optional<QString> TextoPreenchimento(const QString& p_Texto, int p_MaxLength);
// Ctrl alone with C or V.
bool EhCtrlCV(int p_Key, Qt::KeyboardModifiers p_Shift);
// Whether a released key may capitalise the text: not with Shift, Ctrl or Alt alone, nor for
// Tab, Enter, Page Up, End, Left and Right.
bool TeclaCapitula(int p_Key, Qt::KeyboardModifiers p_Shift);

// A text edit with optional letters-only input, word capitalisation, fill patterns and a
// list of earlier entries kept in a file.
class TTI_TextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTI_TextEdit(QWidget* p_Parent = nullptr);

    TTI_Label* TI_Label() const { return FVinculo.Label(); }

    TSomenteLetras SomenteLetras() const { return FSomenteLetras; }
    void SetSomenteLetras(TSomenteLetras p_Valor);
    TCapitular Capitular() const { return FCapitular; }
    void SetCapitular(TCapitular p_Valor) { FCapitular = p_Valor; }
    TAutoCompletar AutoCompletar() const { return FAutoCompletar; }
    void SetAutoCompletar(TAutoCompletar p_Valor);
    // Takes effect at the next move or resize.
    TPosicaoLabel PosicaoLabel() const { return FPosicaoLabel; }
    void SetPosicaoLabel(TPosicaoLabel p_Valor) { FPosicaoLabel = p_Valor; }
    const QString& ArquivoLookUpItems() const { return FArquivoLookUpItems; }
    void SetArquivoLookUpItems(const QString& p_Arquivo);
    // The remembered entries the edit completes typed text from.
    QStringList LookUpItems() const;

    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase p_CharCase);
    // 0 is no limit.
    int MaxLength() const;
    void SetMaxLength(int p_MaxLength);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int p_HelpContext) { FHelpContext = p_HelpContext; }

    // The kit's handlers. The letters-only pair is bound while SomenteLetras is slSim and the
    // fill-pattern one while AutoCompletar is acSim; the others always.
    void SomenteLetrasKeyDown(QObject* p_Sender, int& p_Key, Qt::KeyboardModifiers p_Shift);
    void SomenteLetrasKeyPress(QObject* p_Sender, QString& p_Key);
    void CapitularKeyUp(QObject* p_Sender, int& p_Key, Qt::KeyboardModifiers p_Shift);
    void ValidaTexto(QObject* p_Sender, QString& p_DisplayValue);
    void AutoCompletarChange(QObject* p_Sender);
    void CarregaLookUpItemsEnter(QObject* p_Sender);
    void TextEditClick(QObject* p_Sender);

    const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
    const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(TKeyPressEvent p_Evento) { FOnKeyPress = std::move(p_Evento); }
    const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
    const TValidateEvent& OnValidate() const { return FOnValidate; }
    void SetOnValidate(TValidateEvent p_Evento) { FOnValidate = std::move(p_Evento); }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    const TNotifyEvent& OnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent p_Evento) { FOnEnter = std::move(p_Evento); }
    const TNotifyEvent& OnClick() const { return FOnClick; }

protected:
    void keyPressEvent(QKeyEvent* p_Evento) override;
    void keyReleaseEvent(QKeyEvent* p_Evento) override;
    void focusInEvent(QFocusEvent* p_Evento) override;
    void focusOutEvent(QFocusEvent* p_Evento) override;
    void mouseReleaseEvent(QMouseEvent* p_Evento) override;

private:
    void posicionaLabel(TTI_Label& p_Label);
    void carregaLookUp(bool p_ConverteCaixa);
    void lembra(const QString& p_Valor);
    void retomaFoco();

    TSomenteLetras FSomenteLetras = slNão;
    TCapitular FCapitular = capNão;
    TAutoCompletar FAutoCompletar = acNão;
    TPosicaoLabel FPosicaoLabel = poslLeft;
    QString FArquivoLookUpItems;
    bool FPressionouCtrl_C_V = false;
    QString FInput;
    bool FResult = false;
    TEditCharCase FCharCase = ecNormal;
    int FHelpContext = 0;
    // The user changed the text since the edit got the focus.
    bool FModificadoAposEntrar = false;
    // Caps Lock as the last released key found it.
    bool FCapsLockLigado = false;
    QStringListModel* FModeloLookUp;

    TKeyEvent FOnKeyDown;
    TKeyPressEvent FOnKeyPress;
    TKeyEvent FOnKeyUp;
    TValidateEvent FOnValidate;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnClick;
    TTI_VinculoLabel FVinculo;
};
