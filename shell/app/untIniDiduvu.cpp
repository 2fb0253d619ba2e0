/*
 * Reads and writes this terminal's INI file, with a new TIniFile for each access, so no open
 * object is shared between callers.
 */
#include "shell/app/untIniDiduvu.h"

#include "base/app/untLib_Funcoes.h"
#include "base/platform/untIniFile.h"

QString ArquivoIniDiduvu() {
    // Joined without a separator: PastaAplicacao() has to end with one.
    return PastaAplicacao() + QStringLiteral("MIRAX_DIDUVU.INI");
}

void GravaIniDiduvu(const QString& p_Secao, const QString& p_Chave, const QString& p_Valor) {
    TIniFile(ArquivoIniDiduvu()).WriteString(p_Secao, p_Chave, p_Valor);
}

QString LeIniDiduvu(const QString& p_Secao, const QString& p_Chave) {
    return TIniFile(ArquivoIniDiduvu()).ReadString(p_Secao, p_Chave, QString());
}

QString TextoBooleanoIni(bool p_Valor) {
    return p_Valor ? QStringLiteral("-1") : QStringLiteral("0");
}

bool LeBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Padrao) {
    return TIniFile(ArquivoIniDiduvu()).ReadBool(p_Secao, p_Chave, p_Padrao);
}

// Goes through TextoBooleanoIni and GravaIniDiduvu, so a failed write raises here too.
void GravaBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Valor) {
    GravaIniDiduvu(p_Secao, p_Chave, TextoBooleanoIni(p_Valor));
}
