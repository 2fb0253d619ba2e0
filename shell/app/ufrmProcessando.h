#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;

// The small stay-on-top window shown during long work; its caller moves the progress bar.
class TfrmProcessando : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProcessando(QWidget* p_Dono = nullptr);

    QLabel* LblMensagem() const { return FLblMensagem; }
    QProgressBar* GgProgressao() const { return FGgProgressao; }
    // The bar counts from 0 to p_Maximo and shows the percentage instead of "Aguarde...".
    void MostraPercentual(int p_Maximo);

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void changeEvent(QEvent* p_Evento) override;

private:
    QLabel* FLblMensagem = nullptr;
    QProgressBar* FGgProgressao = nullptr;
    QMenu* FPpMnProcessando = nullptr;
};

// Shows the progress window with p_Texto, not modal; the caller closes and deletes it when its
// work ends (p_Dono deletes it otherwise). Nothing is shown and nullptr answered on any error.
TfrmProcessando* MostraProcessando(QWidget* p_Dono, const QString& p_Texto, bool p_MostraPercentual,
                                   int p_Maximo);
