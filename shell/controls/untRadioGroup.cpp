/*
 * Lays radio items out row by row and uses each item's list index as its id in an exclusive button
 * group, so selection is read and set by number. A user's click goes from the group's idClicked to
 * Clique, a signal that setChecked does not raise.
 */
#include "shell/controls/untRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& p_Titulo, const QStringList& p_Itens, int p_Colunas,
                         QWidget* p_Pai)
    : QGroupBox(p_Titulo, p_Pai), FGrupo(new QButtonGroup(this)) {
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(10, 4, 10, 4);
    grade->setHorizontalSpacing(16);
    grade->setVerticalSpacing(2);
    for (int i = 0; i < p_Itens.size(); ++i) {
        auto* item = new QRadioButton(p_Itens.at(i), this);
        FGrupo->addButton(item, i);
        // p_Colunas divides, so it must be above zero. With 2 columns, item 3 lands in row 1,
        // column 1.
        grade->addWidget(item, i / p_Colunas, i % p_Colunas);
    }
    connect(FGrupo, &QButtonGroup::idClicked, this, &TRadioGroup::Clique);
}

int TRadioGroup::ItemIndex() const {
    return FGrupo->checkedId();
}

void TRadioGroup::SetItemIndex(int p_Indice) {
    if (QAbstractButton* item = FGrupo->button(p_Indice)) {
        item->setChecked(true);
        return;
    }
    // No item: every one is cleared, which an exclusive group allows only while it is off.
    FGrupo->setExclusive(false);
    for (QAbstractButton* b : FGrupo->buttons())
        b->setChecked(false);
    FGrupo->setExclusive(true);
}

QRadioButton* TRadioGroup::Item(int p_Indice) const {
    // Null when no item has this index.
    return qobject_cast<QRadioButton*>(FGrupo->button(p_Indice));
}
