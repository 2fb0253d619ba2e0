/*
 * Checks TIndexar at two levels: settings that travel between screen values, TConfigIndexar and
 * INI keys, and a rebuild run against a Firebird database. The settings tests share FIndexar and
 * one file in a temporary folder, which init() clears before each test and each data row. The
 * database tests build a BancoAmostra, whose preparation leaves an index stale or switched off,
 * queue the answer to the question, call IndexarAgora and then read RDB$INDICES to see what
 * changed. The answer must be queued before the call, because the question is asked inside it.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/database/untFirebird.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untIniFile.h"
#include "engines/maintenance/untIndexar.h"
#include "tests/support/untBancoTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QTemporaryDir>
#include <QTest>

// The index rebuild: its schedule in MIRAX_DIDUVU.INI, the tab's choices, and "Indexar agora"
// on a real server.
namespace {
const QString kSecao = QStringLiteral("INDEXAR");

// Reads the five keys straight from the file, without TIndexar, and joins them with bars in the
// order listed. A missing key shows the placeholder, so it differs from a key stored empty:
// N|1|||0 means that SEM_DIA and HORA are present without a value.
QString chaves(const QString& p_Arquivo) {
    const TIniFile ini(p_Arquivo);
    QStringList r;
    for (const char* chave : {"FREQUENCIA", "MES_DIA", "SEM_DIA", "HORA", "DESLIGAR"})
        r << ini.ReadString(kSecao, QString::fromLatin1(chave), QStringLiteral("<ausente>"));
    return r.join(u'|');
}

// A database with table AMOSTRA (VALOR INTEGER) after the given statements, and a connection to
// it as the main one is configured.
struct BancoAmostra {
    BancoTeste banco;
    TSQLConnection conexao;

    explicit BancoAmostra(const QStringList& p_Preparo) {
        ServidorFirebirdTeste::configuraImplantacao();
        banco.executa(QStringLiteral("CREATE TABLE AMOSTRA (VALOR INTEGER)"));
        // The statements run one by one in the order given, after the table exists. Both callers
        // depend on it, since they need an index made before the rows.
        for (const QString& sql : p_Preparo)
            banco.executa(sql);
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
    }
    // What the catalogue keeps of an index: a rebuild computes its selectivity again.
    QVariant indice(const QString& p_Coluna, const QString& p_Indice) const {
        // p_Coluna goes into the statement as it stands, so it may be an expression such as the
        // COALESCE below; the index name becomes a text literal through TextoSQL and must match
        // the catalogue's spelling, letter case included. Filling both places in one arg call
        // keeps a percent sign in the name from being taken for a place marker.
        return banco.valor(QStringLiteral("SELECT %1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = %2")
                               .arg(p_Coluna, TextoSQL(p_Indice)));
    }
    double seletividade(const QString& p_Indice) const {
        // COALESCE turns a missing statistic into 0, so 0.0 stands for an index computed over no
        // rows as well as for one never computed.
        return indice(QStringLiteral("COALESCE(RDB$STATISTICS, 0)"), p_Indice).toDouble();
    }
};

} // namespace

class TstIndexar : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;
    TIndexar FIndexar;

    QString arquivo() const { return FPasta.path() + QStringLiteral("/MIRAX_DIDUVU.INI"); }

private slots:
    // Qt Test calls this before each test function and each data row. Without the removal, keys
    // written by one row would be read by the next; the folder itself lives as long as the class.
    void init() {
        QFile::remove(arquivo());
        FIndexar = TIndexar(FPasta.path() + u'/');
    }

    void arquivoDaPasta() { QCOMPARE(FIndexar.ArquivoIni(), arquivo()); }

    void semSecaoDaOsPadroes() {
        TIniFile(arquivo()).WriteString(QStringLiteral("GERAL"), QStringLiteral("X"),
                                        QStringLiteral("1"));
        // A load that left Config alone would keep 10:00 here and fail the comparison, since the
        // defaults hold no hour.
        FIndexar.Config = TConfigIndexar{QStringLiteral("N"), 9, QStringLiteral("SEX"),
                                         QStringLiteral("10:00"), true};
        FIndexar.CarregaConfigIndexar();
        QCOMPARE(FIndexar.Config, TConfigIndexar());
        // The defaults hold no hour: no schedule, so a save of the untouched tab goes through.
        const TTelaIndexar tela = TIndexar::TelaDaConfig(FIndexar.Config, TIndexar::Nenhuma);
        QCOMPARE(tela.Frequencia, int(TIndexar::Nenhuma));
        QCOMPARE(TIndexar::IndiceDia(tela.Frequencia, tela.CodigoDia), -1);
        QVERIFY(!TIndexar::FaltaHora(tela.Frequencia, QStringLiteral("  :  ")));
    }

    // What loading selects from the stored keys: a weekly or monthly schedule needs its hour.
    void telaDaConfig_data() {
        QTest::addColumn<QString>("frequencia");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<int>("selecionada");
        QTest::addColumn<QString>("codigo");
        // The config under test always holds day 15 and QUI, so the expected code shows which of
        // the two fields was picked for the frequency.
        QTest::newRow("semanal com hora") << "S"
                                          << "22:00" << int(TIndexar::Semanal) << "QUI";
        QTest::newRow("mensal com hora") << "M"
                                         << "03:00" << int(TIndexar::Mensal) << "15";
        QTest::newRow("semanal sem hora") << "S"
                                          << "" << int(TIndexar::Nenhuma) << "";
        QTest::newRow("mensal com a máscara vazia") << "M"
                                                    << "  :  " << int(TIndexar::Nenhuma) << "";
        // An unknown letter keeps the choice passed as second argument, here Mensal, and yields no
        // day code.
        QTest::newRow("outra frequência fica como está") << "X"
                                                         << "22:00" << int(TIndexar::Mensal) << "";
    }
    void telaDaConfig() {
        QFETCH(QString, frequencia);
        QFETCH(QString, hora);
        QFETCH(int, selecionada);
        QFETCH(QString, codigo);
        const TConfigIndexar config{frequencia, 15, QStringLiteral("QUI"), hora, false};
        const TTelaIndexar tela = TIndexar::TelaDaConfig(config, TIndexar::Mensal);
        QCOMPARE(tela.Frequencia, selecionada);
        QCOMPARE(tela.CodigoDia, codigo);
    }

    // DESLIGAR reads as the other Booleans of the file: integers and the words True and False.
    void desligarDoIni_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("desligar");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("outro texto") << "Sim" << false;
    }
    void desligarDoIni() {
        QFETCH(QString, texto);
        QFETCH(bool, desligar);
        TIniFile(arquivo()).WriteString(kSecao, QStringLiteral("DESLIGAR"), texto);
        // Starts from the opposite value, so a load that skipped the key would fail in each row.
        FIndexar.Config.Desligar = !desligar;
        FIndexar.CarregaConfigIndexar();
        QCOMPARE(FIndexar.Config.Desligar, desligar);
    }

    // What the Save button stores for each choice of the tab, and what loading it selects.
    void gravaECarrega_data() {
        QTest::addColumn<int>("frequencia");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("desligar");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<int>("indiceCarregado");
        // SEG, TER, QUA and QUI have positions 0 to 3, hence the 3; the month day, unused by a
        // weekly schedule, is written as 0.
        QTest::newRow("semanal") << int(TIndexar::Semanal) << QStringLiteral("QUI")
                                 << QStringLiteral("22:30") << true
                                 << QStringLiteral("S|0|QUI|22:30|1") << 3;
        QTest::newRow("mensal") << int(TIndexar::Mensal) << QStringLiteral("15")
                                << QStringLiteral("03:00") << false
                                << QStringLiteral("M|15||03:00|0") << 14;
        QTest::newRow("nenhuma") << int(TIndexar::Nenhuma) << QString() << QStringLiteral("  :  ")
                                 << false << QStringLiteral("N|1|||0") << -1;
        // A frequency of -1, nothing selected, is stored as N. The hour 08:00 is kept in the file,
        // yet loading still selects no schedule.
        QTest::newRow("sem escolha é nenhuma") << -1 << QString() << QStringLiteral("08:00") << true
                                               << QStringLiteral("N|1||08:00|1") << -1;
        // X converts to day 0, which is no item of the list; loading then selects position 0, day
        // 1.
        QTest::newRow("dia que não é número")
            << int(TIndexar::Mensal) << QStringLiteral("X") << QStringLiteral("01:00") << false
            << QStringLiteral("M|0||01:00|0") << 0;
    }
    void gravaECarrega() {
        QFETCH(int, frequencia);
        QFETCH(QString, codigo);
        QFETCH(QString, hora);
        QFETCH(bool, desligar);
        QFETCH(QString, gravado);
        QFETCH(int, indiceCarregado);
        FIndexar.Config = TIndexar::ConfigDaTela(frequencia, codigo, hora, desligar);
        FIndexar.GravaConfigIndexar();
        QCOMPARE(chaves(arquivo()), gravado);
        // Reset to the defaults, so what is checked below comes from the file and not from the
        // config just saved.
        FIndexar.Config = TConfigIndexar();
        FIndexar.CarregaConfigIndexar();
        const TTelaIndexar tela = TIndexar::TelaDaConfig(FIndexar.Config, TIndexar::Nenhuma);
        QCOMPARE(TIndexar::IndiceDia(tela.Frequencia, tela.CodigoDia), indiceCarregado);
        QCOMPARE(FIndexar.Config.Desligar, desligar);
    }

    void diaMensalForaDaLista() {
        TIniFile ini(arquivo());
        ini.WriteString(kSecao, QStringLiteral("FREQUENCIA"), QStringLiteral("M"));
        // 30 is beyond the 28 days offered. The schedule stays monthly and the selection falls to
        // position 0, day 1.
        ini.WriteInteger(kSecao, QStringLiteral("MES_DIA"), 30);
        ini.WriteString(kSecao, QStringLiteral("HORA"), QStringLiteral("03:00"));
        FIndexar.CarregaConfigIndexar();
        const TTelaIndexar tela = TIndexar::TelaDaConfig(FIndexar.Config, TIndexar::Nenhuma);
        QCOMPARE(tela.Frequencia, int(TIndexar::Mensal));
        QCOMPARE(TIndexar::IndiceDia(tela.Frequencia, tela.CodigoDia), 0);
    }

    void itensDoDia() {
        QCOMPARE(TIndexar::ItensDia(TIndexar::Semanal),
                 (QStringList{QStringLiteral("SEG | Segunda"), QStringLiteral("TER | Terça"),
                              QStringLiteral("QUA | Quarta"), QStringLiteral("QUI | Quinta"),
                              QStringLiteral("SEX | Sexta"), QStringLiteral("SAB | Sábado")}));
        const QStringList mensal = TIndexar::ItensDia(TIndexar::Mensal);
        // Stopping at 28 leaves only days that occur in every month, February included.
        QCOMPARE(mensal.size(), 28);
        QCOMPARE(mensal.first(), QStringLiteral("1 | 1"));
        QCOMPARE(mensal.last(), QStringLiteral("28 | 28"));
        QVERIFY(TIndexar::ItensDia(TIndexar::Nenhuma).isEmpty());
        QVERIFY(!TIndexar::FaltaHora(TIndexar::Nenhuma, QStringLiteral("  :  ")));
        QVERIFY(!TIndexar::FaltaHora(TIndexar::Mensal, QStringLiteral("10:00")));
    }

    // The rebuild runs SP_INDEXAR on a fresh attachment: the stale selectivity of an index made
    // over an empty table is computed again, whatever the index's name holds.
    void indexarAgora_data() {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("indice");
        QTest::addColumn<bool>("rodou");
        QTest::newRow("sim") << 6 << "IDX_AMOSTRA_VALOR" << true;
        QTest::newRow("não") << 7 << "IDX_AMOSTRA_VALOR" << false;
        // This name needs a quoted identifier in the DDL, which IdentificadorSQL supplies, while
        // the catalogue is searched with the plain name.
        QTest::newRow("nome com minúsculas, espaço e aspas") << 6 << "Idx \"amostra\"" << true;
    }
    void indexarAgora() {
        QFETCH(int, resposta);
        QFETCH(QString, indice);
        QFETCH(bool, rodou);
        // The index comes before the rows: Firebird computes selectivity when an index is created
        // and leaves it alone on inserts, so it stays 0 while the table fills with the values 0 to
        // 99.
        BancoAmostra amostra(
            {QStringLiteral("CREATE INDEX %1 ON AMOSTRA (VALOR)").arg(IdentificadorSQL(indice)),
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE "
                            "(I < 100) DO BEGIN INSERT INTO AMOSTRA VALUES (:I); "
                            "I = I + 1; END END")});
        QCOMPARE(amostra.seletividade(indice), 0.0);
        GravadorMensagens gravador;
        gravador.enfileira(resposta);
        QStringList cursor;
        const bool executou = TIndexar::IndexarAgora(
            amostra.conexao, [&](bool espera) { cursor << (espera ? "espera" : "normal"); });
        QCOMPARE(executou, rodou);
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 36);
        if (!rodou) {
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            QVERIFY(cursor.isEmpty());
            QCOMPARE(amostra.seletividade(indice), 0.0);
            return;
        }
        QCOMPARE(gravador.textos().last(), QStringLiteral("Indexação concluída com sucesso!"));
        QCOMPARE(cursor, (QStringList{QStringLiteral("espera"), QStringLiteral("normal")}));
        // The stored statistic is a floating-point value, so it is compared with a tolerance.
        QVERIFY(qAbs(amostra.seletividade(indice) - 0.01) < 1e-6); // 1 / 100 distinct values
        // IndexarAgora leaves the caller's connection open; it is closed here before the database
        // object goes.
        QVERIFY(amostra.conexao.Connected());
        amostra.conexao.Close();
    }

    // A rebuild the database refuses: a unique index switched off while duplicates came in
    // cannot be switched on again. The runner's text is shown, the cursor comes back, nothing
    // of the rebuild stays, and the error goes on to the general error display.
    void indexarAgoraQueFalha() {
        const QString indice = QStringLiteral("IDX_AMOSTRA_UNICO");
        // An inactive index does not enforce uniqueness, so both rows with the value 1 get in;
        // switching the index on again then meets the duplicate.
        BancoAmostra amostra(
            {QStringLiteral("CREATE UNIQUE INDEX %1 ON AMOSTRA (VALOR)").arg(indice),
             QStringLiteral("ALTER INDEX %1 INACTIVE").arg(indice),
             QStringLiteral("INSERT INTO AMOSTRA VALUES (1)"),
             QStringLiteral("INSERT INTO AMOSTRA VALUES (1)")});
        GravadorMensagens gravador;
        gravador.enfileira(6);
        QStringList cursor;
        // Stays empty if nothing is thrown, which makes the check of the prefix fail.
        QString erro;
        try {
            TIndexar::IndexarAgora(amostra.conexao,
                                   [&](bool espera) { cursor << (espera ? "espera" : "normal"); });
        } catch (const ErroScript& e) {
            erro = e.resultado();
        }
        QVERIFY2(erro.startsWith(QLatin1String("Erro ao executar Script")), qPrintable(erro));
        QCOMPARE(gravador.textos().size(), 2);
        QCOMPARE(gravador.textos().last(), erro);
        QCOMPARE(gravador.mensagens().back().tipoMensagem, 64);
        QCOMPARE(cursor, (QStringList{QStringLiteral("espera"), QStringLiteral("normal")}));
        // 1 is Firebird's mark for an inactive index: the failed run left it as it was, and both
        // rows are still there.
        QCOMPARE(amostra.indice(QStringLiteral("RDB$INDEX_INACTIVE"), indice).toInt(), 1);
        QCOMPARE(amostra.banco.valor(QStringLiteral("SELECT COUNT(*) FROM AMOSTRA")).toInt(), 2);
        amostra.conexao.Close();
    }
};

QTEST_MAIN(TstIndexar)
#include "tst_Indexar.moc"
