#pragma once

#include <QString>

// What a test puts where a program expects a regular file.
enum class ArquivoEspecial { Pasta, Fifo, LinkQuebrado };

// False when it could not be made.
bool CriaArquivoEspecial(ArquivoEspecial p_Tipo, const QString& p_Caminho);
