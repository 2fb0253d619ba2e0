#pragma once

#include <QLabel>
#include <QPointer>
#include <functional>

// The caption label that travels with a labelled control: an opaque box with a single border,
// or transparent text without one.
class TTI_Label : public QLabel {
    Q_OBJECT
public:
    explicit TTI_Label(QWidget* p_Parent = nullptr);

    QColor Cor() const { return FCor; }
    QColor CorBorda() const { return FCorBorda; }
    bool ComBorda() const { return FComBorda; }
    void SetComBorda(bool p_ComBorda);
    // Transparent: the parent's colour shows through and no box is painted.
    bool Transparente() const { return FTransparente; }
    void SetTransparente(bool p_Transparente);

    // The boxed look most controls give their label: colours, single border, opaque.
    void AplicaCaixa(QRgb p_Fundo, QRgb p_Borda);

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    QColor FCor;
    QColor FCorBorda;
    bool FComBorda = true;
    bool FTransparente = false;
};

// Keeps a control's label beside it: gives the label the control's parent, shows it exactly
// when the control is shown and lays it out after every move or resize of the control. The
// label belongs to the control; once destroyed elsewhere it is forgotten. A control holds it
// as its last member, so the layout never runs on a half-built or half-destroyed control.
class TTI_VinculoLabel : public QObject {
    Q_OBJECT
public:
    using Posicionador = std::function<void(TTI_Label&)>;

    TTI_VinculoLabel(QWidget& p_Controle, const QString& p_Legenda, Posicionador p_Posiciona);
    ~TTI_VinculoLabel() override;

    TTI_Label* Label() const { return FLabel; }
    // Lays the label out now (the move and resize events do it by themselves).
    void Posiciona();

protected:
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override;

private:
    void acompanhaPai();
    void acompanhaVisibilidade();

    QWidget& FControle;
    QPointer<TTI_Label> FLabel;
    Posicionador FPosiciona;
};

// Layouts shared by the controls.
namespace LayoutLabel {
// The label covers the control exactly (the check box's frame).
void ComoMoldura(TTI_Label& p_Label, const QWidget& p_Controle);
// Left of the control, its own width, the control's height, overlapping it by 2 pixels.
void AEsquerda(TTI_Label& p_Label, const QWidget& p_Controle);
// Above the control: its own width, the control's height, 4 pixels into the control's row.
void Acima(TTI_Label& p_Label, const QWidget& p_Controle);
} // namespace LayoutLabel
