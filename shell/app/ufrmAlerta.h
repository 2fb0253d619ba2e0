#pragma once

#include "base/app/untLib_Mensagem.h"

#include <QList>
#include <QRect>
#include <QWidget>

class QLabel;
class QTimer;

// Whether an alert with this text opens the main window when its message is clicked.
bool AlertaClicavel(const QString& p_Texto);

// Where a new alert of p_Tamanho goes: the bottom-right corner of p_Area, moved up above the
// alerts already shown (p_Ocupadas) so that none covers another; back to the corner when the
// column is full.
QRect PosicaoAlerta(const QRect& p_Area, const QSize& p_Tamanho, const QList<QRect>& p_Ocupadas);

// The fading desktop alert: it never takes the focus, deletes itself when it has faded out,
// and the user may close it at once.
class TFrmAlerta : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPassos = 10;
    static constexpr int kPassoEntrada = 25;
    static constexpr int kPassoSaida = 50;

    TFrmAlerta(const QString& p_Texto, int p_TempoExibicao);

    // Places the alert and starts its fading in.
    void Exibe();

protected:
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override;

private:
    enum class Fase { Entrando, Exibindo, Saindo };

    void Passo();

    int FTempoExibicao;
    Fase FFase = Fase::Entrando;
    int FOpacidade = 0; // in steps of 1/kPassos
    QTimer* FTmrEsmaecimento = nullptr;
    QLabel* FLblTexto = nullptr;
};

// Shows the alert of a message; it deletes itself when it has faded out.
void ExibeAlerta(const MensagemExibida& p_Mensagem);
