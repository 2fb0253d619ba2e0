/*
 * Checks the decisions of the chain as plain values, then its file moves on real temporary
 * folders. Each slot whose name ends in _data fills a table, and Qt Test calls the slot of the
 * same name once per row, where QFETCH reads the columns. Time, history and the levels present are
 * handed in as arguments, so these results depend on neither the clock nor a database. The file
 * tests build a folder tree, call ArquivosIncremental once and compare what the folders hold
 * afterwards with the expected names and contents.
 */
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "tests/support/untPastaCadeiaTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The decisions of the incremental backup and its file moves, without a server.

using namespace RegrasIncremental;
using namespace CadeiaTeste;

namespace {
// Makes a second name for the same file, so the source stays where it is. A link fails across file
// systems and when the new name already exists; either gives false. The encoded names are
// temporaries that live until the call has returned.
bool liga(const QString& p_Origem, const QString& p_Destino) {
    return ::link(QFile::encodeName(p_Origem).constData(),
                  QFile::encodeName(p_Destino).constData()) == 0;
}

// Where an earlier rotation into OLD was cut short.
enum class TCorte {
    // The values travel through the data table as int and are cast back in rotacaoParaOld.
    Nenhum,
    NoPreenchimento,   // the new folder half filled
    // On disk: OLD.antigo and OLD.novo exist, and OLD itself does not.
    EntreAsTrocas,     // the old folder set aside, the new one not yet in its place
    DepoisDaTroca,     // the new folder in place, the customer's entries still set aside
    NaDevolucao,       // some of them back
    DepoisDaDevolucao, // all back, the old chain and the destination's files not yet removed
};
} // namespace

