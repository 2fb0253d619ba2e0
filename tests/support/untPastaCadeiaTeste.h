#pragma once

#include "tests/support/untArquivoTeste.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The files of an incremental chain as the tests make and read them: the chain of the "MIRAX"
// base name on one fixed day.
namespace CadeiaTeste {
inline const QDate kDia(2026, 12, 21);

// "hh:mm:ss", or "hh:mm:ss.zzz".
QDateTime em(const QString& p_Hora, const QDate& p_Dia = kDia);
// The file of p_Nivel on p_Dia.
QString nome(int p_Nivel, const QDate& p_Dia = kDia);
QStringList arquivosEm(const QString& p_Pasta);
QStringList pastasEm(const QString& p_Pasta);
// Every file below p_Pasta as "path=contents", sorted: what a folder holds, to compare whole.
QStringList conteudoDaPasta(const QString& p_Pasta);
} // namespace CadeiaTeste
