/*
 * Tests how version texts are compared and how a version is read out of PE and ELF files. Most
 * slots take their rows from the matching _data slot, and the files to be read are built during
 * the run with the mingw-w64 tools and objcopy, inside a temporary folder shared by the whole
 * class. initTestCase has to succeed first, because it builds the module that several later tests
 * reuse. File tests go through VersaoArquivo with a path, while the truncation and corruption
 * tests hand the bytes of that module straight to VersaoRecursoPE.
 */
#include "base/update/untVersao.h"
#include "base/update/untVersaoExecutavel.h"
#include "engines/update/untRegrasAtualizacao.h"
#include "versao_programa.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <vector>

namespace {
// The version block that windres turns into an RT_VERSION resource. PRODUCTVERSION differs on
// purpose: the file version is the one wanted.
QString blocoVersao(const QString& p_Numeros, int p_Id = 1) {
    // The first arg() fills %1 with the resource number and the second fills %2, so the two calls
    // can't be swapped. The numbers go in with commas, as the resource script wants: "1,2,3,4"
    // here is expected back as 1.2.3.4. The FileVersion string is just "x", so a reader that took
    // the text instead of the binary numbers would fail the tests.
    return QStringLiteral("%1 VERSIONINFO\n"
                          "FILEVERSION %2\n"
                          "PRODUCTVERSION 9,8,7,6\n"
                          "BEGIN\n"
                          "  BLOCK \"StringFileInfo\"\n"
                          "  BEGIN\n"
                          "    BLOCK \"041604E4\"\n"
                          "    BEGIN\n"
                          "      VALUE \"FileVersion\", \"x\"\n"
                          "    END\n"
                          "  END\n"
                          "  BLOCK \"VarFileInfo\"\n"
                          "  BEGIN\n"
                          "    VALUE \"Translation\", 0x416, 1252\n"
                          "  END\n"
                          "END\n")
        .arg(p_Id)
        .arg(p_Numeros);
}

// One resource with a number and one with a text name, both RCDATA. Resource types are stored in
// ascending order and RCDATA (10) comes before the version type (16), so a reader has to search
// the directory instead of taking its first entry.
const QString OutrosRecursos = QStringLiteral("2 RCDATA { \"abc\" }\n"
                                              "NOMEADO RCDATA { \"def\" }\n");
} // namespace

// Lets a TOrdemVersao travel as a test data column, through addColumn and QFETCH in the
// ordemVersao tests. It has to stay at global scope, ahead of those uses.
Q_DECLARE_METATYPE(TOrdemVersao)

