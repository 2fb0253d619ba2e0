/*
 * Creates one of three kinds of non-regular entry at a path and answers whether that worked.
 */
#include "tests/support/untArquivoEspecial.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

bool CriaArquivoEspecial(ArquivoEspecial p_Tipo, const QString& p_Caminho) {
    switch (p_Tipo) {
    case ArquivoEspecial::Pasta:
        return QDir().mkdir(p_Caminho);
    case ArquivoEspecial::Fifo:
        return ::mkfifo(QFile::encodeName(p_Caminho).constData(), 0600) == 0;
    case ArquivoEspecial::LinkQuebrado:
        // The target is p_Caminho plus ".nao-existe", a name nothing here creates.
        return QFile::link(p_Caminho + QStringLiteral(".nao-existe"), p_Caminho);
    }
    return false;
}
