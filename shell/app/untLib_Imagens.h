#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QSvgRenderer>
#include <QWidget>

// A picture of the program's resources (":/mirax/" + p_Nome, an SVG) drawn at p_Tamanho
// logical pixels, sharp on high-density screens. A missing picture gives a null pixmap.
// Reach the pictures through here: it also links the resources into the program.
QPixmap ImagemRecurso(const QString& p_Nome, const QSize& p_Tamanho);

// A picture of the resources drawn straight onto its widget at p_Tamanho each time it paints:
// a large picture keeps no pixels of its own while the program waits hidden in the tray.
class TImagemSvg : public QWidget {
public:
    TImagemSvg(const QString& p_Nome, const QSize& p_Tamanho, QWidget* p_Pai = nullptr);

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    QSvgRenderer FDesenho;
};
