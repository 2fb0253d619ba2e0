/*
 * Checks TIniFile down to the byte: what it reads from files in mixed or damaged encodings, which
 * bytes a write leaves alone, and what it does when the file is absent or cannot be read. Content
 * goes in through escreve and comes back through le, both without any text conversion, so the
 * comparisons see line ends, marks and stray bytes as they are on disk. The tests share one
 * temporary folder, and escreve reuses a single file name, so a path it returned holds the content
 * of its latest call.
 */
#include "base/platform/untIniFile.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untOutroUsuario.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// UTF-16LE without the byte order mark.
QByteArray utf16(const char16_t* texto) {
    const QString s = QString::fromUtf16(texto);
    // The sized constructor copies the units, two bytes each, so the result outlives s. They come
    // in the machine's byte order, which makes this little-endian on a little-endian machine.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

const QByteArray kMarcaUtf8("\xEF\xBB\xBF");
const QByteArray kMarcaUtf16("\xFF\xFE");
} // namespace

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    // Truncates first, so a shorter content leaves no tail of the earlier one. The file is closed
    // when f goes out of scope, before the caller opens the path with TIniFile.
    QString escreve(const QByteArray& conteudo) {
        const QString caminho = FPasta.filePath(QStringLiteral("teste.ini"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(conteudo);
        return caminho;
    }

    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void leValores_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperado");
        // In Windows-1252 the bytes C2 and E3 are Â and ã; followed by a plain letter they are not
        // valid UTF-8. The blanks around the equals sign and after João are there to be trimmed.
        const QByteArray base =
            "[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\Sistema\\Dados\\MIRAX.FDB\r\n"
            "[PAR\xC2METROS]\r\nAJUDA=http://x/a;b\r\nNOME = Jo\xE3o \r\n";
        QTest::newRow("barras invertidas") << base << "CLIENTE"
                                           << "BANCO"
                                           << "C:\\Sistema\\Dados\\MIRAX.FDB";
        QTest::newRow("ponto e vírgula no valor") << base << "PARÂMETROS"
                                                  << "AJUDA"
                                                  << "http://x/a;b";
        // Letter case is ignored for accented letters too: Â in the file matches â in the request.
        QTest::newRow("seção acentuada sem caixa") << base << "parâmetros"
                                                   << "nome" << QStringLiteral("João");
        QTest::newRow("chave sem caixa") << base << "cliente"
                                         << "servidor"
                                         << "srv";
        QTest::newRow("chave ausente") << base << "CLIENTE"
                                       << "PORTA"
                                       << "padrao";
        QTest::newRow("seção ausente") << base << "OUTRA"
                                       << "BANCO"
                                       << "padrao";
        QTest::newRow("aspas externas") << QByteArray("[A]\nB=\"x y\"\n") << "A"
                                        << "B"
                                        << "x y";
        QTest::newRow("finais LF") << QByteArray("[A]\nB=1\nC=2") << "A"
                                   << "C"
                                   << "2";
        QTest::newRow("BOM UTF-8") << QByteArray("\xEF\xBB\xBF[A]\r\nB=\xC3\xA7\r\n") << "A"
                                   << "B" << QStringLiteral("ç");
        // The mark announces UTF-8, yet these lines are not valid UTF-8; they are still read, as
        // Windows-1252.
        QTest::newRow("BOM UTF-8 com linhas em 1252")
            << kMarcaUtf8 + "[PAR\xC2METROS]\r\nNOME=Jo\xE3o\r\n"
            << "parâmetros"
            << "nome" << QStringLiteral("João");
        QTest::newRow("UTF-16 de tamanho ímpar")
            << kMarcaUtf16 + utf16(u"[A]\r\nB=\u00E7\r\n") + "Z"
            << "A"
            << "B" << QStringLiteral("ç");
        QTest::newRow("sem seções") << QByteArray("B=1\r\nC=2\r\n") << "A"
                                    << "B"
                                    << "padrao";
        // The length 17 is given because the plain constructor would stop at the NUL: 5 bytes for
        // the header, 7 for the B line and 5 for the C line.
        QTest::newRow("NUL no meio") << QByteArray("[A]\r\nB=1\0x\r\nC=2\r\n", 17) << "A"
                                     << "C"
                                     << "2";
        // FF FE is not at the start here, so it is no byte order mark, and [A] is still recognised
        // as a header after two bare CRs.
        QTest::newRow("lixo binário")
            << QByteArray("\x01\xFF\xFE\x00[\x80]=\r\n\r\r[A]\nB=3", 19) << "A"
            << "B"
            << "3";
        QTest::newRow("linha de 1 MB")
            << (QByteArray("[A]\r\nB=") + QByteArray(1 << 20, 'x') + "\r\nC=fim\r\n") << "A"
            << "C"
            << "fim";
    }

    void leValores() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, esperado);
        const TIniFile ini(escreve(conteudo));
        QCOMPARE(ini.ReadString(secao, chave, QStringLiteral("padrao")), esperado);
    }

    void arquivoAusenteDaOPadrao() {
        const TIniFile ini(FPasta.filePath(QStringLiteral("nao-existe.ini")));
        QVERIFY(!ini.Existe());
        QCOMPARE(ini.ReadString("A", "B", "p"), QStringLiteral("p"));
        QCOMPARE(ini.ReadInteger("A", "B", 7), 7);
    }

    void regravaSemMudancaIdentico() {
        // Mixed line ends, a comment, a blank line and the spaces in X = 1 would show any
        // reformatting: writing a value that is already there must leave each byte, even when the
        // section is named in another letter case.
        const QByteArray original = "; comentário\r\n[GERAL]\r\nA=C:\\x;y\r\n\r\n[B]\nX = 1\n";
        const QString caminho = escreve(original);
        TIniFile ini(caminho);
        ini.WriteString("geral", "A", "C:\\x;y");
        ini.WriteString("B", "X", "1");
        QCOMPARE(le(caminho), original);
    }

    // Lines the write did not change go back as they were read, whatever their encoding.
    void gravaMantemLinhasIntocadas_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("BOM UTF-8 com linhas em 1252")
            << kMarcaUtf8 + "[PAR\xC2METROS]\r\nA=1\r\nNOME=Jo\xE3o\r\n"
            << "PARÂMETROS"
            << "A"
            << "2" << kMarcaUtf8 + "[PAR\xC2METROS]\r\nA=2\r\nNOME=Jo\xE3o\r\n";
        // The new line follows the mark and stores ç as C3 A7, while the E9 next to it stays one
        // byte. Reading B back then needs the encoding decided per line, since the file as a whole
        // is not valid UTF-8.
        QTest::newRow("BOM UTF-8, chave nova em UTF-8")
            << kMarcaUtf8 + "[A]\r\nX=\xE9\r\n"
            << "A"
            << "B" << QStringLiteral("ç") << kMarcaUtf8 + "[A]\r\nX=\xE9\r\nB=\xC3\xA7\r\n";
        QTest::newRow("UTF-16 ímpar, valor mudado")
            << kMarcaUtf16 + utf16(u"[A]\r\nB=1\r\n") + "Z"
            << "A"
            << "B"
            << "2" << kMarcaUtf16 + utf16(u"[A]\r\nB=2\r\n") + "Z";
        // The last line has no line end, so one is added before the new key; the odd byte still
        // closes the file.
        QTest::newRow("UTF-16 ímpar, chave nova")
            << kMarcaUtf16 + utf16(u"[A]\r\nB=1") + "Z"
            << "A"
            << "C"
            << "3" << kMarcaUtf16 + utf16(u"[A]\r\nB=1\r\nC=3\r\n") + "Z";
    }

    void gravaMantemLinhasIntocadas() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QByteArray, esperado);
        const QString caminho = escreve(conteudo);
        TIniFile(caminho).WriteString(secao, chave, valor);
        QCOMPARE(le(caminho), esperado);
        QCOMPARE(TIniFile(caminho).ReadString(secao, chave, QString()), valor);
    }

    // What cannot be read is neither waited on nor written over.
    void arquivoIlegivel_data() {
        QTest::addColumn<int>("especial");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("pasta") << int(ArquivoEspecial::Pasta) << "é uma pasta";
        // Opening a FIFO for reading normally blocks until someone writes, so a plain open would
        // hang the test.
        QTest::newRow("fifo") << int(ArquivoEspecial::Fifo)
                              << "não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)";
        QTest::newRow("link quebrado") << int(ArquivoEspecial::LinkQuebrado)
                                       << "é um link simbólico para um arquivo que não existe";
    }

    void arquivoIlegivel() {
        QFETCH(int, especial);
        QFETCH(QString, motivo);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("teste.ini"));
        QVERIFY(CriaArquivoEspecial(static_cast<ArquivoEspecial>(especial), caminho));
        TIniFile ini(caminho);
        // Something that cannot be read still counts as existing, unlike an absent file; reads
        // give the default and writes throw.
        QVERIFY(ini.Existe());
        QCOMPARE(ini.ErroLeitura(), motivo);
        QCOMPARE(ini.ReadString("A", "B", "p"), QStringLiteral("p"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.WriteString("A", "B", "v"));
        // isFile follows links, so this also fails if the write created the target of the broken
        // link.
        QVERIFY(!QFileInfo(caminho).isFile());
        QVERIFY(!QFileInfo::exists(caminho + QStringLiteral(".nao-existe")));
    }

    // A user who may replace the file in its folder but not read it would lose all but the
    // key it writes.
    void semPermissaoDeLeituraNaoSobrescreve() {
        if (!OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        QTemporaryDir raiz;
        // ExeOther lets the other user pass through the root folder to reach the inner one,
        // without listing it.
        QVERIFY(
            QFile::setPermissions(raiz.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ExeOther));
        const QString pasta = raiz.filePath(QStringLiteral("do-outro"));
        QVERIFY(QDir().mkdir(pasta));
        QVERIFY(OutroUsuario::entrega(pasta));
        const QString caminho = pasta + QStringLiteral("/teste.ini");
        const QByteArray original("[A]\r\nB=1\r\nC=2\r\n");
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(original) == original.size());
        f.close();
        // The file still belongs to the user running the test and only that user may read it,
        // while the folder now belongs to the other one, who could therefore replace the file.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString resposta = OutroUsuario::executa([&] {
            TIniFile ini(caminho);
            try {
                ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("9"));
            } catch (const std::runtime_error&) {
                return ini.ErroLeitura();
            }
            return QStringLiteral("gravou");
        });
        QCOMPARE(resposta, QStringLiteral("sem permissão de leitura"));
        QCOMPARE(le(caminho), original);
    }

    void gravaPreservaORestante() {
        const QString caminho = escreve("[GERAL]\r\nA=1\r\n\r\n[B]\r\nX=\xE9\r\n");
        TIniFile ini(caminho);
        // Without a mark the text is written in Windows-1252, so ç and ã become E7 and E3. The new
        // key goes after the section's last key and before the blank line, and the unknown section
        // is added at the end.
        ini.WriteString("GERAL", "NOVA", QStringLiteral("ação"));
        ini.WriteString("GERAL", "A", "2");
        ini.WriteString("NOVA", "K", "v");
        QCOMPARE(le(caminho),
                 QByteArray("[GERAL]\r\nA=2\r\nNOVA=a\xE7\xE3o\r\n\r\n[B]\r\nX=\xE9\r\n"
                            "[NOVA]\r\nK=v\r\n"));
        QCOMPARE(TIniFile(caminho).ReadString("nova", "k", ""), QStringLiteral("v"));
    }

    void criaArquivoNovo() {
        const QString caminho = FPasta.filePath(QStringLiteral("novo.ini"));
        TIniFile ini(caminho);
        ini.WriteInteger("S", "N", 42);
        QCOMPARE(le(caminho), QByteArray("[S]\r\nN=42\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_IniFile.moc"
