/*
 * Keeps the terminal's settings as text in one INI file, naming the file again on each read or
 * write. Booleans sit on top of the same two text functions: the writer stores one fixed form,
 * while the reader accepts several and falls back on the caller's default.
 */
#include "app/untIniDiduvu.h"

#include "app/untLib_Funcoes.h"
#include "platform/untIniFile.h"

QString ArquivoIniDiduvu() {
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

bool BooleanoDoTextoIni(const QString& p_Texto, bool p_Padrao) {
    const QString texto = p_Texto.trimmed();
    bool numero = false;
    const qlonglong valor = texto.toLongLong(&numero);
    // A number is tried before the words: " -1 " trims to -1 and gives true, "0" gives false.
    // Empty text is neither a number nor a word, so it falls through to p_Padrao.
    if (numero)
        return valor != 0;
    if (texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return p_Padrao;
}

bool LeBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Padrao) {
    return BooleanoDoTextoIni(LeIniDiduvu(p_Secao, p_Chave), p_Padrao);
}

void GravaBooleanoIniDiduvu(const QString& p_Secao, const QString& p_Chave, bool p_Valor) {
    GravaIniDiduvu(p_Secao, p_Chave, TextoBooleanoIni(p_Valor));
}
