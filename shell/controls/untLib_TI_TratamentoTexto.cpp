/*
 * Filters typed text down to name characters and capitalises names and addresses. Capitaliza
 * lowers the whole text, raises the word initials, and then walks every position to correct
 * particles, state codes and Roman numerals, whose patterns expect the form the earlier step left.
 * Both passes replace characters one for one, so positions stay valid while the text changes;
 * blanks are reduced only afterwards. The letter filters share one test, caracterePermitido, so
 * checking and stripping agree.
 */
#include "shell/controls/untLib_TI_TratamentoTexto.h"

#include "base/app/untLib_Mensagem.h"

#include <initializer_list>

const QString Letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÀÂÃÄÉÈÊËÍÌÏÓÒÕÔÖÚÙÜÑÇ-");

// Compared with text already put in plain capitals, so each entry must be in capitals, and two
// letters long to fit the three-character stretch tested with its separator.
const QStringList SiglasUF = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
    QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
    QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
    QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};

// The blanks are part of the match and keep letters inside a word untouched. The longest entries,
// " VIII " and " XIII ", have six characters, the window ajustaParticulas cuts; a longer numeral
// needs a wider window there.
const QStringList NumerosRomanos = {
    QStringLiteral(" I "),    QStringLiteral(" II "),   QStringLiteral(" III "),
    QStringLiteral(" IV "),   QStringLiteral(" V "),    QStringLiteral(" VI "),
    QStringLiteral(" VII "),  QStringLiteral(" VIII "), QStringLiteral(" IX "),
    QStringLiteral(" X "),    QStringLiteral(" XI "),   QStringLiteral(" XII "),
    QStringLiteral(" XIII "), QStringLiteral(" XIV "),  QStringLiteral(" XV ")};

namespace {
template <typename Conversao> QString convertePorCaractere(QString texto, Conversao converte) {
    // Works on the by-value copy and keeps the length, which aplicaNoTrecho relies on.
    for (QChar& c : texto)
        c = converte(c);
    return texto;
}

bool caracterePermitido(QChar c) {
    return c == u' ' || c == u'\'' || EhLetra(QString(c));
}

QString semBrancosAFinal(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == u' ')
        --fim;
    return texto.left(fim);
}

// Replaces the stretch of p_Tamanho characters at p_Posicao by f(stretch), same length.
template <typename Regra>
void aplicaNoTrecho(QString& texto, qsizetype p_Posicao, qsizetype p_Tamanho, Regra regra) {
    // Near the end mid gives fewer characters than asked, so the replacement uses the real size of
    // the stretch. The rule must return that same length, or the caller's position would shift.
    const QString trecho = texto.mid(p_Posicao, p_Tamanho);
    texto.replace(p_Posicao, trecho.size(), regra(trecho));
}

bool trechoEmUmDe(const QString& texto, qsizetype p_Posicao,
                  std::initializer_list<QStringView> p_Opcoes) {
    // Close to the end of the text the piece is shorter than the option and so never equals it.
    for (QStringView opcao : p_Opcoes)
        if (QStringView(texto).mid(p_Posicao, opcao.size()) == opcao)
            return true;
    return false;
}

// The first pass: the first non-blank character after blanks takes a capital.
void capitalizaPalavras(QString& texto) {
    // Starts false, so the first character of the text is left to Capitaliza.
    bool aposBranco = false;
    for (QChar& c : texto) {
        if (c == u' ') {
            aposBranco = true;
        } else if (aposBranco) {
            // Cleared by the first non-blank of whatever kind: in "rua 3a" the digit uses it up
            // and the "a" stays small.
            aposBranco = false;
            c = c.toUpper();
        }
    }
}

bool ehSiglaAposSeparador(const QString& trecho) {
    return trecho.size() == 3 && (trecho.front() == u'-' || trecho.front() == u'/') &&
           SiglasUF.contains(trecho.mid(1));
}

// The window at a position against the numerals, in order; the first that matches decides.
QString numeroRomanoNaJanela(const QString& janela) {
    // Searching is done in capitals, but only the numeral's own stretch is written back, so
    // neighbouring letters in the window keep their case.
    const QString maiuscula = MaiusculaSimples(janela);
    for (const QString& numero : NumerosRomanos) {
        const qsizetype onde = maiuscula.indexOf(numero);
        if (onde >= 0)
            return QString(janela).replace(onde, numero.size(), numero);
        // Catches a numeral that ends the text and so has no blank after it: for "Pio Xii" the
        // window at the blank is " Xii", which equals " XII " without its last blank, and the
        // result is "Pio XII".
        if (MaiusculaSimples(semBrancosAFinal(janela)) == semBrancosAFinal(numero))
            return maiuscula;
    }
    return janela;
}

