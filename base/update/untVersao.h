#pragma once

#include <QString>

// The file version of an executable: "major.minor.release", or with p_Tipo "BUILD" (case
// ignored) "major.minor.release.build". Windows modules give their version resource's fixed
// file version; this program's own Linux executable the version its build wrote into it.
// Anything else (missing file, no version) gives "0.0.0" or "0.0.0.0".
QString VersaoArquivo(const QString& p_Arquivo, const QString& p_Tipo = QString());

// Whether p_VersaoNova is newer than p_VersaoAtual, by the suite's rule: the text before the
// first "." followed by the next two numbers, each made two characters wide (padded with "0"
// or cut), is compared as text; only when those keys are equal the rest is compared as an
// integer. So 1.2 < 1.3 and 1.4.27 < 1.4.28, but 1.123.0 equals 1.124.0 (both read as 12) and
// 10.0.0 is older than 9.0.0.
// Raises std::invalid_argument when the keys are equal and a rest is not an integer.
bool ComparaVersao(const QString& p_VersaoAtual, const QString& p_VersaoNova);
