/*
 * Writes one value per data row into a Firebird column of the row's type and reads it back. An
 * empty database is created once and shared by the rows. Each row makes a table of its own,
 * inserts through named parameters on its own connection, then selects the record by ID and
 * compares the field with the expected value.
 */
#include "base/database/untFirebird.h"
#include "tests/support/untBancoTeste.h"

#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// The bytes handed over two at a time, as a file would be streamed.
fb::FonteBlob emPartes(const QByteArray& p_Dados) {
    // Held by pointer so that copies of the source, such as those made when it is stored in a
    // QVariant, share one position. The source can therefore be read through just once.
    auto posicao = std::make_shared<qsizetype>(0);
    return {[p_Dados, posicao](char* p_Buffer, qint64 p_Maximo) -> qint64 {
        // The smallest of two bytes, the room in the buffer and what is left. Four bytes come out
        // as 2, 2 and then 0, which marks the end.
        const qint64 parte = std::min<qint64>({2, p_Maximo, p_Dados.size() - *posicao});
        std::memcpy(p_Buffer, p_Dados.constData() + *posicao, static_cast<std::size_t>(parte));
        *posicao += parte;
        return parte;
    }};
}
} // namespace

// Named parameters of every kind the program binds, and fields of every kind the server sends,
// written and read back unchanged.
class TstParametrosBanco : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoTeste> FBanco;
    // Number of the last table created; idaEVolta() raises it first, so the names run P1, P2 and
    // so on without clashing.
    int FTabelas = 0;

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        FBanco = std::make_unique<BancoTeste>(BancoTeste::Esquema::Vazio);
    }

    void cleanupTestCase() { FBanco.reset(); }

    // The value read is kept apart from the value written because the column decides the form that
    // comes back: the text "17" in an INTEGER returns the number 17.
    void idaEVolta_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("lido");
        const QDateTime momento(QDate(2024, 1, 31), QTime(8, 30, 15, 250));
        QTest::newRow("inteiro") << "INTEGER" << QVariant(-123456) << QVariant(-123456);
        // Beyond the 32-bit maximum of 2147483647, so the value must travel as 64 bits.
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
        // The length is given because the literal starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binário") << "BLOB SUB_TYPE 0" << QVariant(QByteArray("\0\xff\x01", 3))
                                 << QVariant(QByteArray("\0\xff\x01", 3));
        QTest::newRow("binário em partes")
            << "BLOB SUB_TYPE 0" << QVariant::fromValue(emPartes(QByteArray("\0\xff\x01\x7f", 4)))
            << QVariant(QByteArray("\0\xff\x01\x7f", 4));
        // Each kind of field the server sends back.
        QTest::newRow("inteiro curto") << "SMALLINT" << QVariant(-7) << QVariant(-7);
        // Firebird keeps this as a 16-bit integer with a scale, 12.5 as 125; the next row does the
        // same in 32 bits, 12.25 as 1225.
        QTest::newRow("numérico curto") << "NUMERIC(4,1)" << QVariant(12.5) << QVariant(12.5);
        QTest::newRow("numérico médio") << "NUMERIC(9,2)" << QVariant(12.25) << QVariant(12.25);
        QTest::newRow("real simples") << "FLOAT" << QVariant(2.5) << QVariant(2.5);
        // CHAR is padded with spaces up to its length in characters, not bytes: two accented
        // letters gain three spaces.
        QTest::newRow("texto fixo")
            << "CHAR(5)" << QVariant(QStringLiteral("çé")) << QVariant(QStringLiteral("çé   "));
        // OCTETS is padded with zero bytes instead of spaces, and comes back as bytes instead of
        // text.
        QTest::newRow("octetos fixos")
            << "CHAR(3) CHARACTER SET OCTETS" << QVariant(QStringLiteral("ab"))
            << QVariant(QByteArray("ab\0", 3));
        QTest::newRow("octetos variáveis")
            << "VARCHAR(4) CHARACTER SET OCTETS" << QVariant(QStringLiteral("ab"))
            << QVariant(QByteArray("ab"));
        QTest::newRow("texto longo") << "BLOB SUB_TYPE 1" << QVariant(QStringLiteral("Ação"))
                                     << QVariant(QStringLiteral("Ação"));
    }

    void idaEVolta() {
        QFETCH(QString, tipo);
        QFETCH(QVariant, valor);
        QFETCH(QVariant, lido);
        const QString tabela = QStringLiteral("P%1").arg(++FTabelas);
        FBanco->executa(QStringLiteral("CREATE TABLE %1 (ID INTEGER, V %2)").arg(tabela, tipo));
        TSQLConnection conexao;
        // ISO8859_1 can hold the accented letters used in the rows.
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

// Runs without a GUI application. The moc include must follow because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TstParametrosBanco)
#include "tst_ParametrosBanco.moc"
