#pragma once

#include "engines/maintenance/untIndexar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class TRadioGroup;
class TTI_CheckBox;
class TTI_ComboSelecao;
class TTI_HoraEdit;

// The tab "Indexar" of the update terminal: the index rebuild's stored schedule and
// "Indexar agora".
class TAbaIndexar : public QWidget {
    Q_OBJECT
public:
    // p_Bloqueados: the window's controls held off while "Indexar agora" runs, besides the
    // tab's own button.
    explicit TAbaIndexar(QList<QPointer<QWidget>> p_Bloqueados, QWidget* p_Pai = nullptr);

    // Start-up: the schedule of the program folder's settings file.
    void Inicia();
    void Carrega();
    // A weekly or monthly schedule without its hour on a shown tab (p_Visivel) is refused,
    // with its message; a tab without a choice takes "Nenhuma" first.
    bool Valida(bool p_Visivel);
    void Grava();
    // Also held off while "Indexar agora" runs.
    void BloqueiaTambem(QWidget* p_Controle);

    // Handlers.
    void rdgrpFrequenciaIndexarClick();
    void BtnIndexarAgoraClick();

private:
    TIndexar FIndexar;
    QList<QPointer<QWidget>> FBloqueados;
    TRadioGroup* FrdgrpFrequenciaIndexar;
    TTI_ComboSelecao* FDiaIndexar;
    TTI_HoraEdit* FHoraIndexar;
    TTI_CheckBox* FDesligarIndexar;
    QPushButton* FBtnIndexarAgora;
};
