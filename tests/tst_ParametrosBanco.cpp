#include "base/database/untFirebird.h"
#include "tests/support/untBancoTeste.h"

#include <QTest>
#include <memory>

// Named parameters of every kind the program binds, written and read back unchanged.
class TstParametrosBanco : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoTeste> FBanco;
    int FTabelas = 0;

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        FBanco = std::make_unique<BancoTeste>(BancoTeste::Esquema::Vazio);
    }

    void cleanupTestCase() { FBanco.reset(); }

    void idaEVolta_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("lido");
        const QDateTime momento(QDate(2024, 1, 31), QTime(8, 30, 15, 250));
        QTest::newRow("inteiro") << "INTEGER" << QVariant(-123456) << QVariant(-123456);
        QTest::newRow("inteiro longo")
            << "BIGINT" << QVariant(qint64(9000000000LL)) << QVariant(qint64(9000000000LL));
        QTest::newRow("inteiro em numérico") << "NUMERIC(15,2)" << QVariant(42) << QVariant(42.0);
        QTest::newRow("real") << "DOUBLE PRECISION" << QVariant(3.25) << QVariant(3.25);
        QTest::newRow("real em numérico")
            << "NUMERIC(15,2)" << QVariant(1234.56) << QVariant(1234.56);
        QTest::newRow("lógico") << "BOOLEAN" << QVariant(true) << QVariant(true);
        QTest::newRow("lógico em inteiro") << "SMALLINT" << QVariant(true) << QVariant(1);
        QTest::newRow("data e hora") << "TIMESTAMP" << QVariant(momento) << QVariant(momento);
        QTest::newRow("data") << "DATE" << QVariant(momento.date()) << QVariant(momento.date());
        QTest::newRow("hora") << "TIME" << QVariant(momento.time()) << QVariant(momento.time());
        QTest::newRow("texto acentuado") << "VARCHAR(30)" << QVariant(QStringLiteral("Ação d'água"))
                                         << QVariant(QStringLiteral("Ação d'água"));
        QTest::newRow("texto em inteiro")
            << "INTEGER" << QVariant(QStringLiteral("17")) << QVariant(17);
        QTest::newRow("nulo") << "INTEGER" << QVariant() << QVariant();
        QTest::newRow("binário") << "BLOB SUB_TYPE 0" << QVariant(QByteArray("\0\xff\x01", 3))
                                 << QVariant(QByteArray("\0\xff\x01", 3));
    }

    void idaEVolta() {
        QFETCH(QString, tipo);
        QFETCH(QVariant, valor);
        QFETCH(QVariant, lido);
        const QString tabela = QStringLiteral("P%1").arg(++FTabelas);
        FBanco->executa(QStringLiteral("CREATE TABLE %1 (ID INTEGER, V %2)").arg(tabela, tipo));
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, FBanco->textoConexao(), QStringLiteral("ISO8859_1"));
        conexao.Open();
        TSQLQuery grava(conexao,
                        QStringLiteral("INSERT INTO %1 (ID, V) VALUES (:ID, :V)").arg(tabela));
        grava.ParamByName(QStringLiteral("ID"), 1);
        grava.ParamByName(QStringLiteral("V"), valor);
        grava.ExecSQL();

        TSQLQuery le(conexao, QStringLiteral("SELECT V FROM %1 WHERE ID = :ID").arg(tabela));
        le.ParamByName(QStringLiteral("ID"), 1);
        le.Open();
        QVERIFY(!le.Eof());
        QCOMPARE(le.FieldByName(QStringLiteral("V")), lido);
        le.Close();
        conexao.Close();
    }
};

QTEST_GUILESS_MAIN(TstParametrosBanco)
#include "tst_ParametrosBanco.moc"