class TstVersao : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;
    // Shared by compilaPE and objetoELF and raised before use, so one row's files don't overwrite
    // those of another: the first module is m1, and the next file built gets number 2.
    int FSequencia = 0;
    // Holds the path of the .exe, set once in initTestCase. The tests that use it read the file
    // and must leave it unchanged, since they share it.
    QString FModulo; // version 1.2.3.4 among other resources

    // Returns an empty string on success and a message otherwise. The message starts with the
    // program's name, so it can't be empty and callers may test it with isEmpty().
    static QString roda(const QString& p_Programa, const QStringList& p_Argumentos) {
        QProcess processo;
        // Brings the tool's error output into readAll(), so that compiler messages end up in the
        // failure text.
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(p_Programa, p_Argumentos);
        // The order matters: exit status and exit code mean something once the process has
        // finished. A program that can't be started also makes waitForFinished return false, and
        // then errorString() gives the reason. The limit is 60 seconds for one tool run.
        if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
            processo.exitCode() != 0)
            return p_Programa + QStringLiteral(": ") + QString::fromLocal8Bit(processo.readAll()) +
                   processo.errorString();
        return QString();
    }

    // A Windows executable built by the mingw-w64 tools, with the resources of p_Recursos.
    QString compilaPE(const QString& p_Prefixo, const QString& p_Recursos) {
        // Returns the path of the .exe, or a text starting with "ERRO" that carries the tool's
        // output. Callers must check for that prefix before using the result as a path.
        const QString base = FPasta.filePath(QStringLiteral("m%1").arg(++FSequencia));
        escreve(base + QStringLiteral(".c"), "int main(void) { return 0; }\n");
        // -s strips the symbols, which keeps the module small. That matters to moduloTruncado and
        // moduloCorrompido, whose work grows with the square of the file size if the reader scans
        // its input, and at least with its length.
        QStringList argumentos{QStringLiteral("-s"), base + QStringLiteral(".c"),
                               QStringLiteral("-o"), base + QStringLiteral(".exe")};
        // Without resources windres is skipped and the program is linked from the C source alone,
        // which gives the "sem recursos" row its module.
        if (!p_Recursos.isEmpty()) {
            escreve(base + QStringLiteral(".rc"), p_Recursos.toUtf8());
            const QString falha = roda(p_Prefixo + QStringLiteral("-windres"),
                                       {QStringLiteral("-O"), QStringLiteral("coff"),
                                        QStringLiteral("-i"), base + QStringLiteral(".rc"),
                                        QStringLiteral("-o"), base + QStringLiteral(".o")});
            if (!falha.isEmpty())
                return QStringLiteral("ERRO ") + falha;
            // The resources are compiled to a COFF object, so gcc links them like any other object
            // file.
            argumentos << base + QStringLiteral(".o");
        }
        const QString falha = roda(p_Prefixo + QStringLiteral("-gcc"), argumentos);
        return falha.isEmpty() ? base + QStringLiteral(".exe") : QStringLiteral("ERRO ") + falha;
    }

    // An ELF object whose only section, named p_Secao, holds p_Conteudo.
    QString objetoELF(const QString& p_Formato, const QString& p_Secao,
                      const QByteArray& p_Conteudo) {
        const QString base = FPasta.filePath(QStringLiteral("e%1").arg(++FSequencia));
        escreve(base + QStringLiteral(".bin"), p_Conteudo);
        // Reading the input as plain binary puts all of it in a .data section, which the rename
        // then turns into p_Secao. The installed objcopy must know the four target formats listed
        // in versaoEmSecaoELF_data.
        const QString falha =
            roda(QStringLiteral("objcopy"),
                 {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"), p_Formato,
                  QStringLiteral("--rename-section"), QStringLiteral(".data=") + p_Secao,
                  base + QStringLiteral(".bin"), base + QStringLiteral(".o")});
        return falha.isEmpty() ? base + QStringLiteral(".o") : QStringLiteral("ERRO ") + falha;
    }

    static void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
        QFile f(p_Caminho);
        // A failed check here leaves escreve and marks the test as failed, but by default the
        // calling function carries on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
    }

    static QByteArray le(const QString& p_Caminho) {
        QFile f(p_Caminho);
        // A file that can't be opened gives the same empty array as an empty file, so callers
        // check isEmpty() before relying on the bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails. The folder is checked
    // first because compilaPE writes into it.
    void initTestCase() {
        QVERIFY(FPasta.isValid());
        FModulo = compilaPE(QStringLiteral("x86_64-w64-mingw32"),
                            OutrosRecursos + blocoVersao("1,2,3,4"));
        QVERIFY2(!FModulo.startsWith(QStringLiteral("ERRO")), qPrintable(FModulo));
    }

    // maisNova is true when outra is newer than atual; equal versions give false.
    void comparaVersao_data() {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("outra");
        QTest::addColumn<bool>("maisNova");
        QTest::newRow("iguais") << "1.2.3"
                                << "1.2.3" << false;
        QTest::newRow("terceiro número como inteiro") << "1.2.3"
                                                      << "1.2.30" << true;
        QTest::newRow("dois números: o segundo é a sobra") << "1.2"
                                                           << "1.3" << true;
        QTest::newRow("dois números, mais velha") << "1.3"
                                                  << "1.2" << false;
        // Cut to two characters, 123 and 124 both become "12". The remainders are 0 on both sides,
        // so the second version doesn't count as newer.
        QTest::newRow("segundo cortado a dois caracteres") << "1.123.0"
                                                           << "1.124.0" << false;
        // As text "10" sorts before "9", so 10.0.0 counts as older than 9.0.0. The next row pins
        // the same result from the other side.
        QTest::newRow("primeiro número como texto") << "9.0.0"
                                                    << "10.0.0" << false;
        QTest::newRow("primeiro número como texto, ao contrário") << "10.0.0"
                                                                  << "9.0.0" << true;
        QTest::newRow("1.4.27 -> 1.4.28") << "1.4.27"
                                          << "1.4.28" << true;
        QTest::newRow("1.4.28 -> 1.4.27") << "1.4.28"
                                          << "1.4.27" << false;
        // The second number decides before the last one is looked at: 4 against 5 wins although 99
        // is greater than 0.
        QTest::newRow("1.4.99 -> 1.5.00") << "1.4.99"
                                          << "1.5.00" << true;
        QTest::newRow("1.5.00 -> 1.5.1") << "1.5.00"
                                         << "1.5.1" << true;
        QTest::newRow("quarto número como inteiro") << "2.1.0.7"
                                                    << "2.1.0.8" << true;
        QTest::newRow("quarto número mais velho") << "2.1.0.8"
                                                  << "2.1.0.7" << false;
        QTest::newRow("build 12 -> 13") << "3.0.1.12"
                                        << "3.0.1.13" << true;
        // As integers 9 is less than 10; compared as text the result would be reversed.
        QTest::newRow("build 9 -> 10") << "3.0.1.9"
                                       << "3.0.1.10" << true;
        QTest::newRow("terceiro número de quatro") << "3.0.1.12"
                                                   << "3.0.2.0" << true;
        // Padded to two characters, "09" sorts before "10". Without the padding "9" would sort
        // after "10" and the row would give false.
        QTest::newRow("segundo preenchido com zero") << "1.9.0"
                                                     << "1.10.0" << true;
        QTest::newRow("instalada vazia") << ""
                                         << "1.2.3" << true;
        QTest::newRow("nova vazia") << "1.2.3"
                                    << "" << false;
        // The second numbers, 2 and 3, already settle the result, so x and y are not converted.
        // With equal leading numbers such a remainder throws, as comparaVersaoSobraNaoNumerica
        // checks.
        QTest::newRow("chaves diferentes não convertem a sobra") << "1.2.x"
                                                                 << "1.3.y" << true;
        // The remainder is read as a signed integer, so -1 is less than 0 and the second version
        // is newer.
        QTest::newRow("sobra negativa") << "1.2.-1"
                                        << "1.2.0" << true;
    }

    void comparaVersao() {
        QFETCH(QString, atual);
        QFETCH(QString, outra);
        QFETCH(bool, maisNova);
        QCOMPARE(ComparaVersao(atual, outra), maisNova);
    }

    // The rule's order where the numbers agree with it, none where they do not: the versions
    // a walk by the rule cannot get through in order.
    void ordemVersao_data() {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("outra");
        QTest::addColumn<TOrdemVersao>("ordem");
        using O = TOrdemVersao;
        QTest::newRow("terceiro número") << "1.4.27"
                                         << "1.4.28" << O::Posterior;
        QTest::newRow("de 99 a 00") << "1.4.99"
                                    << "1.5.00" << O::Posterior;
        QTest::newRow("anterior") << "1.5.1"
                                  << "1.4.99" << O::Anterior;
        QTest::newRow("iguais") << "1.5.1"
                                << "1.5.1" << O::Igual;
        // 1 and 01 are the same integer, so the different spelling makes no difference.
        QTest::newRow("zero à esquerda") << "1.5.1"
                                         << "1.5.01" << O::Igual;
        // The rule reads the second number of 1.5 as its last piece, as if it were 1.0.5.
        QTest::newRow("dois números contra três") << "1.5"
                                                  << "1.5.0" << O::SemOrdem;
        QTest::newRow("quarto número") << "2.1.0.7"
                                       << "2.1.0.8" << O::Posterior;
        // The cut to two characters applies to the second number, not the third: 100 and 1000 stay
        // distinct.
        QTest::newRow("terceiro número de quatro dígitos") << "1.4.100"
                                                           << "1.4.1000" << O::Posterior;
        // By number 100 follows 99, but the rule cuts it to "10", which sorts before "99". The two
        // disagree, so there is no order, and the next row expects the same with the sides
        // swapped.
        QTest::newRow("depois de x.99.99") << "1.99.99"
                                           << "1.100.00" << O::SemOrdem;
        QTest::newRow("antes de x.100.00") << "1.100.00"
                                           << "1.99.99" << O::SemOrdem;
        // The rule sees "12" twice and finds the versions equal, while the numbers 123 and 124
        // differ.
        QTest::newRow("segundo número cortado") << "1.123.0"
                                                << "1.124.0" << O::SemOrdem;
        QTest::newRow("primeiro número mais largo") << "9.0.0"
                                                    << "10.0.0" << O::SemOrdem;
        // 100 is cut to "10" and 03 is read as 3, so the rule takes both for the same version
        // although the numbers differ.
        QTest::newRow("x.100.03 igualado a x.10.3") << "1.10.3"
                                                    << "1.100.03" << O::SemOrdem;
        // Nine digits are still accepted and compared by value; ordemVersaoInvalida expects an
        // exception at ten.
        QTest::newRow("nove dígitos") << "1.4.999999999"
                                      << "1.4.1000" << O::Anterior;
    }

    void ordemVersao() {
        QFETCH(QString, atual);
        QFETCH(QString, outra);
        QFETCH(TOrdemVersao, ordem);
        QCOMPARE(OrdemVersao(atual, outra), ordem);
    }

    // OrdemVersao is stricter than ComparaVersao: an empty version against 1.2.3 throws here,
    // whereas ComparaVersao returns a result for the same pair.
    void ordemVersaoInvalida_data() {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("outra");
        QTest::newRow("vazia") << ""
                               << "1.2.3";
        QTest::newRow("letra") << "1.2.3"
                               << "1.2.x";
        // 1234567890 still fits a signed 32-bit integer, whose maximum is 2147483647, so this row
        // tests the number of digits and not an overflow.
        QTest::newRow("dez dígitos") << "1.2.3"
                                     << "1.2.1234567890";
    }

    void ordemVersaoInvalida() {
        QFETCH(QString, atual);
        QFETCH(QString, outra);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, OrdemVersao(atual, outra));
    }

    // In these rows the leading parts are equal, so the comparison has to convert the remainders,
    // and one that isn't an integer must throw std::invalid_argument.
    void comparaVersaoSobraNaoNumerica_data() {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("outra");
        QTest::newRow("na atual") << "1.2.x"
                                  << "1.2.3";
        QTest::newRow("na outra") << "1.2.3"
                                  << "1.2.beta";
        QTest::newRow("sobra vazia") << "1.2.3.4"
                                     << "1.2.3.";
        QTest::newRow("duas vazias") << ""
                                     << "";
        // After three equal numbers the second version still has 4.5 left, which is not an
        // integer.
        QTest::newRow("quinto número") << "1.2.3.4"
                                       << "1.2.3.4.5";
        // 99999999999 is beyond the 32-bit maximum of 2147483647; it must throw and not wrap
        // around.
        QTest::newRow("fora do inteiro") << "1.2.3"
                                         << "1.2.99999999999";
    }

    void comparaVersaoSobraNaoNumerica() {
        QFETCH(QString, atual);
        QFETCH(QString, outra);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ComparaVersao(atual, outra));
    }

    void versaoDeModuloWindows_data() {
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<QString>("recursos");
        QTest::addColumn<QString>("esperada");
        const QString x64 = QStringLiteral("x86_64-w64-mingw32");
        QTest::newRow("PE32+") << x64 << blocoVersao("1,2,3,4") << "1.2.3.4";
        // The file version is stored as two 32-bit words with two numbers in each. 65535 and 65534
        // fill the upper halves, so a sign error or swapped halves would show in the result.
        QTest::newRow("metades de 16 bits")
            << x64 << blocoVersao("65535,1,65534,2") << "65535.1.65534.2";
        // The 32-bit optional header is shorter than the PE32+ one, so the data directories sit at
        // another offset. This row also needs the i686 toolchain installed.
        QTest::newRow("PE32") << "i686-w64-mingw32" << blocoVersao("3,0,1,12") << "3.0.1.12";
        // Two version resources are present, numbered 1 and 2; the one numbered 1 must win.
        QTest::newRow("entre outros recursos")
            << x64 << OutrosRecursos + blocoVersao("4,3,2,1") + blocoVersao("7,7,7,7", 2)
            << "4.3.2.1";
        QTest::newRow("em outro idioma")
            << x64 << QStringLiteral("LANGUAGE 0x16, 0x01\n") + blocoVersao("5,6,7,8") << "5.6.7.8";
        QTest::newRow("sem recurso de versão") << x64 << OutrosRecursos << "0.0.0.0";
        // A version resource under number 2 alone doesn't count, and the result is the same as
        // with no version at all.
        QTest::newRow("versão com outro número") << x64 << blocoVersao("1,2,3,4", 2) << "0.0.0.0";
        QTest::newRow("sem recursos") << x64 << QString() << "0.0.0.0";
    }

    void versaoDeModuloWindows() {
        QFETCH(QString, prefixo);
        QFETCH(QString, recursos);
        QFETCH(QString, esperada);
        const QString exe = compilaPE(prefixo, recursos);
        QVERIFY2(!exe.startsWith(QStringLiteral("ERRO")), qPrintable(exe));
        QCOMPARE(VersaoArquivo(exe, QStringLiteral("BUILD")), esperada);
        // Without a type the fourth number is dropped. section() keeps fields 0 to 2, so
        // "65535.1.65534.2" becomes "65535.1.65534".
        QCOMPARE(VersaoArquivo(exe), esperada.section(u'.', 0, 2));
    }

    // BUILD in upper or lower case asks for four numbers; the empty type and an unknown one both
    // give three.
    void tipoDaVersao_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("BUILD") << "BUILD"
                               << "1.2.3.4";
        QTest::newRow("build") << "build"
                               << "1.2.3.4";
        QTest::newRow("vazio") << ""
                               << "1.2.3";
        QTest::newRow("outro") << "RELEASE"
                               << "1.2.3";
    }

    void tipoDaVersao() {
        QFETCH(QString, tipo);
        QFETCH(QString, esperada);
        QCOMPARE(VersaoArquivo(FModulo, tipo), esperada);
    }

    void versaoDoProprioPrograma() {
        const QString versao = QStringLiteral(MIRAX_VERSAO_PROGRAMA);
        // Three dots mean four numbers. The comparisons below depend on that form, since
        // VersaoArquivo is expected to give four numbers for BUILD.
        QCOMPARE(versao.count(u'.'), 3);
        QCOMPARE(VersaoArquivo(QStringLiteral(MIRAX_EXECUTAVEL), QStringLiteral("BUILD")), versao);
        QCOMPARE(VersaoArquivo(QStringLiteral(MIRAX_EXECUTAVEL)), versao.section(u'.', 0, 2));
    }

    void versaoEmSecaoELF_data() {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("esperada");
        const QString secao = QStringLiteral(".mirax_versao");
        // The length 9 covers the eight characters and the null after them. Without it the
        // constructor would stop at the null and leave it out of the section.
        QTest::newRow("ELF64 LE") << "elf64-x86-64" << secao << QByteArray("7.8.9.10\0", 9)
                                  << "7.8.9.10";
        QTest::newRow("ELF32 LE") << "elf32-i386" << secao << QByteArray("7.8.9.10\0", 9)
                                  << "7.8.9.10";
        // The big-endian rows hold the same text, but the header fields have their bytes in the
        // opposite order, so the reader must follow the byte order the file declares.
        QTest::newRow("ELF64 BE") << "elf64-big" << secao << QByteArray("7.8.9.10\0", 9)
                                  << "7.8.9.10";
        QTest::newRow("ELF32 BE") << "elf32-big" << secao << QByteArray("7.8.9.10\0", 9)
                                  << "7.8.9.10";
        QTest::newRow("sem nulo final")
            << "elf64-x86-64" << secao << QByteArray("2.0.1.3") << "2.0.1.3";
        // Missing numbers are filled with zeros, so 2.5 becomes 2.5.0.0. Too many numbers, or an
        // empty one, discard the whole text in the rows below.
        QTest::newRow("dois números")
            << "elf64-x86-64" << secao << QByteArray("2.5\0", 4) << "2.5.0.0";
        QTest::newRow("texto inválido")
            << "elf64-x86-64" << secao << QByteArray("abc\0", 4) << "0.0.0.0";
        QTest::newRow("cinco números")
            << "elf64-x86-64" << secao << QByteArray("1.2.3.4.5") << "0.0.0.0";
        QTest::newRow("número vazio")
            << "elf64-x86-64" << secao << QByteArray("1..3.4") << "0.0.0.0";
        // The name starts with the wanted one and is one character longer, so a comparison by
        // prefix would wrongly accept it.
        QTest::newRow("outra seção")
            << "elf64-x86-64"
            << ".mirax_versao2" << QByteArray("7.8.9.10\0", 9) << "0.0.0.0";
    }

    void versaoEmSecaoELF() {
        QFETCH(QString, formato);
        QFETCH(QString, secao);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, esperada);
        const QString objeto = objetoELF(formato, secao, conteudo);
        QVERIFY2(!objeto.startsWith(QStringLiteral("ERRO")), qPrintable(objeto));
        QCOMPARE(VersaoArquivo(objeto, QStringLiteral("BUILD")), esperada);
    }

    void semVersao_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArray>("conteudo");
        // A null QByteArray means that nothing is written and the path is used as it stands. An
        // empty but non-null one, as in "arquivo vazio", creates a file of zero bytes.
        QTest::newRow("arquivo inexistente") << FPasta.filePath("nao-existe.exe") << QByteArray();
        QTest::newRow("pasta") << FPasta.path() << QByteArray();
        QTest::newRow("arquivo vazio") << FPasta.filePath("vazio.exe") << QByteArray("");
        QTest::newRow("texto") << FPasta.filePath("leia.txt") << QByteArray("MZ não é um PE\n");
        // Two letters and 0x3E (62) filler bytes make 64, the full size of the DOS header. The
        // offset of the PE header, in its last four bytes, is then 0xFFFFFFFF, far past the end of
        // the file.
        QTest::newRow("só o cabeçalho MZ")
            << FPasta.filePath("mz.exe") << QByteArray("MZ").append(0x3E, '\xFF');
        QTest::newRow("ELF sem a seção") << QStringLiteral("/bin/true") << QByteArray();
    }

    void semVersao() {
        QFETCH(QString, caminho);
        QFETCH(QByteArray, conteudo);
        // The test is for null and not for empty; isEmpty() here would leave vazio.exe uncreated
        // and repeat the missing file case.
        if (!conteudo.isNull())
            escreve(caminho, conteudo);
        QCOMPARE(VersaoArquivo(caminho), QStringLiteral("0.0.0"));
        QCOMPARE(VersaoArquivo(caminho, QStringLiteral("BUILD")), QStringLiteral("0.0.0.0"));
    }

    // Every prefix of a real module, each in a buffer of its exact size, so that the sanitizer
    // sees any read past the end: a truncated module has no version or the whole one.
    void moduloTruncado() {
        const QByteArray inteiro = le(FModulo);
        QVERIFY(!inteiro.isEmpty());
        const NumerosVersao esperada{1, 2, 3, 4};
        // Runs from zero bytes up to and including the full size. The copy is made anew for each
        // length, because a pointer into the full array would let an overrun land on valid bytes.
        for (qsizetype tamanho = 0; tamanho <= inteiro.size(); ++tamanho) {
            const std::vector<uchar> prefixo(inteiro.begin(), inteiro.begin() + tamanho);
            const std::optional<NumerosVersao> v =
                VersaoRecursoPE(prefixo.data(), static_cast<qint64>(prefixo.size()));
            // No version is acceptable for a cut module, but a version with other numbers is not.
            if (v && *v != esperada)
                QFAIL(qPrintable(QStringLiteral("versão errada com %1 bytes").arg(tamanho)));
        }
        // The loop also accepts an empty result for the full module, so this check is what proves
        // that the version is found when nothing is missing.
        QCOMPARE(
            VersaoRecursoPE(reinterpret_cast<const uchar*>(inteiro.constData()), inteiro.size()),
            std::optional<NumerosVersao>(esperada));
    }

    // Every byte of a real module set to 0xFF and to 0x80 in turn: the reader stays inside the
    // image whatever the headers and the resource directory claim.
    void moduloCorrompido() {
        const QByteArray inteiro = le(FModulo);
        QVERIFY(!inteiro.isEmpty());
        std::vector<uchar> copia(inteiro.begin(), inteiro.end());
        int semVersao = 0;
        for (size_t i = 0; i < copia.size(); ++i) {
            for (const uchar valor : {uchar(0xFF), uchar(0x80)}) {
                const uchar original = copia[i];
                copia[i] = valor;
                // Adds 1 when no version is found. The numbers themselves aren't compared, since
                // changing a byte of the version block can rightly give another version.
                semVersao += !VersaoRecursoPE(copia.data(), static_cast<qint64>(copia.size()));
                // Restoring the byte keeps the damage to one position at a time; otherwise the
                // changes would pile up and the later headers would hardly be tested.
                copia[i] = original;
            }
        }
        // Shows that some of the changes did reach data the reader depends on; with a count of
        // zero the loop would have proved little.
        QVERIFY(semVersao > 0);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstVersao)
#include "tst_Versao.moc"
