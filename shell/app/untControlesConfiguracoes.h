#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;
class TDirEdit;
class TTI_CheckBox;
class TTI_HoraEdit;
class TTI_Label;

// The controls of the settings tabs, made in their look and placed at fixed positions.
namespace ControlesConfiguracoes {
void Rotula(TTI_Label* p_Label, const QString& p_Legenda, int p_Largura);
TTI_CheckBox* Caixa(const QString& p_Nome, const QString& p_Legenda, const QRect& p_Area,
                    QWidget* p_Pai);
// A caption in the boxed look of the labelled controls, for a control without a label of its
// own: it ends 2 pixels inside the control at p_Controle.
TTI_Label* LegendaAEsquerda(const QString& p_Texto, const QRect& p_Controle, int p_Largura,
                            QWidget* p_Pai);
QLineEdit* Texto(const QString& p_Nome, const QRect& p_Area, bool p_SomenteLeitura, QWidget* p_Pai);
TDirEdit* Pasta(const QString& p_Nome, const QRect& p_Area, QWidget* p_Pai);
void Habilita(const QList<QPointer<QWidget>>& p_Controles, bool p_Habilita);
// A time field's text as the engines keep it: empty for the empty mask.
QString Horario(const TTI_HoraEdit* p_Edit);
} // namespace ControlesConfiguracoes
