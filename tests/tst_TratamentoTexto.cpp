/*
 * Checks the text functions for names and addresses against fixed tables: word capitalization,
 * simple and full case changes, the letter test, and the check and filter for permitted
 * characters. A slot ending in _data fills the table that Qt Test feeds, one row at a time, to the
 * slot of the same name; slots without one run once. Where messages matter, a GravadorMensagens is
 * made before the call and asked afterwards what was shown. No state passes between slots, so each
 * can run alone.
 */
#include "shell/controls/untLib_TI_TratamentoTexto.h"
#include "tests/support/untGravadorMensagens.h"

#include <QTest>

class TstTratamentoTexto : public QObject {
    Q_OBJECT

private slots:
    void capitaliza_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        // The literals are UTF-8 bytes, so both texts go through fromUtf8; a plain byte-by-byte
        // reading would break every accented letter. The columns must exist before the first row
        // is added.
        auto caso = [](const char* nome, const char* digitado, const char* esperado) {
            QTest::newRow(nome) << QString::fromUtf8(digitado) << QString::fromUtf8(esperado);
        };
        caso("vazio", "", "");
        caso("nome em maiúsculas", "JOÃO DA SILVA E SOUZA", "João da Silva e Souza");
        caso("das e dos", "maria das dores dos santos", "Maria das Dores dos Santos");
        caso("do", "ana do carmo", "Ana do Carmo");
        // A particle is lowered only between two words. At either end of the text it is
        // capitalized like a name, as this row and the next two show.
        caso("partícula no início", "de souza", "De Souza");
        caso("partícula no fim", "joão de", "João De");
        caso("e no fim", "souza e", "Souza E");
        caso("numeral dentro e UF após hífen", "rua xv de novembro, porto alegre-rs",
             "Rua XV de Novembro, Porto Alegre-RS");
        caso("UF após barra", "porto alegre/rs", "Porto Alegre/RS");
        caso("UF no meio", "são paulo-sp brasil", "São Paulo-SP Brasil");
        // The rule goes by spelling, not by meaning: "se" after the hyphen matches the code SE and
        // is raised, while "chuva" in the next row matches no code and stays.
        caso("pronome que soletra UF", "vende-se", "Vende-SE");
        caso("hífen sem UF", "guarda-chuva", "Guarda-chuva");
        caso("numeral que termina o texto", "pedro ii", "Pedro II");
        caso("numeral I no fim", "pedro i", "Pedro I");
        caso("numeral seguido de palavra", "luís xiv rei", "Luís XIV Rei");
        caso("numeral antes de e", "pedro i e maria", "Pedro I e Maria");
        // "vi" opens the word but is not a whole word, so it is not taken for the numeral VI.
        caso("palavra que começa como numeral", "rua vitória", "Rua Vitória");
        caso("apóstrofo com a simples", "d'avila", "D'Avila");
        caso("apóstrofo com o simples", "d'oeste", "D'Oeste");
        // The next rows fix where an accented letter is raised: not after an apostrophe and not as
        // the first letter of the text, but after a blank, as in "José Ávila".
        caso("apóstrofo com á", "d'ávila", "D'ávila");
        caso("primeira letra acentuada", "ângela maria", "ângela Maria");
        caso("acentuada após branco", "josé ávila", "José Ávila");
        caso("br no início", "br 163", "BR 163");
        caso("br no meio", "rodovia br 101", "Rodovia BR 101");
        // Pairs of blanks are reduced once, without repeating: two become one, but three are a
        // pair plus one and end as two.
        caso("brancos duplos", "joão  silva", "João Silva");
        caso("três brancos viram dois", "ana   lima", "Ana  Lima");
        caso("após ponto não muda", "j.silva", "J.silva");
    }

    void capitaliza() {
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QCOMPARE(Capitaliza(digitado), esperado);
    }

    void regrasDeCaixa_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("maiusculaSimples");
        QTest::addColumn<QString>("minusculaSimples");
        QTest::addColumn<QString>("maiusculaCompleta");
        QTest::addColumn<QString>("minusculaCompleta");
        // The simple functions change only unaccented letters, so "ç" and "ã" stay small in
        // "AçãO"; the complete ones change accented letters too.
        QTest::newRow("acentos") << QStringLiteral("Ação É") << QStringLiteral("AçãO É")
                                 << QStringLiteral("ação É") << QStringLiteral("AÇÃO É")
                                 << QStringLiteral("ação é");
        // One character for one: the German sharp s keeps the length.
        QTest::newRow("ß") << QStringLiteral("ß") << QStringLiteral("ß") << QStringLiteral("ß")
                           << QStringLiteral("ß") << QStringLiteral("ß");
    }

    void regrasDeCaixa() {
        QFETCH(QString, texto);
        // QTEST fetches the expected value from the named column itself, so only the input needs
        // QFETCH.
        QTEST(MaiusculaSimples(texto), "maiusculaSimples");
        QTEST(MinusculaSimples(texto), "minusculaSimples");
        QTEST(MaiusculaCompleta(texto), "maiusculaCompleta");
        QTEST(MinusculaCompleta(texto), "minusculaCompleta");
    }

    void ehLetra_data() {
        QTest::addColumn<QString>("caractere");
        QTest::addColumn<bool>("letra");
        QTest::newRow("minúscula") << "a" << true;
        QTest::newRow("maiúscula acentuada") << QStringLiteral("Á") << true;
        QTest::newRow("minúscula acentuada") << QStringLiteral("õ") << true;
        QTest::newRow("cedilha") << QStringLiteral("ç") << true;
        QTest::newRow("ñ") << QStringLiteral("ñ") << true;
        // The hyphen counts as a letter here, unlike the apostrophe below. Empty text and text of
        // two characters are never letters.
        QTest::newRow("hífen") << "-" << true;
        QTest::newRow("fora do conjunto") << QStringLiteral("ý") << false;
        QTest::newRow("dígito") << "1" << false;
        QTest::newRow("branco") << " " << false;
        QTest::newRow("apóstrofo") << "'" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("dois caracteres") << "AB" << false;
    }

    void ehLetra() {
        QFETCH(QString, caractere);
        QTEST(EhLetra(caractere), "letra");
    }

    void conjuntos() {
        QCOMPARE(Letras.size(), 49);
        QCOMPARE(SiglasUF.size(), 27);
        QCOMPARE(NumerosRomanos.size(), 15);
        // Each numeral checked here carries a blank on both sides, so that a search finds it only
        // as a whole word.
        QCOMPARE(NumerosRomanos.first(), QStringLiteral(" I "));
        QCOMPARE(NumerosRomanos.last(), QStringLiteral(" XV "));
    }

    void caracteresPermitidos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("permitido");
        QTest::addColumn<QString>("somenteLetras");
        QTest::newRow("hífen, apóstrofo e acentos")
            << QStringLiteral("Ana-Maria D'ÁVILA ÇÃO") << true
            << QStringLiteral("Ana-Maria D'ÁVILA ÇÃO");
        // The filter removes the digit alone; the blank before it stays, so the result ends in a
        // blank.
        QTest::newRow("nome seguido de dígito")
            << QStringLiteral("João 3") << false << QStringLiteral("João ");
        QTest::newRow("pontuação e símbolos")
            << QStringLiteral("Jo@ão, 12-x'y.") << false << QStringLiteral("João -x'y");
        QTest::newRow("vazio") << QString() << true << QString();
        QTest::newRow("só brancos") << "   " << true << "   ";
        QTest::newRow("tabulação") << "a\tb" << false << "ab";
    }

    void caracteresPermitidos() {
        QFETCH(QString, texto);
        QFETCH(bool, permitido);
        GravadorMensagens gravador;
        // With false as second argument a refusal is only returned. The recorder must stay empty
        // for the refused rows as well.
        QCOMPARE(CaracteresPermitidos(texto, false, QStringLiteral("texto")), permitido);
        QVERIFY(gravador.mensagens().empty());
        QTEST(SomenteLetrasPermitidas(texto), "somenteLetras");
    }

    void mensagemNomeiaCampoETexto() {
        GravadorMensagens gravador;
        QVERIFY(!CaracteresPermitidos(QStringLiteral("João 3"), true, QStringLiteral("nome")));
        QCOMPARE(gravador.mensagens().size(), size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::AvisoSimples);
        QCOMPARE(m.texto, QStringLiteral("O nome contém caracteres não permitidos:\r\nJoão 3"));
        QCOMPARE(m.texto.split(QStringLiteral("\r\n")).value(1), QStringLiteral("João 3"));
    }

    void textoPermitidoNaoMostraMensagem() {
        GravadorMensagens gravador;
        QVERIFY(CaracteresPermitidos(QStringLiteral("Ana"), true, QStringLiteral("texto")));
        QVERIFY(gravador.mensagens().empty());
    }
};

QTEST_GUILESS_MAIN(TstTratamentoTexto)
#include "tst_TratamentoTexto.moc"
