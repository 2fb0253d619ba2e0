#pragma once

#include <QString>
#include <QStringList>

// Text rules of the input kit: letters-only input and the capitalisation of Brazilian names,
// addresses and place names. Plain functions, no state.

// The letters accepted in names: A to Z, the accented capitals and the hyphen. A blank and the
// apostrophe are accepted besides these.
extern const QString Letras;
// The state codes raised after "-" or "/".
extern const QStringList SiglasUF;
// The Roman numerals raised inside a text, each with a blank on both sides, tested in order.
extern const QStringList NumerosRomanos;

// Two case rules: the plain one changes only a-z and A-Z; the full one changes accented letters
// too, one character for one character.
QString MaiusculaSimples(const QString& p_Texto);
QString MinusculaSimples(const QString& p_Texto);
QString MaiusculaCompleta(const QString& p_Texto);
QString MinusculaCompleta(const QString& p_Texto);

// One character whose full-rule capital is in Letras.
bool EhLetra(const QString& p_Caractere);
// Every character is a letter, a blank or an apostrophe. At the first other one, when
// p_MostraMensagem is set, shows the simple message naming the field and the whole text.
bool CaracteresPermitidos(const QString& p_Texto, bool p_MostraMensagem,
                          const QString& p_NomeCampo);
// The text without the characters CaracteresPermitidos refuses.
QString SomenteLetrasPermitidas(const QString& p_Texto);
// Words capitalised except the particles e, de, da, do, das and dos; state codes after "-" or
// "/", Roman numerals and "BR" in capitals; double blanks reduced.
QString Capitaliza(const QString& p_Texto);