// Has no fields: each slot builds what it needs as locals, so any one can be run alone.
class TstRegrasIncremental : public QObject {
    Q_OBJECT

private slots:
    // Only a number found in the list of options is taken; whatever else the text holds gives
    // 1800000 ms, half an hour.
    void intervaloDoTexto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("intervalo");
        // The rows come from the list itself, so an option added there is tested without a change
        // here. The text under test is the code in digits; the option's label just names the row.
        for (const TOpcaoIntervalo& opcao : OpcoesIntervalo())
            QTest::newRow(qPrintable(opcao.Texto)) << QString::number(opcao.Codigo) << opcao.Codigo;
        QTest::newRow("com espaços") << " 3600000 " << 3600000;
        QTest::newRow("vazio") << "" << 1800000;
        // A label is not a value: the leading 1 must not be read as a number on its own.
        QTest::newRow("texto") << "1 Hora" << 1800000;
        QTest::newRow("zero") << "0" << 1800000;
        QTest::newRow("negativo") << "-3600000" << 1800000;
        // A well-formed positive number that is no option, so being a number is not enough.
        QTest::newRow("fora da lista") << "60000" << 1800000;
        // Twenty digits exceed even a 64-bit integer; the failed conversion must lead to the
        // default and not to a wrapped value.
        QTest::newRow("enorme") << "99999999999999999999" << 1800000;
        // Equal in value to the one-hour option, but the text is no integer and so falls to the
        // default.
        QTest::newRow("decimal") << "3600000.0" << 1800000;
    }

    void intervaloDoTexto() {
        QFETCH(QString, texto);
        QFETCH(int, intervalo);
        QCOMPARE(IntervaloDoTexto(texto), intervalo);
    }

    // The working hours include both ends, 05:00:00.000 and 19:00:00.000. The rows also fix the
    // order of the tests: outside the hours or with an incremental running nothing is done, then a
    // full backup postpones, and what remains executes.
    void decideTimer_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("incremental");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<int>("acao");
        // Cast to int so that the column and QCOMPARE work on a plain type and a failure prints
        // the numbers.
        const int nenhuma = int(TAcaoTimer::Nenhuma);
        const int adiar = int(TAcaoTimer::Adiar);
        const int executar = int(TAcaoTimer::Executar);
        QTest::newRow("04:59:59") << "04:59:59.000" << false << false << nenhuma;
        QTest::newRow("04:59:59,999") << "04:59:59.999" << false << false << nenhuma;
        QTest::newRow("05:00:00") << "05:00:00.000" << false << false << executar;
        QTest::newRow("meio do dia") << "12:00:00.000" << false << false << executar;
        QTest::newRow("19:00:00") << "19:00:00.000" << false << false << executar;
        // One millisecond past the end is already outside; a comparison by whole seconds would
        // still execute here.
        QTest::newRow("19:00:00,001") << "19:00:00.001" << false << false << nenhuma;
        QTest::newRow("19:00:00,999") << "19:00:00.999" << false << false << nenhuma;
        QTest::newRow("19:00:01") << "19:00:01.000" << false << false << nenhuma;
        QTest::newRow("19:00:30") << "19:00:30.000" << false << false << nenhuma;
        QTest::newRow("meia-noite") << "00:00:00.000" << false << false << nenhuma;
        QTest::newRow("incremental em execução") << "12:00:00.000" << true << false << nenhuma;
        QTest::newRow("backup completo") << "12:00:00.000" << false << true << adiar;
        // The hours win over the full backup: at 19:30 there is nothing to postpone.
        QTest::newRow("backup completo fora do horário")
            << "19:30:00.000" << false << true << nenhuma;
        // The running incremental wins over the full backup, so the answer is to do nothing and
        // not to postpone.
        QTest::newRow("os dois") << "12:00:00.000" << true << true << nenhuma;
    }

    void decideTimer() {
        QFETCH(QString, hora);
        QFETCH(bool, incremental);
        QFETCH(bool, completo);
        QFETCH(int, acao);
        // The format must include the milliseconds as the rows do; a text that does not match it
        // gives an invalid QTime.
        QCOMPARE(int(DecideTimer(QTime::fromString(hora, QStringLiteral("hh:mm:ss.zzz")),
                                 incremental, completo)),
                 acao);
    }

    // The age of the last file is counted in whole minutes. Below the interval, the wait is what
    // is missing to complete it; from the interval on, it is the remainder of the age divided by
    // the interval, and a remainder of zero gives two minutes.
    void intervaloInicial_data() {
        QTest::addColumn<QString>("agora");
        QTest::addColumn<QString>("ultimo"); // empty: no file of today
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<int>("esperado");
        // Without a file of today the first run comes after 120000 ms, two minutes, whatever the
        // interval.
        QTest::newRow("sem arquivo de hoje") << "10:10:00"
                                             << "" << 1800000 << 120000;
        // Ten minutes of thirty have passed, which leaves twenty: 1200000 ms.
        QTest::newRow("último às 10:00, agora 10:10") << "10:10:00"
                                                      << "10:00:00" << 1800000 << 1200000;
        // The age is 130 minutes; four whole intervals of 30 leave 10, hence 600000 ms.
        QTest::newRow("último às 08:00, agora 10:10") << "10:10:00"
                                                      << "08:00:00" << 1800000 << 600000;
        // An age of exactly 30 minutes leaves no remainder, and the two minutes stand in place of
        // a wait of zero.
        QTest::newRow("intervalo exato") << "10:30:00"
                                         << "10:00:00" << 1800000 << 120000;
        QTest::newRow("segundos não contam") << "10:10:59"
                                             << "10:00:00" << 1800000 << 1200000;
        // From 10:00:30 to 10:10:10 there are 9 minutes and 40 seconds, counted as 9, so 21
        // minutes remain. Subtracting the clock's minutes would have given 10 and a wait of 20.
        QTest::newRow("minuto incompleto") << "10:10:10"
                                           << "10:00:30" << 1800000 << 1260000;
        QTest::newRow("quatro horas") << "10:10:00"
                                      << "08:00:00" << 14400000 << 6600000;
        // The file seems to be ten minutes in the future. The wait is held to one whole interval;
        // plain subtraction would give 70 minutes.
        QTest::newRow("relógio do servidor atrás") << "10:10:00"
                                                   << "10:20:00" << 3600000 << 3600000;
    }

    void intervaloInicial() {
        QFETCH(QString, agora);
        QFETCH(QString, ultimo);
        QFETCH(int, intervalo);
        QFETCH(int, esperado);
        // Left without a value for an empty text, which is how IntervaloInicial learns that there
        // is no file of today.
        std::optional<QDateTime> criacao;
        if (!ultimo.isEmpty())
            criacao = em(ultimo);
        QCOMPARE(IntervaloInicial(em(agora), criacao, intervalo), esperado);
    }

    // One file seen from three sides: the path the server writes to, the share it is fetched from,
    // and the destination. For type W the first two are equal; for type L the server's path is
    // local and starts at the root folder.
    void nomes_data() {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("noServidor");
        QTest::addColumn<QString>("rede");
        QTest::addColumn<QString>("noDestino");
        // The root D: is given but appears in neither path of the server, since type W goes
        // through the share.
        QTest::newRow("NORVEL, Windows") << "NORVEL"
                                         << "SRV:C:\\MIRAX\\MIRAX.FDB"
                                         << "W"
                                         << "D:"
                                         << "D:\\INCR"
                                         << "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_0_2024_01_31.nbk"
                                         << "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_0_2024_01_31.nbk"
                                         << "D:\\INCR\\MIRAX_0_2024_01_31.nbk";
        // The base name does not follow the database file P.FDB here. The destination already ends
        // in a slash and must not get a second one.
        QTest::newRow("PRYNE, Linux sem raiz") << "PRYNE"
                                               << "SRV:/MIRAX/PRYNE/P.FDB"
                                               << "L"
                                               << ""
                                               << "/backup/incr/"
                                               << "/MIRAX/PRYNE/MIRAXPR2_0_2024_01_31.nbk"
                                               << "\\\\SRV\\MIRAX\\PRYNE\\MIRAXPR2_0_2024_01_31.nbk"
                                               << "/backup/incr/MIRAXPR2_0_2024_01_31.nbk";
        // The root has a slash at both ends and the path still has single ones; the destination
        // without a final slash receives it.
        QTest::newRow("ZUQA, Linux com raiz") << "ZUQA"
                                              << "SRV:/dados/MIRAX/ZUQA/Z.FDB"
                                              << "L"
                                              << "/dados/"
                                              << "/backup"
                                              << "/dados/MIRAX/ZUQA/ZUQA_0_2024_01_31.nbk"
                                              << "\\\\SRV\\MIRAX\\ZUQA\\ZUQA_0_2024_01_31.nbk"
                                              << "/backup/ZUQA_0_2024_01_31.nbk";
        // The root without slashes gives the same form as the one with them. The base name is
        // taken from a path with backslashes although the type is L, and the destination keeps its
        // own kind of separator.
        QTest::newRow("TABRIM, caminho Windows")
            << "TABRIM"
            << "SRV:D:\\Tab\\BDTABRIM.FDB"
            << "L"
            << "dados"
            << "\\\\NAS\\INCR\\"
            << "/dados/MIRAX/TABRIM/BDTABRIM_0_2024_01_31.nbk"
            << "\\\\SRV\\MIRAX\\TABRIM\\BDTABRIM_0_2024_01_31.nbk"
            << "\\\\NAS\\INCR\\BDTABRIM_0_2024_01_31.nbk";
        // An alias has neither folder nor extension, so the text after the server's name is the
        // base name as it stands.
        QTest::newRow("TABRIM, apelido") << "TABRIM"
                                         << "SRV:TABRIM"
                                         << "W"
                                         << ""
                                         << "/b"
                                         << "\\\\SRV\\MIRAX\\TABRIM\\TABRIM_0_2024_01_31.nbk"
                                         << "\\\\SRV\\MIRAX\\TABRIM\\TABRIM_0_2024_01_31.nbk"
                                         << "/b/TABRIM_0_2024_01_31.nbk";
    }

    void nomes() {
        QFETCH(QString, sistema);
        QFETCH(QString, database);
        QFETCH(QString, tipo);
        QFETCH(QString, raiz);
        QFETCH(QString, destino);
        QFETCH(QString, noServidor);
        QFETCH(QString, rede);
        QFETCH(QString, noDestino);
        // All three paths are built from this one name, which for the first row is
        // MIRAX_0_2024_01_31.nbk.
        const QString arquivo =
            NomeArquivo(NomeBaseIncremental(sistema, database), 0, QDate(2024, 1, 31));
        const TServidorIncremental servidor{QStringLiteral("SRV"), sistema, tipo, raiz};
        QCOMPARE(ArquivoNoServidor(servidor, arquivo), noServidor);
        QCOMPARE(CaminhoRede(servidor, arquivo), rede);
        QCOMPARE(ArquivoDestino(destino, arquivo), noDestino);
    }

    // Compares whole lines, so the order of the switches counts, and so does the fact that no
    // password is written in them.
    void linhasDeComando() {
        const QStringList argumentos =
            ArgumentosFbsvcmgr(QStringLiteral("SRV"), QStringLiteral("C:\\Dados\\MIRAX.FDB"), 2,
                               QStringLiteral("\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"));
        QCOMPARE(LinhaComando(argumentos),
                 QStringLiteral("fbsvcmgr SRV:service_mgr -user sysdba -action_nbak -nbk_level 2 "
                                "-dbname C:\\Dados\\MIRAX.FDB -nbk_file "
                                "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"));
        // The source comes first and in its network form, the destination second.
        QCOMPARE(LinhaMove(QStringLiteral("\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"),
                           QStringLiteral("D:\\INCR\\MIRAX_2_2024_01_31.nbk")),
                 QStringLiteral("Move \\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk "
                                "D:\\INCR\\MIRAX_2_2024_01_31.nbk"));
    }

    // The field must equal this terminal's text exactly; one space more is already another
    // terminal.
    void terminal_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("designado");
        const QString eu = QStringLiteral("00-1A-2B-3C-4D-5E : O'CAIXA");
        QTest::newRow("este terminal") << eu << true;
        QTest::newRow("nenhum") << QString() << false;
        QTest::newRow("outro") << "00-1A-2B-3C-4D-5E : OUTRO" << false;
        QTest::newRow("com espaço a mais") << eu + u' ' << false;
    }

    void terminal() {
        QFETCH(QString, campo);
        QFETCH(bool, designado);
        const QString eu = QStringLiteral("00-1A-2B-3C-4D-5E : O'CAIXA");
        QCOMPARE(TerminalDesignado(campo, eu), designado);
        // Two empty texts are equal and still designate nobody. Otherwise a terminal without an
        // identification would match a field that was never filled in.
        QVERIFY(!TerminalDesignado(QString(), QString()));
    }

    // The history is given as level:day per record in the order of their keys; "fora" is a
    // file of no chain of this program.
    void proximoNivel_data() {
        // The column noDestino holds the levels whose files are at the destination. An empty
        // quebra means that the chain starts or goes on normally; otherwise it is the whole
        // message expected.
        QTest::addColumn<QStringList>("historico");
        QTest::addColumn<QList<int>>("noDestino");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("quebra");
        QTest::newRow("primeiro backup") << QStringList() << QList<int>() << 0 << "";
        // Records of another day do not count, so the new day starts at level 0 and this is no
        // break.
        QTest::newRow("cadeia de ontem")
            << QStringList{"0:ontem", "1:ontem"} << QList<int>() << 0 << "";
        QTest::newRow("segue a cadeia")
            << QStringList{"0:ontem", "0:hoje", "1:hoje"} << QList<int>{0, 1} << 2 << "";
        // The history has level 1 but its file did not arrive. As it is the last level, it is made
        // again without a message.
        QTest::newRow("nível que não chegou é repetido")
            << QStringList{"0:hoje", "1:hoje"} << QList<int>{0} << 1 << "";
        // The same level recorded twice is one link of the chain: the next is 2, not 3.
        QTest::newRow("nível repetido segue do último")
            << QStringList{"0:hoje", "1:hoje", "1:hoje"} << QList<int>{0, 1} << 2 << "";
        // Level 2 was built on the missing level 1, so its presence is of no use; the chain goes
        // back to 1 and says which file is gone.
        QTest::newRow("nível do meio ausente")
            << QStringList{"0:hoje", "1:hoje", "2:hoje"} << QList<int>{0, 2} << 1
            << "O arquivo MIRAX_1_2026_12_21.nbk da cadeia de hoje não está no destino.";
        QTest::newRow("primeiro nível ausente")
            << QStringList{"0:hoje", "1:hoje"} << QList<int>{1} << 0
            << "O arquivo MIRAX_0_2026_12_21.nbk da cadeia de hoje não está no destino.";
        // The server bases a level 1 on the newest level 0 it has recorded. That is now a file
        // outside the chain, so today's files cannot be continued and a new level 0 is due.
        QTest::newRow("nível 0 de outro backup depois")
            << QStringList{"0:hoje", "1:hoje", "0:fora"} << QList<int>{0, 1} << 0
            << "O último backup de nível 0 registrado no banco é /outro/MIRAX.nbk, que não é da "
               "cadeia de hoje. Os arquivos de hoje no destino não continuam o histórico de "
               "backups do banco.";
        QTest::newRow("histórico vazio com arquivos de hoje")
            << QStringList() << QList<int>{0} << 0
            << "O banco não tem registro de backup de nível 0. Os arquivos de hoje no destino "
               "não continuam o histórico de backups do banco.";
        // Here the level 0 is the newest of its kind and present, so it is kept and just level 1
        // is made again.
        QTest::newRow("nível 1 anterior ao nível 0")
            << QStringList{"1:hoje", "0:hoje"} << QList<int>{0, 1} << 1
            << "O último backup de nível 1 registrado no banco é anterior ao de nível 0. Os "
               "arquivos de hoje no destino não continuam o histórico de backups do banco.";
    }

    void proximoNivel() {
        QFETCH(QStringList, historico);
        QFETCH(QList<int>, noDestino);
        QFETCH(int, nivel);
        QFETCH(QString, quebra);
        const TServidorIncremental servidor{QStringLiteral("127.0.0.1"), QStringLiteral("NORVEL"),
                                            QStringLiteral("L"), QStringLiteral("srv")};
        TCadeiaDoDia c{servidor, QStringLiteral("MIRAX"), kDia, {}, {}};
        // The keys grow in the order of the list, so the last entry of a row is the newest record.
        qint64 id = 10;
        for (const QString& registro : historico) {
            // The record "1:hoje" gives level 1 and day hoje.
            const int n = registro.section(u':', 0, 0).toInt();
            const QString dia = registro.section(u':', 1);
            // Any word other than fora and hoje counts as yesterday, so a misspelt day in a row
            // would not be noticed here.
            const QString arquivo =
                dia == QLatin1String("fora")
                    ? QStringLiteral("/outro/MIRAX.nbk")
                    : ArquivoNoServidor(
                          servidor,
                          nome(n, dia == QLatin1String("hoje") ? kDia : kDia.addDays(-1)));
            c.Historico.push_back({id++, n, arquivo});
        }
        c.NiveisNoDestino = std::set<int>(noDestino.begin(), noDestino.end());
        const TProximoNivel proximo = ProximoNivel(c);
        QCOMPARE(proximo.Nivel, nivel);
        QCOMPARE(proximo.Quebra, quebra);
    }

    // Only the names the chain writes count as its levels.
    void niveisNaPasta_data() {
        // A name must be exactly what the chain writes for this base and day; a number that merely
        // converts is not enough.
        QTest::addColumn<QStringList>("arquivos");
        QTest::addColumn<QList<int>>("niveis");
        QTest::newRow("a cadeia") << QStringList{nome(0), nome(1), nome(10)}
                                  << QList<int>{0, 1, 10};
        QTest::newRow("nível com zero à esquerda")
            << QStringList{QStringLiteral("MIRAX_00_2026_12_21.nbk"),
                           QStringLiteral("MIRAX_01_2026_12_21.nbk")}
            << QList<int>();
        // The name starts with the base name MIRAX and still belongs to another base, so a match
        // by prefix would be wrong.
        QTest::newRow("outra base")
            << QStringList{QStringLiteral("MIRAXPR2_0_2026_12_21.nbk")} << QList<int>();
        QTest::newRow("outro dia") << QStringList{nome(0, kDia.addDays(-1))} << QList<int>();
        // An integer conversion would accept +1; the chain does not write a sign.
        QTest::newRow("nível sem número") << QStringList{QStringLiteral("MIRAX__2026_12_21.nbk"),
                                                         QStringLiteral("MIRAX_+1_2026_12_21.nbk")}
                                          << QList<int>();
        // Above 2147483647, the largest int, so it must be left out and not cut down to some other
        // level.
        QTest::newRow("nível grande demais")
            << QStringList{QStringLiteral("MIRAX_99999999999_2026_12_21.nbk")} << QList<int>();
        QTest::newRow("outra extensão") << QStringList{nome(0) + QStringLiteral(".tmp"),
                                                       QStringLiteral("MIRAX_0_2026_12_21.fbk")}
                                        << QList<int>();
    }

    void niveisNaPasta() {
        QFETCH(QStringList, arquivos);
        QFETCH(QList<int>, niveis);
        QTemporaryDir pasta;
        for (const QString& arquivo : arquivos)
            escreve(pasta.filePath(arquivo), "nbk");
        // A folder named as level 2 is present in each row and expected in none: only files count.
        QVERIFY(QDir(pasta.path()).mkdir(nome(2)));
        const std::set<int> lidos =
            ArquivosIncremental::NiveisNaPasta(pasta.path(), QStringLiteral("MIRAX"), kDia);
        // A set runs in ascending order of number, so the rows list their levels that way, with 10
        // after 1.
        QCOMPARE(QList<int>(lidos.begin(), lidos.end()), niveis);
    }

    // Yesterday's chain takes the place of the chain OLD held and of nothing else there, also
    // when an earlier rotation was cut short at any step.
    void rotacaoParaOld_data() {
        QTest::addColumn<int>("corte");
        QTest::newRow("sem corte") << int(TCorte::Nenhum);
        QTest::newRow("cortada no preenchimento") << int(TCorte::NoPreenchimento);
        QTest::newRow("cortada entre as trocas") << int(TCorte::EntreAsTrocas);
        QTest::newRow("cortada depois da troca") << int(TCorte::DepoisDaTroca);
        QTest::newRow("cortada na devolução") << int(TCorte::NaDevolucao);
        QTest::newRow("cortada depois da devolução") << int(TCorte::DepoisDaDevolucao);
    }

    // Builds the folders, brings them to the state of the row's cut, then calls the rotation once.
    // Each row must end in the same final state.
    void rotacaoParaOld() {
        QFETCH(int, corte);
        QTemporaryDir raiz;
        const QString destino = raiz.filePath(QStringLiteral("destino"));
        const QString old = destino + QStringLiteral("/OLD");
        QVERIFY(QDir().mkpath(old + QStringLiteral("/notas")));
        // A folder of the customer's with the chain's extension: it must survive although a match
        // by name alone would take it.
        QVERIFY(QDir().mkpath(old + QStringLiteral("/guardado.nbk")));
        escreve(destino + u'/' + nome(0), "ontem 0");
        escreve(destino + u'/' + nome(1), "ontem 1");
        // In this test kDia plays yesterday; this file of the day before is the chain that must
        // disappear from OLD.
        escreve(old + u'/' + nome(0, kDia.addDays(-1)), "anteontem");
        escreve(old + QStringLiteral("/leia.txt"), "leia");
        escreve(old + QStringLiteral("/notas/lista.txt"), "lista");
        escreve(old + QStringLiteral("/guardado.nbk/dentro"), "dentro");

        // The two working folders stand beside OLD in the destination, so one left behind shows up
        // in the last comparison.
        const QString novo = old + QStringLiteral(".novo");
        const QString antigo = old + QStringLiteral(".antigo");
        // Fills the new folder with links, which leaves the files of the destination in place as a
        // cut at this point would.
        const auto preenche = [&](const QStringList& p_Nomes) {
            QVERIFY(QDir().mkpath(novo));
            for (const QString& n : p_Nomes)
                QVERIFY(liga(destino + u'/' + n, novo + u'/' + n));
        };
        const auto devolve = [&](const QStringList& p_Nomes) {
            for (const QString& n : p_Nomes)
                QVERIFY(QDir().rename(antigo + u'/' + n, old + u'/' + n));
        };
        // The cases repeat the steps in the order a rotation takes them: fill the new folder, set
        // OLD aside, put the new one in its place, give the other entries back.
        switch (TCorte(corte)) {
        case TCorte::Nenhum:
            break;
        case TCorte::NoPreenchimento:
            preenche({nome(0)});
            break;
        case TCorte::EntreAsTrocas:
            preenche({nome(0), nome(1)});
            QVERIFY(QDir().rename(old, antigo));
            break;
        // These three share both renames and differ in how many of the customer's entries are
        // already back in OLD.
        case TCorte::DepoisDaTroca:
        case TCorte::NaDevolucao:
        case TCorte::DepoisDaDevolucao:
            preenche({nome(0), nome(1)});
            QVERIFY(QDir().rename(old, antigo));
            QVERIFY(QDir().rename(novo, old));
            if (TCorte(corte) == TCorte::NaDevolucao)
                devolve({QStringLiteral("leia.txt")});
            // With these three back, OLD.antigo holds nothing but the older chain, and the
            // destination still has its own two files.
            if (TCorte(corte) == TCorte::DepoisDaDevolucao)
                devolve({QStringLiteral("leia.txt"), QStringLiteral("notas"),
                         QStringLiteral("guardado.nbk")});
            break;
        }
        // A QVERIFY inside a lambda leaves the lambda alone. Without this check the test would go
        // on with a half-built state.
        if (QTest::currentTestFailed())
            return;

        // An empty text is the success; a refusal would come back as a message.
        QCOMPARE(ArquivosIncremental::ReuneEmPasta(destino,
                                                   ArquivosIncremental::ArquivosNbk(destino), old),
                 QString());
        // Each entry is the path and the content, so this shows both that the older chain is gone
        // and that each file kept its own data.
        QCOMPARE(conteudoDaPasta(old), (QStringList{nome(0) + QStringLiteral("=ontem 0"),
                                                    nome(1) + QStringLiteral("=ontem 1"),
                                                    QStringLiteral("guardado.nbk/dentro=dentro"),
                                                    QStringLiteral("leia.txt=leia"),
                                                    QStringLiteral("notas/lista.txt=lista")}));
        QCOMPARE(arquivosEm(destino), QStringList());
        // OLD as the single folder means that neither OLD.novo nor OLD.antigo was left.
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
    }

    // A folder of the customer's in OLD named as a file of the chain that comes: nothing moves.
    void rotacaoSobrePastaDeMesmoNome() {
        QTemporaryDir raiz;
        const QString destino = raiz.filePath(QStringLiteral("destino"));
        const QString old = destino + QStringLiteral("/OLD");
        // Takes the name of the incoming level 0 with a folder, which a file cannot replace.
        QVERIFY(QDir().mkpath(old + u'/' + nome(0)));
        escreve(old + u'/' + nome(0) + QStringLiteral("/dentro"), "dentro");
        escreve(old + u'/' + nome(0, kDia.addDays(-1)), "anteontem");
        escreve(destino + u'/' + nome(0), "ontem 0");
        // Taken after the whole setup, so it includes the older chain in OLD: that one must not be
        // removed either when the rotation is refused.
        const QStringList antes = conteudoDaPasta(destino);

        QCOMPARE(ArquivosIncremental::ReuneEmPasta(destino, {nome(0)}, old),
                 QStringLiteral("A pasta %1 já tem %2, que não é um arquivo.").arg(old, nome(0)));
        QCOMPARE(conteudoDaPasta(destino), antes);
        // The listing of contents shows folders through the files in them, so an empty working
        // folder would be seen only here.
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated code has to be included
// below.
QTEST_MAIN(TstRegrasIncremental)
#include "tst_RegrasIncremental.moc"
