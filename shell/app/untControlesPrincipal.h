#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPixmap>

// A one-colour picture of the resources (drawn white) in the colour asked for.
QPixmap ImagemTingida(const QString& p_Nome, const QSize& p_Tamanho, const QColor& p_Cor);

// A button of the main window's side menu: its picture on the left and its caption beside it,
// wrapped on two lines when long. The caption's leading blanks, which spaced the text from the
// picture, are not drawn: the button keeps its own gap.
class TBotaoMenu : public QAbstractButton {
    Q_OBJECT
public:
    TBotaoMenu(const QString& p_Nome, const QString& p_Legenda, const QString& p_Imagem,
               QWidget* p_Pai = nullptr);

    QSize sizeHint() const override;
    // Where a mark of p_Lado pixels sits on the picture's top-right corner, as a badge.
    QRect CantoImagem(int p_Lado) const;

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    QPixmap FImagem;
};

// A label that answers clicks, double-clicks and the mouse passing over it.
class TRotuloClicavel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Clique();
    void DuploClique();
    void Entrou();
    void Saiu();

protected:
    void mousePressEvent(QMouseEvent* p_Evento) override;
    void mouseReleaseEvent(QMouseEvent* p_Evento) override;
    void mouseDoubleClickEvent(QMouseEvent* p_Evento) override;
    void enterEvent(QEnterEvent* p_Evento) override;
    void leaveEvent(QEvent* p_Evento) override;
};

// A status bar panel: a text too long for it is shortened in the middle (a folder keeps its
// start and its end) and shown whole in its tip.
class TPainelStatus : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* p_Evento) override;
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    QString textoExibido() const;
};
