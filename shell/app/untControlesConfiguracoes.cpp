/*
 * Makes the labels, boxes and edits that the settings tabs lay out by hand, each given its parent,
 * which then owns it. The object names and the "class" property set here let style sheets and
 * lookups find them. Two helpers serve the finished controls: one switches a group on or off, one
 * reads a time field.
 */
#include "shell/app/untControlesConfiguracoes.h"

#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_Estilo.h"
#include "shell/controls/untTI_HoraEdit.h"

#include <QLineEdit>

namespace ControlesConfiguracoes {
void Rotula(TTI_Label* p_Label, const QString& p_Legenda, int p_Largura) {
    p_Label->setText(p_Legenda);
    p_Label->resize(p_Largura, p_Label->height());
}

TTI_CheckBox* Caixa(const QString& p_Nome, const QString& p_Legenda, const QRect& p_Area,
                    QWidget* p_Pai) {
    auto* c = new TTI_CheckBox(p_Pai);
    c->setObjectName(p_Nome);
    c->setText(p_Legenda);
    c->setGeometry(p_Area);
    return c;
}

TTI_Label* LegendaAEsquerda(const QString& p_Texto, const QRect& p_Controle, int p_Largura,
                            QWidget* p_Pai) {
    auto* l = new TTI_Label(p_Pai);
    l->setText(p_Texto);
    l->AplicaCaixa(EstiloTI::FundoLabel, EstiloTI::BordaLabel);
    // For a control at left 82 and a width of 76, the caption starts at 82 - 76 + 2 = 8 and covers
    // pixels 8 to 83, two of them shared with the control.
    l->setGeometry(p_Controle.left() - p_Largura + 2, p_Controle.top(), p_Largura,
                   p_Controle.height());
    // Below its siblings, so that the control is drawn over the shared pixels.
    l->lower();
    return l;
}

QLineEdit* Texto(const QString& p_Nome, const QRect& p_Area, bool p_SomenteLeitura,
                 QWidget* p_Pai) {
    auto* e = new QLineEdit(p_Pai);
    e->setObjectName(p_Nome);
    e->setProperty("class", QStringLiteral("Texto"));
    e->setGeometry(p_Area);
    e->setReadOnly(p_SomenteLeitura);
    return e;
}

TDirEdit* Pasta(const QString& p_Nome, const QRect& p_Area, QWidget* p_Pai) {
    auto* d = new TDirEdit(p_Pai);
    d->setObjectName(p_Nome);
    d->Edit()->setProperty("class", QStringLiteral("Texto"));
    d->setGeometry(p_Area);
    return d;
}

void Habilita(const QList<QPointer<QWidget>>& p_Controles, bool p_Habilita) {
    // A control deleted meanwhile leaves a null pointer and is skipped.
    for (const QPointer<QWidget>& c : p_Controles)
        if (c)
            c->setEnabled(p_Habilita);
}

QString Horario(const TTI_HoraEdit* p_Edit) {
    const QString t = p_Edit->Text();
    // The blanked copy only serves the test: a mask with nothing but colons and blanks gives an
    // empty string, while a partly filled one comes back exactly as typed.
    return QString(t).replace(u':', u' ').trimmed().isEmpty() ? QString() : t;
}
} // namespace ControlesConfiguracoes