// The second pass: particles, state codes, "BR" and Roman numerals at each position.
void ajustaParticulas(QString& texto) {
    // The patterns are written with a capital initial because capitalizaPalavras has already run.
    // The blanks around a particle make it a whole word: " Da " matches, " Dalva " does not. Each
    // rule sees what the ones above it wrote at the same position.
    for (qsizetype p = 0; p < texto.size(); ++p) {
        // Raises the letter after an apostrophe, which the first pass skips as no blank precedes
        // it: "D'oeste" becomes "D'Oeste".
        if (trechoEmUmDe(texto, p, {u"'a", u"'o"}))
            aplicaNoTrecho(texto, p, 2, MaiusculaSimples);
        if (trechoEmUmDe(texto, p, {u" E "}))
            aplicaNoTrecho(texto, p, 3, MinusculaSimples);
        // The stretch is raised only for the comparison; the text itself changes when the code is
        // known, as "/sp" to "/SP".
        if (ehSiglaAposSeparador(MaiusculaSimples(texto.mid(p, 3))))
            aplicaNoTrecho(texto, p, 3, MaiusculaSimples);
        if (trechoEmUmDe(texto, p, {u" De ", u" Da ", u" Do "}))
            aplicaNoTrecho(texto, p, 4, MinusculaSimples);
        if (trechoEmUmDe(texto, p, {u" Br "}))
            aplicaNoTrecho(texto, p, 4, MaiusculaSimples);
        if (trechoEmUmDe(texto, p, {u" Das ", u" Dos "}))
            aplicaNoTrecho(texto, p, 5, MinusculaSimples);
        aplicaNoTrecho(texto, p, 6, numeroRomanoNaJanela);
    }
}
} // namespace

QString MaiusculaSimples(const QString& p_Texto) {
    return convertePorCaractere(p_Texto, [](QChar c) {
        return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
    });
}

QString MinusculaSimples(const QString& p_Texto) {
    return convertePorCaractere(p_Texto, [](QChar c) {
        return c >= u'A' && c <= u'Z' ? QChar(c.unicode() - u'A' + u'a') : c;
    });
}

QString MaiusculaCompleta(const QString& p_Texto) {
    return convertePorCaractere(p_Texto, [](QChar c) { return c.toUpper(); });
}

QString MinusculaCompleta(const QString& p_Texto) {
    return convertePorCaractere(p_Texto, [](QChar c) { return c.toLower(); });
}

bool EhLetra(const QString& p_Caractere) {
    // Letras holds capitals only, so a small letter is raised before the search. An empty text or
    // more than one character is no letter.
    return p_Caractere.size() == 1 && Letras.contains(p_Caractere.front().toUpper());
}

bool CaracteresPermitidos(const QString& p_Texto, bool p_MostraMensagem,
                          const QString& p_NomeCampo) {
    // An empty text passes. Digits and full stops are refused, so "Ana 2" fails at the "2".
    for (QChar c : p_Texto) {
        if (caracterePermitido(c))
            continue;
        if (p_MostraMensagem)
            MensagemSimples(QStringLiteral("O ") + p_NomeCampo +
                            QStringLiteral(" contém caracteres não permitidos:") +
                            QStringLiteral("\r\n") + p_Texto);
        return false;
    }
    return true;
}

QString SomenteLetrasPermitidas(const QString& p_Texto) {
    QString letras;
    for (QChar c : p_Texto)
        if (caracterePermitido(c))
            letras += c;
    return letras;
}

// Example: "AV. BR 101 DE SÃO JOSÉ/SP" is lowered, its initials raised to "Av. Br 101 De São
// José/sp", and the second pass gives "Av. BR 101 de São José/SP".
QString Capitaliza(const QString& p_Texto) {
    if (p_Texto.isEmpty())
        return p_Texto;
    QString texto = MinusculaCompleta(p_Texto);
    texto.replace(0, 1, MaiusculaSimples(texto.left(1)));
    capitalizaPalavras(texto);
    ajustaParticulas(texto);
    // One pass over pairs of blanks: two become one, four become two.
    texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    texto.replace(QStringLiteral(" Br "), QStringLiteral(" BR "));
    // "Br" at the very start has no blank before it, so the " Br " patterns miss it: "br 101"
    // becomes "BR 101" here.
    if (texto.startsWith(QStringLiteral("Br ")))
        texto.replace(0, 3, QStringLiteral("BR "));
    return texto;
}
