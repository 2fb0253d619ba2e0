/*
 * Builds a transparent check box whose linked label is laid out as its frame and painted behind
 * it. Border and left padding add up to 4 pixels in both states, 2 + 2 normally and 1 + 3 with
 * focus.
 */
#include "controls/untTI_CheckBox.h"

#include "controls/untTI_Estilo.h"

using namespace EstiloTI;

TTI_CheckBox::TTI_CheckBox(QWidget* p_Parent)
    : QCheckBox(QStringLiteral("CheckBox"), p_Parent),
      FVinculo(*this, QString(), [this](TTI_Label& p_Label) {
          LayoutLabel::ComoMoldura(p_Label, *this);
          p_Label.AplicaCaixa(FundoLabel, BordaLabel);
      }) {
    resize(98, 19);
    setFont(Verdana(false));
    // The focused border is one pixel thinner; the padding keeps the box and caption still.
    setStyleSheet(QStringLiteral("TTI_CheckBox { background: transparent; color: %1;"
                                 " border: 2px solid %2; padding-left: 2px; }"
                                 "TTI_CheckBox:focus { background: %3; border: 1px solid %4;"
                                 " padding-left: 3px; }")
                      .arg(Css(TextoAzul), Css(BordaCheckBox), Css(FundoFoco), Css(BordaFoco)));
}
