#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class TTI_CheckBox;

// The tab "Configurações Atualizações": the update terminal PARAMETRO_SISTEMA row 6 names, and
// the box that makes this terminal take the role over.
class TAbaAtualizacoes : public QWidget {
    Q_OBJECT
public:
    // p_Identidade: this terminal as the suite's database names it.
    explicit TAbaAtualizacoes(const QString& p_Identidade, QWidget* p_Pai = nullptr);

    // Shows the stored update terminal; true when it is this one, which cannot give the role
    // up here.
    bool Carrega();
    // "Definir este terminal como atualizador do sistema" is ticked.
    bool Marcado() const;
    // Ticked by the user now: the save makes this terminal the update terminal.
    bool TomaOPapel() const;

private:
    QString FIdentidade;
    QLineEdit* FEdtNomeServidorAtualizacoes;
    TTI_CheckBox* FChkBxFazerAtualizacoes;
};
