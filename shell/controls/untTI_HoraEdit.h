#pragma once

#include "shell/controls/untTI_Eventos.h"
#include "shell/controls/untTI_Label.h"

#include <QLineEdit>
#include <optional>

enum TFormatoHora { fhHoraMin, fhHrMinSeg };

// The mask of each format (digits optional, blanks kept in place) and its empty text.
QString MascaraHora(TFormatoHora p_Formato);
QString HoraVazia(TFormatoHora p_Formato);
// The time as it must be written back: each part as two digits; an empty time as it came.
// No value when the time is not valid.
std::optional<QString> HoraNormalizada(const QString& p_Texto, TFormatoHora p_Formato);

// A time edit (hours and minutes, or hours, minutes and seconds) that validates and
// normalises what was typed when the user leaves it.
class TTI_HoraEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTI_HoraEdit(QWidget* p_Parent = nullptr);

    TTI_Label* TI_Label() const { return FVinculo.Label(); }

    TFormatoHora FormatoHora() const { return FFormatoHora; }
    void SetFormatoHora(TFormatoHora p_Formato);
    // The text with the mask's blanks in place ("  :  " when empty), as the forms store it.
    QString Text() const { return displayText(); }
    void SetText(const QString& p_Texto) { setText(p_Texto); }

    // Normalises a valid time; clears an invalid one, saying "Hora inválida." when asked.
    bool HoraValida(bool p_MostraMensagem);
    // The kit's click and exit handlers, bound by the constructor.
    void ValidadorHoraOnClick(QObject* p_Sender);
    void ValidadorHoraExit(QObject* p_Sender);

    const TNotifyEvent& OnClick() const { return FOnClick; }
    const TNotifyEvent& OnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent p_Evento) { FOnExit = std::move(p_Evento); }

protected:
    void mouseReleaseEvent(QMouseEvent* p_Evento) override;
    void focusOutEvent(QFocusEvent* p_Evento) override;

private:
    TFormatoHora FFormatoHora = fhHoraMin;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnExit;
    TTI_VinculoLabel FVinculo;
};
