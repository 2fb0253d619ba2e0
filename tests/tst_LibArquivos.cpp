/*
 * Exercises a file-handling library (list, delete, create folder, move, copy, drive check) against
 * real files in a temporary folder that is created and removed around each test row. A typical
 * test lays out sources and targets with the small helpers, makes the library call, then checks
 * the return value, what the folders hold afterwards and, where it matters, the recorded messages
 * or the memo lines. Folder contents are compared whole, so a leftover or missing file fails the
 * test as surely as a wrong result. Timestamps are set by hand because the "copy if newer" cases
 * turn on differences of a single second.
 */
#include "base/app/untMemoProgresso.h"
#include "base/update/untLib_Arquivos.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt Test columns carry their values as metatypes, so the optional timestamp has to be declared
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Closing line expected at the end of the memo after CopiaArquivos. It adds one to the line counts
// below and is present even when no file was copied.
const QString Fecho = QStringLiteral("Arquivos copiados com sucesso.");

// Creates the file or replaces its content. A failed check here marks the test as failed but
// returns from this helper alone, so the calling test runs on. The file is closed on return, which
// lets callers set the modification time afterwards without a late write changing it.
void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
    QFile f(p_Caminho);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(p_Caminho));
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}

// Returns a marker instead of an empty array when the file can't be opened, so a missing file and
// an empty one give different comparison results.
QByteArray le(const QString& p_Caminho) {
    QFile f(p_Caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Sets access and modification time to the same whole second with zero nanoseconds. Two files
// given the same value are therefore exactly equal in age, which the "mesma data" case needs.
void defineModificacao(const QString& p_Caminho, qint64 p_Segundos) {
    const timespec tempos[2] = {{p_Segundos, 0}, {p_Segundos, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(p_Caminho).constData(), tempos, 0), 0);
}

// If stat fails the structure stays zeroed, so the time reads as 0 and doesn't match the dates the
// tests expect.
timespec modificacao(const QString& p_Caminho) {
    struct stat info {};
    ::stat(QFile::encodeName(p_Caminho).constData(), &info);
    return info.st_mtim;
}

// Everything in the folder, hidden names too, so a forgotten temporary file shows.
QStringList conteudoDa(const QString& p_Pasta) {
    // QDir::System adds entries such as FIFOs and broken links, which would otherwise escape the
    // comparison.
    QStringList nomes = QDir(p_Pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
    nomes.sort();
    return nomes;
}

// Takes the list by value, so the caller's copy keeps its order. Sorting makes comparisons
// independent of the order in which the folder is read.
QStringList ordenada(QStringList p_Lista) {
    p_Lista.sort();
    return p_Lista;
}
} // namespace

// The members before "private slots" are helpers that Qt Test doesn't run. A slot ending in _data
// supplies rows to the slot of the same name and runs before init(), while FTemp is still null.
// That is why tables hold relative names or placeholders such as <t> and the test bodies build the
// real paths.
class TstLibArquivos : public QObject {
    Q_OBJECT

    QTemporaryDir* FTemp = nullptr;

    QString pasta(const QString& p_Nome) const { return FTemp->filePath(p_Nome); }

    // Uses mkpath, so missing parents are created too and "de/sub" works in one call. It is an
    // overload of the criaPasta() test slot, not the library's CriaPasta, which creates a single
    // level.
    QString criaPasta(const QString& p_Nome) const {
        const QString caminho = pasta(p_Nome);
        QDir().mkpath(caminho);
        return caminho;
    }

private slots:
    // Runs before each data row, so no row sees files left by another. The folder and its contents
    // go when cleanup() deletes the object.
    void init() { FTemp = new QTemporaryDir(); }
    void cleanup() {
        delete FTemp;
        FTemp = nullptr;
    }

    void listaArquivos_data() {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<bool>("comCaminho");
        QTest::addColumn<QStringList>("esperados");
        // Expected lists are in QString sort order, by character code: dots come first, then
        // capitals, then small letters, so "B.NBK" precedes "a.nbk". The "." and ".." entries are
        // part of what the library returns for a mask that matches everything.
        const QStringList todos{".",      "..",    ".oculto.nbk", "B.NBK",
                                "LEIAME", "a.nbk", "c.txt",       "sub"};
        QTest::newRow("extensão sem caixa")
            << "*.nbk" << false << QStringList{".oculto.nbk", "B.NBK", "a.nbk"};
        // The mask "*.*" has to match names with no dot as well: LEIAME and sub are expected,
        // exactly as for "*".
        QTest::newRow("*.* pega também sem extensão") << "*.*" << false << todos;
        QTest::newRow("*") << "*" << false << todos;
        QTest::newRow("interrogação") << "?.TXT" << false << QStringList{"c.txt"};
        QTest::newRow("nome sem extensão com .*") << "LEIAME.*" << false << QStringList{"LEIAME"};
        QTest::newRow("pasta pelo nome") << "sub" << false << QStringList{"sub"};
        QTest::newRow("nada") << "*.zip" << false << QStringList();
        QTest::newRow("com caminho") << "*.txt" << true << QStringList{"<pasta>/c.txt"};
    }

    void listaArquivos() {
        QFETCH(QString, mascara);
        QFETCH(bool, comCaminho);
        QFETCH(QStringList, esperados);
        const QString p = criaPasta(QStringLiteral("lista"));
        for (const char* nome : {"a.nbk", "B.NBK", ".oculto.nbk", "c.txt", "LEIAME"})
            escreve(p + u'/' + QLatin1String(nome), "x");
        QDir().mkdir(p + QStringLiteral("/sub"));
        // The table can't know the temporary path, so its placeholder is replaced here.
        esperados.replaceInStrings(QStringLiteral("<pasta>"), p);
        QCOMPARE(ordenada(ListaArquivos(p, mascara, comCaminho)), esperados);
        // A trailing slash on the folder must give the same result, including no doubled slash in
        // the names returned with their path.
        QCOMPARE(ordenada(ListaArquivos(p + u'/', mascara, comCaminho)), esperados);
    }

    void listaDePastaInexistente() {
        QVERIFY(ListaArquivos(pasta(QStringLiteral("nao-existe")), QStringLiteral("*.*"), true)
                    .isEmpty());
    }

    void excluiArquivos() {
        const QString p = criaPasta(QStringLiteral("exclui"));
        for (const char* nome : {"1.nbk", "2.NBK", "guarda.txt"})
            escreve(p + u'/' + QLatin1String(nome), "x");
        // A folder whose name matches the mask. It must survive, since only files are to be
        // deleted, while 2.NBK goes because the mask ignores case.
        QDir().mkdir(p + QStringLiteral("/pasta.nbk"));
        ExcluiArquivos(p, QStringLiteral("*.nbk"));
        QCOMPARE(conteudoDa(p), (QStringList{"guarda.txt", "pasta.nbk"}));
        // A missing folder must be tolerated: an exception escaping from this call would fail the
        // test.
        ExcluiArquivos(pasta(QStringLiteral("nao-existe")), QStringLiteral("*.*"));
    }

    void criaPasta_data() {
        QTest::addColumn<QString>("relativa");
        QTest::addColumn<bool>("esperado");
        QTest::addColumn<bool>("existeDepois");
        QTest::newRow("já existe") << "existe" << true << true;
        QTest::newRow("um nível") << "nova" << true << true;
        // The parent is missing, so creation must fail instead of building the whole chain.
        // MoveArquivos shows the same limit in moveArquivosSemPastaPai.
        QTest::newRow("pai ausente") << "ausente/nova" << false << false;
        QTest::newRow("é um arquivo") << "arquivo" << false << false;
        QTest::newRow("vazio") << "" << false << false;
    }

    void criaPasta() {
        QFETCH(QString, relativa);
        QFETCH(bool, esperado);
        QFETCH(bool, existeDepois);
        criaPasta(QStringLiteral("existe"));
        escreve(pasta(QStringLiteral("arquivo")), "x");
        // The empty name is passed on as it is. Going through pasta() would turn it into a path
        // inside the temporary folder and test something else.
        const QString caminho = relativa.isEmpty() ? QString() : pasta(relativa);
        QCOMPARE(CriaPasta(caminho), esperado);
        QCOMPARE(!caminho.isEmpty() && QFileInfo(caminho).isDir(), existeDepois);
    }

    // Three spellings of one folder: a trailing slash, surrounding blanks and a symbolic link. The
    // last can't be detected by comparing the text of the paths.
    void moveParaAMesmaPasta_data() {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("destino");
        QTest::newRow("barra final") << "<t>/A"
                                     << "<t>/A/";
        QTest::newRow("brancos em volta") << " <t>/A "
                                          << "<t>/A";
        QTest::newRow("por um link") << "<t>/A"
                                     << "<t>/link";
    }

    void moveParaAMesmaPasta() {
        QFETCH(QString, origem);
        QFETCH(QString, destino);
        criaPasta(QStringLiteral("A"));
        QFile::link(pasta(QStringLiteral("A")), pasta(QStringLiteral("link")));
        escreve(pasta(QStringLiteral("A/f.txt")), "dado");
        const QString de = QString(origem).replace(QStringLiteral("<t>"), FTemp->path());
        const QString para = QString(destino).replace(QStringLiteral("<t>"), FTemp->path());
        // Created before the call so that the dialogs the call shows can be examined afterwards.
        GravadorMensagens gravador;
        QVERIFY(!MoveArquivo(QStringLiteral("f.txt"), de, para));
        const auto dialogos = gravador.doTipo(MensagemExibida::Tipo::Dialogo);
        QCOMPARE(dialogos.size(), size_t(1));
        const QString barra = QStringLiteral("/");
        // The dialog shows the paths trimmed and with one closing slash, but not resolved: for the
        // link row the destination reads ".../link/", not ".../A/". For the first row, "<t>/A"
        // gains a slash and "<t>/A/" keeps its own.
        QCOMPARE(dialogos[0].texto,
                 QStringLiteral("Não é possível mover o arquivo para a mesma pasta.\r\n"
                                "Arquivo: f.txt\r\nOrigem: ") +
                     de.trimmed() + (de.trimmed().endsWith(barra) ? QString() : barra) +
                     QStringLiteral("\r\nDestino: ") + para.trimmed() +
                     (para.trimmed().endsWith(barra) ? QString() : barra));
        QCOMPARE(dialogos[0].tipoMensagem, 64);
        // The refused move must leave the file in place. A copy followed by a delete on the same
        // folder would lose it.
        QCOMPARE(le(pasta(QStringLiteral("A/f.txt"))), QByteArray("dado"));
    }

    // Folders whose names differ only in case are two folders on this file system.
    void moveEntrePastasQueDiferemNaCaixa() {
        criaPasta(QStringLiteral("A"));
        criaPasta(QStringLiteral("a"));
        escreve(pasta(QStringLiteral("A/f.txt")), "dado");
        GravadorMensagens gravador;
        QVERIFY(MoveArquivo(QStringLiteral("f.txt"), pasta(QStringLiteral("A")),
                            pasta(QStringLiteral("a"))));
        // A successful move shows no message, and the folder check must not ignore case or it
        // would take "A" and "a" for the same folder.
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(le(pasta(QStringLiteral("a/f.txt"))), QByteArray("dado"));
        QVERIFY(!QFile::exists(pasta(QStringLiteral("A/f.txt"))));
    }

    // Two refusals that are reported by the return value alone, unlike the same-folder case, which
    // also opens a dialog.
    void moveNaoSubstituiNemAchaOrigemAusente_data() {
        QTest::addColumn<bool>("destinoExiste");
        QTest::newRow("destino existe") << true;
        QTest::newRow("origem ausente") << false;
    }

    void moveNaoSubstituiNemAchaOrigemAusente() {
        QFETCH(bool, destinoExiste);
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        // In the "origem ausente" row both folders stay empty, so the move fails for lack of a
        // source.
        if (destinoExiste) {
            escreve(de + QStringLiteral("/f.txt"), "novo");
            escreve(para + QStringLiteral("/f.txt"), "velho");
        }
        GravadorMensagens gravador;
        QVERIFY(!MoveArquivo(QStringLiteral("f.txt"), de, para));
        QVERIFY(gravador.mensagens().empty());
        if (destinoExiste) {
            QCOMPARE(le(de + QStringLiteral("/f.txt")), QByteArray("novo"));
            QCOMPARE(le(para + QStringLiteral("/f.txt")), QByteArray("velho"));
        }
    }

    void moveParaOutroSistemaDeArquivos() {
        QTemporaryDir outro(QStringLiteral("/dev/shm/mirax-XXXXXX"));
        struct stat a {
        }, b{};
        // The test means something only when the two folders are on different devices, so it
        // compares st_dev and skips otherwise. A plain rename can't cross file systems, so the
        // move has to copy the data and then remove the source.
        if (!outro.isValid() || ::stat("/dev/shm", &a) != 0 ||
            ::stat(QFile::encodeName(FTemp->path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system at /dev/shm");
        escreve(outro.filePath(QStringLiteral("f.nbk")), "conteúdo");
        // An old date, far from the present, shows that the moved file keeps the source's time
        // instead of getting the time of the copy.
        defineModificacao(outro.filePath(QStringLiteral("f.nbk")), 1000000000);
        const QString para = criaPasta(QStringLiteral("para"));
        QVERIFY(MoveArquivo(QStringLiteral("f.nbk"), outro.path(), para));
        QVERIFY(!QFile::exists(outro.filePath(QStringLiteral("f.nbk"))));
        QCOMPARE(le(para + QStringLiteral("/f.nbk")), QByteArray("conteúdo"));
        QCOMPARE(modificacao(para + QStringLiteral("/f.nbk")).tv_sec, 1000000000);
        // A single entry in the target proves that no temporary file was left beside the copy.
        QCOMPARE(conteudoDa(para), QStringList{"f.nbk"});
    }

    void moveComNomeQueNaoEArquivo_data() {
        QTest::addColumn<QString>("nome");
        QTest::newRow("sobe uma pasta") << "../f.txt";
        QTest::newRow("subpasta") << "sub/f.txt";
        QTest::newRow("vazio") << "";
        QTest::newRow("pasta acima") << "..";
    }

    void moveComNomeQueNaoEArquivo() {
        QFETCH(QString, nome);
        // The source is the inner folder, with a file of the same name one level above. For
        // "../f.txt" a real file is therefore within reach, and the refusal must come from the
        // form of the name, not from a missing file.
        const QString de = criaPasta(QStringLiteral("de/sub"));
        const QString para = criaPasta(QStringLiteral("para"));
        escreve(pasta(QStringLiteral("de/f.txt")), "fora");
        escreve(de + QStringLiteral("/f.txt"), "dentro");
        GravadorMensagens gravador;
        // A name that isn't a plain file name is treated as a caller error: the dialog is shown
        // first and then the exception leaves MoveArquivo, so both are checked.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MoveArquivo(nome, de, para));
        const auto dialogos = gravador.doTipo(MensagemExibida::Tipo::Dialogo);
        QCOMPARE(dialogos.size(), size_t(1));
        QCOMPARE(dialogos[0].tipoMensagem, 16);
        QCOMPARE(dialogos[0].texto,
                 QStringLiteral("Não foi possível mover o arquivo.\r\nArquivo: ") + nome +
                     QStringLiteral("\r\nOrigem: ") + de + QStringLiteral("/\r\nDestino: ") + para +
                     QStringLiteral("/\r\n\r\nVerifique se os caminhos estão corretos e \r\n"
                                    "se você possui permissões sobre a pasta destino"));
        QCOMPARE(conteudoDa(para), QStringList());
        QCOMPARE(le(pasta(QStringLiteral("de/f.txt"))), QByteArray("fora"));
    }

    void moveArquivosCriaODestino() {
        const QString de = criaPasta(QStringLiteral("de"));
        // Each file holds its own name as content, which lets the test notice files that were
        // swapped while moving.
        for (const char* nome : {"1.nbk", "2.nbk", "fica.txt"})
            escreve(de + u'/' + QLatin1String(nome), nome);
        const QString para = pasta(QStringLiteral("OLD"));
        QVERIFY(MoveArquivos(de, QStringLiteral("*.nbk"), para));
        QCOMPARE(conteudoDa(para), (QStringList{"1.nbk", "2.nbk"}));
        QCOMPARE(le(para + QStringLiteral("/2.nbk")), QByteArray("2.nbk"));
        QCOMPARE(conteudoDa(de), QStringList{"fica.txt"});
        // Nothing matches any more and the target already exists: moving zero files counts as
        // success.
        QVERIFY(MoveArquivos(de, QStringLiteral("*.nbk"), para));
    }

    void moveArquivosParaNaPrimeiraQueJaExiste() {
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        for (const char* nome : {"1.nbk", "2.nbk", "3.nbk", "4.nbk"})
            escreve(de + u'/' + QLatin1String(nome), "novo");
        // The order comes from the library itself, because the listing isn't sorted. The test then
        // blocks the second file in that order, whichever it is.
        const QStringList ordem = ListaArquivos(de, QStringLiteral("*.nbk"), false);
        QCOMPARE(ordem.size(), 4);
        escreve(para + u'/' + ordem[1], "velho");
        GravadorMensagens gravador;
        QVERIFY(!MoveArquivos(de, QStringLiteral("*.nbk"), para));
        // The first file was moved and stays moved, the second met an existing target, and the
        // last two were not attempted. There is no rollback, so a false result can mean a partly
        // completed move.
        QCOMPARE(conteudoDa(para), ordenada({ordem[0], ordem[1]}));
        QCOMPARE(le(para + u'/' + ordem[1]), QByteArray("velho"));
        QCOMPARE(conteudoDa(de), ordenada({ordem[1], ordem[2], ordem[3]}));
    }

    void moveArquivosSemPastaPai() {
        const QString de = criaPasta(QStringLiteral("de"));
        escreve(de + QStringLiteral("/1.nbk"), "x");
        // The target's parent doesn't exist, so the folder can't be created and the source must
        // stay untouched.
        QVERIFY(!MoveArquivos(de, QStringLiteral("*.nbk"), pasta(QStringLiteral("ausente/OLD"))));
        QCOMPARE(conteudoDa(de), QStringList{"1.nbk"});
    }

    void copiaArquivoSeMaisNovo_data() {
        QTest::addColumn<bool>("origemExiste");
        QTest::addColumn<std::optional<qint64>>("destinoModificado");
        QTest::addColumn<bool>("copiado");
        // Same value as the source time set in the test body. The rows sit one second either side
        // of it and exactly on it: 1699999999 is copied over, 1700000000 and 1700000001 are kept.
        const qint64 origem = 1700000000;
        QTest::newRow("destino ausente") << true << std::optional<qint64>() << true;
        QTest::newRow("origem mais nova") << true << std::optional<qint64>(origem - 1) << true;
        QTest::newRow("mesma data") << true << std::optional<qint64>(origem) << false;
        QTest::newRow("destino mais novo") << true << std::optional<qint64>(origem + 1) << false;
        QTest::newRow("origem ausente") << false << std::optional<qint64>(origem) << false;
    }

    void copiaArquivoSeMaisNovo() {
        QFETCH(bool, origemExiste);
        QFETCH(std::optional<qint64>, destinoModificado);
        QFETCH(bool, copiado);
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        if (origemExiste) {
            escreve(de + QStringLiteral("/f.doc"), "novo");
            ::chmod(QFile::encodeName(de + QStringLiteral("/f.doc")).constData(), 0640);
            // Must come after the write, which would otherwise set the time to now.
            defineModificacao(de + QStringLiteral("/f.doc"), 1700000000);
        }
        if (destinoModificado) {
            escreve(para + QStringLiteral("/f.doc"), "velho");
            defineModificacao(para + QStringLiteral("/f.doc"), *destinoModificado);
        }
        // Read before the call, so that rows expecting no copy can prove the target is unchanged.
        const QByteArray antes = le(para + QStringLiteral("/f.doc"));
        QCOMPARE(CopiaArquivoSeMaisNovo(QStringLiteral("f.doc"), de, para), copiado);
        QCOMPARE(le(para + QStringLiteral("/f.doc")), copiado ? QByteArray("novo") : antes);
        if (copiado) {
            QCOMPARE(modificacao(para + QStringLiteral("/f.doc")).tv_sec, 1700000000);
            // The source was set to mode 0640, so this shows that the copy takes its permissions
            // from the source, even when it replaces an existing target.
            QCOMPARE(QFileInfo(para + QStringLiteral("/f.doc")).permissions(),
                     QFileInfo(de + QStringLiteral("/f.doc")).permissions());
        }
        QCOMPARE(conteudoDa(para),
                 destinoModificado || copiado ? QStringList{"f.doc"} : QStringList());
    }

    // The memo is cleared whenever a name makes it hold more than 500 lines.
    void copiaArquivosMemo_data() {
        QTest::addColumn<int>("linhasIniciais");
        QTest::addColumn<int>("arquivos");
        QTest::addColumn<int>("linhasAntesDoFecho");
        QTest::addColumn<int>("nomesNoMemo");
        // Names 1 to 500 fill the memo, name 501 clears it and is lost with the rest, then names
        // 502 to 600 leave 99 lines. With 501 files the clearing falls on the last name, so just
        // the closing line remains.
        QTest::newRow("600 arquivos") << 0 << 600 << 99 << 99;
        QTest::newRow("500 arquivos") << 0 << 500 << 500 << 500;
        QTest::newRow("501 arquivos") << 0 << 501 << 0 << 0;
        // Lines already in the memo count towards the limit: 450 + 50 names reach 500, the 51st
        // clears everything, and the last 9 remain. With 40 files the total is 490, so the earlier
        // lines survive and 40 of the lines are names.
        QTest::newRow("memo com 450 e 60 arquivos") << 450 << 60 << 9 << 9;
        QTest::newRow("memo com 450 e 40 arquivos") << 450 << 40 << 490 << 40;
        QTest::newRow("nenhum arquivo") << 0 << 0 << 0 << 0;
    }

    void copiaArquivosMemo() {
        QFETCH(int, linhasIniciais);
        QFETCH(int, arquivos);
        QFETCH(int, linhasAntesDoFecho);
        QFETCH(int, nomesNoMemo);
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        for (int i = 0; i < arquivos; ++i)
            escreve(de + QStringLiteral("/arq%1.doc").arg(i), QByteArray::number(i));
        TMemoLista memo;
        for (int i = 0; i < linhasIniciais; ++i)
            memo.Adiciona(QStringLiteral("anterior"));
        QVERIFY(CopiaArquivos(de, para, false, &memo));
        QCOMPARE(memo.QuantidadeLinhas(), linhasAntesDoFecho + 1);
        QCOMPARE(memo.Linhas().constLast(), Fecho);
        // The "*.*" mask also returns "." and "..", which the filter drops. The listing serves as
        // the expected copy order, as the source folder hasn't changed since the copy.
        const QStringList ordem =
            ListaArquivos(de, QStringLiteral("*.*"), false).filter(QStringLiteral(".doc"));
        // Compares the names just before the closing line with the tail of the copy order. For 450
        // + 40 that is 40 lines from index 450; for 600 files it is 99 lines from index 0 against
        // names from index 501 on.
        QCOMPARE(memo.Linhas().mid(linhasAntesDoFecho - nomesNoMemo, nomesNoMemo),
                 ordem.mid(ordem.size() - nomesNoMemo));
        QCOMPARE(conteudoDa(para).size(), arquivos);
        if (arquivos > 0)
            QCOMPARE(le(para + QStringLiteral("/arq7.doc")), QByteArray("7"));
    }

    void copiaArquivosSomenteArquivos() {
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        escreve(de + QStringLiteral("/f.doc"), "x");
        escreve(de + QStringLiteral("/LEIAME"), "y");
        criaPasta(QStringLiteral("de/sub"));
        escreve(de + QStringLiteral("/sub/g.doc"), "z");
        // A FIFO in the source must be skipped: opening one for reading normally blocks until a
        // writer appears, which would hang the copy.
        QVERIFY(::mkfifo(QFile::encodeName(de + QStringLiteral("/fila")).constData(), 0600) == 0);
        TMemoLista memo;
        QVERIFY(CopiaArquivos(de + u'/', para + u'/', false, &memo));
        QCOMPARE(conteudoDa(para), (QStringList{"LEIAME", "f.doc"}));
        QCOMPARE(ordenada(memo.Linhas()), (QStringList{Fecho, "LEIAME", "f.doc"}));
        // The memo is optional. This second run also meets existing targets and still succeeds,
        // because without the newer-only flag they are replaced.
        QVERIFY(CopiaArquivos(de, para, false, nullptr));
    }

    void copiaArquivosSomenteMaisNovos() {
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        for (const char* nome : {"igual.doc", "velho.doc", "ausente.doc"}) {
            escreve(de + u'/' + QLatin1String(nome), "novo");
            defineModificacao(de + u'/' + QLatin1String(nome), 1700000000);
        }
        escreve(para + QStringLiteral("/igual.doc"), "mantido");
        defineModificacao(para + QStringLiteral("/igual.doc"), 1700000000);
        escreve(para + QStringLiteral("/velho.doc"), "velho");
        defineModificacao(para + QStringLiteral("/velho.doc"), 1600000000);
        TMemoLista memo;
        // The result isn't checked here because it depends on which file the listing puts last: it
        // would be false if that were igual.doc, which isn't copied.
        CopiaArquivos(de, para, true, &memo);
        QCOMPARE(ordenada(memo.Linhas()), (QStringList{Fecho, "ausente.doc", "velho.doc"}));
        QCOMPARE(le(para + QStringLiteral("/igual.doc")), QByteArray("mantido"));
        QCOMPARE(le(para + QStringLiteral("/velho.doc")), QByteArray("novo"));
        QCOMPARE(le(para + QStringLiteral("/ausente.doc")), QByteArray("novo"));
        // The copies took the sources' times: a second pass finds nothing newer, and its
        // outcome is the last file's.
        memo.Limpa();
        QVERIFY(!CopiaArquivos(de, para, true, &memo));
        QCOMPARE(memo.Linhas(), QStringList{Fecho});
    }

    void copiaArquivosDePastaIlegivel() {
        TMemoLista memo;
        // A source folder that can't be read behaves like an empty one: the result is true and the
        // memo gets its closing line. This differs from a pass over files that are all up to date,
        // which returns false.
        QVERIFY(CopiaArquivos(pasta(QStringLiteral("nao-existe")), criaPasta(QStringLiteral("p")),
                              true, &memo));
        QCOMPARE(memo.Linhas(), QStringList{Fecho});
    }

    // A copy cut short by the file size limit (as a full disk would) leaves the old target and
    // no temporary file. It runs in a child process, which alone gets the limit.
    void copiaInterrompidaPreservaODestino_data() {
        QTest::addColumn<bool>("destinoExiste");
        QTest::addColumn<bool>("somenteMaisNovos");
        QTest::newRow("sobre um destino") << true << false;
        // The target is dated well before the source that was just written, so the newer-only
        // check lets the copy start and the failure happens during writing.
        QTest::newRow("sobre um destino mais velho") << true << true;
        QTest::newRow("destino novo") << false << false;
    }

    void copiaInterrompidaPreservaODestino() {
        QFETCH(bool, destinoExiste);
        QFETCH(bool, somenteMaisNovos);
        const QString de = criaPasta(QStringLiteral("de"));
        const QString para = criaPasta(QStringLiteral("para"));
        // 4 MiB of data against the child's 1 MiB limit, so the copy is certain to stop partway.
        escreve(de + QStringLiteral("/MIRAX_SEG.FBK"), QByteArray(4 << 20, 'n'));
        if (destinoExiste) {
            escreve(para + QStringLiteral("/MIRAX_SEG.FBK"), "backup anterior");
            defineModificacao(para + QStringLiteral("/MIRAX_SEG.FBK"), 1000000000);
        }
        const pid_t filho = ::fork();
        QVERIFY(filho >= 0);
        // With SIGXFSZ ignored, a write past the limit returns an error the library can handle; by
        // default the signal would kill the process. The child leaves through _exit, so it skips
        // destructors and exit handlers and doesn't delete the temporary folder the parent still
        // needs.
        if (filho == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limite);
            ::_exit(CopiaArquivos(de, para, somenteMaisNovos, nullptr) ? 0 : 3);
        }
        int estado = 0;
        QCOMPARE(::waitpid(filho, &estado, 0), filho);
        // Separates a copy that reported failure from a child killed by a signal. Status 3 then
        // means that CopiaArquivos returned false, and 0 would mean it claimed success.
        QVERIFY(WIFEXITED(estado));
        QCOMPARE(WEXITSTATUS(estado), 3);
        QCOMPARE(conteudoDa(para), destinoExiste ? QStringList{"MIRAX_SEG.FBK"} : QStringList());
        if (destinoExiste)
            QCOMPARE(le(para + QStringLiteral("/MIRAX_SEG.FBK")), QByteArray("backup anterior"));
    }

    void unidadeDisponivel_data() {
        QTest::addColumn<QChar>("letra");
        QTest::newRow("C") << QChar(u'C');
        QTest::newRow("c") << QChar(u'c');
        QTest::newRow("Z") << QChar(u'Z');
        QTest::newRow("não letra") << QChar(u'1');
    }

    void unidadeDisponivel() {
        QFETCH(QChar, letra);
        GravadorMensagens gravador;
        // The rows cover both cases of a letter, another letter and a digit. The expected answer
        // is false for all of them, with no message shown.
        QVERIFY(!UnidadeDisponivel(letra));
        QVERIFY(gravador.mensagens().empty());
    }
};

// Supplies a main() that needs no display. The .moc include that follows is required because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstLibArquivos)
#include "tst_LibArquivos.moc"
