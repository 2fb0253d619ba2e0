#pragma once

#include "shell/controls/untTI_Eventos.h"
#include "shell/controls/untTI_Label.h"

#include <QComboBox>

// Lines of Values are a code, " | " and a description; only lines holding "|" count.
// The descriptions (after the first "|", at most 200 characters, trimmed) are the items...
QStringList ItensDosValores(const QStringList& p_Values);
// ...and the codes (before the first "|", trimmed) belong to them, one for one.
QStringList SiglasDosValores(const QStringList& p_Values);
// The first code equal to p_Sigla without regard to case, or -1.
int IndiceDaSigla(const QStringList& p_Siglas, const QString& p_Sigla);

// A fixed-list combo of descriptions that the program reads and sets by code.
class TTI_ComboSelecao : public QComboBox {
    Q_OBJECT
public:
    explicit TTI_ComboSelecao(QWidget* p_Parent = nullptr);

    TTI_Label* TI_Label() const { return FVinculo.Label(); }

    const QStringList& Values() const { return FValues; }
    void SetValues(const QStringList& p_Values);
    // Rebuilds the items from Values.
    void SetValuesCombo();
    // Selects the item of code p_Sigla, else item p_DefaultIndex (-1: no selection).
    void SetTexto(const QString& p_Sigla, int p_DefaultIndex);
    // The selected item's code; empty without a selection.
    QString GetSigla();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool p_ReadOnly);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int p_HelpContext) { FHelpContext = p_HelpContext; }

    // The kit's click handler: the help page in help mode.
    void AjudaOnClick(QObject* p_Sender);
    const TNotifyEvent& OnClick() const { return FOnClick; }

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* p_Evento) override;
    void mousePressEvent(QMouseEvent* p_Evento) override;
    void keyPressEvent(QKeyEvent* p_Evento) override;
    void wheelEvent(QWheelEvent* p_Evento) override;
    void enterEvent(QEnterEvent* p_Evento) override;
    void leaveEvent(QEvent* p_Evento) override;

private:
    void pintaBotao(QPainter& p_Pintor, const QRect& p_Botao) const;

    QStringList FValues;
    QStringList FSigla;
    bool FReadOnly = false;
    int FHelpContext = 0;
    TNotifyEvent FOnClick;
    TTI_VinculoLabel FVinculo;
};
