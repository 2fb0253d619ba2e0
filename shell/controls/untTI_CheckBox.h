#pragma once

#include "shell/controls/untTI_Label.h"

#include <QCheckBox>

// A check box framed by its label, which sits behind it with the same bounds. Drawn flat:
// transparent inside a thick border, pale yellow with a thin orange border while focused.
class TTI_CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TTI_CheckBox(QWidget* p_Parent = nullptr);

    TTI_Label* TI_Label() const { return FVinculo.Label(); }

protected:
    void paintEvent(QPaintEvent* p_Evento) override;
    // The whole control answers the mouse, caption and frame included.
    bool hitButton(const QPoint& p_Posicao) const override;

private:
    void pintaCaixa(QPainter& p_Pintor, const QRect& p_Caixa) const;

    TTI_VinculoLabel FVinculo;
};
