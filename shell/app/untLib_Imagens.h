#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// A picture of the program's resources (":/mirax/" + p_Nome, an SVG) drawn at p_Tamanho
// logical pixels, sharp on high-density screens. A missing picture gives a null pixmap.
// Reach the pictures through here: it also links the resources into the program.
QPixmap ImagemRecurso(const QString& p_Nome, const QSize& p_Tamanho);
