#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The image lists of the Updates page, drawn rather than stored, by list name and picture
// number:
// - TMIRAXUpdate::kImagensConexao (24 x 24): 0 a step running, 1 a step done; also the
//   pictures of the log list's lines.
// - kInicioFim (84 x 48), the first and the last step of the header: 0 first step current,
//   1 first step done, 2 last step waiting, 3 last step current, 4 last step done.
// - kIntermediario (137 x 48), the two middle steps: 0 waiting, 1 running, 2 done.
namespace ImagensAtualizacao {
extern const QString kInicioFim;
extern const QString kIntermediario;

QSize Tamanho(const QString& p_Lista);
// A null pixmap for a list or a number it does not hold (-1 clears a picture).
QPixmap Imagem(const QString& p_Lista, int p_Indice);
} // namespace ImagensAtualizacao
