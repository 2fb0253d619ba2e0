#pragma once

#include "controls/untTI_Label.h"

#include <QCheckBox>

// A check box framed by its label, which sits behind it with the same bounds.
class TTI_CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TTI_CheckBox(QWidget* p_Parent = nullptr);

    TTI_Label* TI_Label() const { return FVinculo.Label(); }

private:
    TTI_VinculoLabel FVinculo;
};
