#pragma once

#include "base/platform/untIniFile.h"

#include <QString>

// "MIRAX_DIDUVU.INI" of the program folder: this terminal's own settings.
QString ArquivoIniDiduvu();

// Writes one key; raises std::runtime_error when the file cannot be written. A missing file
// is created by the first write.
void GravaIniDiduvu(const QString& p_Secao, const QString& p_Chave, const QString& p_Valor);
// One key, empty when it is missing.
QString LeIniDiduvu(const QString& p_Secao, const QString& p_Chave);

// Booleans as the file keeps them: "-1" for true, "0" for false.
QString TextoBooleanoIni(bool p_Valor);
// Read by BooleanoDoTextoIni.
bool LeBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Padrao);
void GravaBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Valor);
