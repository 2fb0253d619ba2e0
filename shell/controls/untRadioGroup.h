#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A framed group of radio items, read and set by the index of the selected one. Only the user's
// choice reports Clique; the program sets the index silently and runs its handler itself.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& p_Titulo, const QStringList& p_Itens, int p_Colunas,
                QWidget* p_Pai = nullptr);

    // -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int p_Indice);
    QRadioButton* Item(int p_Indice) const;

signals:
    void Clique();

private:
    QButtonGroup* FGrupo;
};
