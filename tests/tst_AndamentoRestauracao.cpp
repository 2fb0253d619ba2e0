#include "engines/restore/untAndamentoRestauracao.h"

#include <QTest>
#include <optional>

// The restore's gauge from what the work tells, without a server: the service's lines as gbak
// writes them, the copies of a chain's files and the count of the restored tables.

namespace {
class RelatorTeste : public TRelatorRestauracao {
public:
    void Linha(const QString&) override {}
    void Progresso(int p_Percentual) override { progressos << p_Percentual; }
    bool Cancelado() const override { return false; }
    QList<int> progressos;
};

// A restore of a table of 5,000 rows, then one of 25,000, each with its primary key, in the
// order and the words the service tells them (10,000 rows between the counts of a table).
const QStringList kLinhas{
    QStringLiteral("gbak:opened file /tmp/A.FBK "),
    QStringLiteral("gbak:restoring table T1 "),
    QStringLiteral("gbak:    restoring column ID "),
    QStringLiteral("gbak:restoring table T2 "),
    QStringLiteral("gbak:committing metadata "),
    QStringLiteral("gbak:    restoring index RDB$PRIMARY2 "),
    QStringLiteral("gbak:restoring data for table T2 "),
    QStringLiteral("gbak:   5000 records restored "),
    QStringLiteral("gbak:    restoring index RDB$PRIMARY1 "),
    QStringLiteral("gbak:restoring data for table T1 "),
    QStringLiteral("gbak:   10000 records restored "),
    QStringLiteral("gbak:   20000 records restored "),
    QStringLiteral("gbak:   25000 records restored "),
    QStringLiteral("gbak:    restoring privilege for user SYSDBA "),
    QStringLiteral("gbak:creating indexes "),
    QStringLiteral("gbak:committing metadata "),
    QStringLiteral("gbak:    activating and creating deferred index RDB$PRIMARY2 "),
    QStringLiteral("gbak:    activating and creating deferred index RDB$PRIMARY1 "),
    QStringLiteral("gbak:fixing views dbkey length "),
    QStringLiteral("gbak:finishing, closing, and going home "),
};
} // namespace

class TstAndamentoRestauracao : public QObject {
    Q_OBJECT

private slots:
    void gauge_data() {
        QTest::addColumn<std::optional<qint64>>("registros");
        QTest::addColumn<std::optional<int>>("tabelas");
        QTest::addColumn<QStringList>("linhas");
        // Bytes of a chain of 100: of its files copied, then of the database the server wrote.
        QTest::addColumn<QList<qint64>>("copiados");
        QTest::addColumn<QList<qint64>>("escritos");
        QTest::addColumn<QList<int>>("esperados");
        // The rows restored against the verification's; building T1's index, which holds
        // five in six of the rows, is five in six of the indexes' share; counting T1 (first by
        // name) is the same share of the count's.
        QTest::newRow("registros da verificação")
            << std::optional<qint64>(30000) << std::optional<int>(2) << kLinhas << QList<qint64>()
            << QList<qint64>() << QList<int>{0, 13, 40, 66, 80, 82, 92, 97, 99};
        // A verification that counted fewer rows than there are never passes the load's share.
        QTest::newRow("verificação com menos registros")
            << std::optional<qint64>(10000) << std::optional<int>(2) << kLinhas << QList<qint64>()
            << QList<qint64>() << QList<int>{0, 40, 80, 82, 92, 97, 99};
        QTest::newRow("só as tabelas da verificação")
            << std::optional<qint64>() << std::optional<int>(2) << kLinhas << QList<qint64>()
            << QList<qint64>() << QList<int>{0, 40, 80, 82, 92, 97, 99};
        QTest::newRow("fora do histórico")
            << std::optional<qint64>() << std::optional<int>() << kLinhas << QList<qint64>()
            << QList<qint64>() << QList<int>{-1, 80, 82, 92, 97, 99};
        // No lines, so no rows seen: the tables weigh alike in the count.
        QTest::newRow("cadeia lida em seu lugar")
            << std::optional<qint64>() << std::optional<int>() << QStringList() << QList<qint64>()
            << QList<qint64>{0, 30, 30, 90} << QList<int>{-1, 0, 24, 72, 92, 95, 99};
        QTest::newRow("cadeia de cópias")
            << std::optional<qint64>() << std::optional<int>() << QStringList()
            << QList<qint64>{50, 100} << QList<qint64>{0, 50, 100}
            << QList<int>{-1, 20, 40, 60, 80, 92, 95, 99};
    }
    void gauge() {
        QFETCH(std::optional<qint64>, registros);
        QFETCH(std::optional<int>, tabelas);
        QFETCH(QStringList, linhas);
        QFETCH(QList<qint64>, copiados);
        QFETCH(QList<qint64>, escritos);
        QFETCH(QList<int>, esperados);
        RelatorTeste relator;
        TAndamentoRestauracao andamento(relator, registros, tabelas);
        andamento.Inicia();
        for (qint64 bytes : copiados)
            andamento.Copia(bytes, 100);
        for (qint64 bytes : escritos)
            andamento.Escrita(bytes, 100);
        for (const QString& linha : linhas)
            andamento.Linha(linha);
        const QStringList contadas{QStringLiteral("T1"), QStringLiteral("T2")};
        for (qsizetype i = 0; i <= contadas.size(); ++i)
            andamento.Contagem(contadas, i);
        QCOMPARE(relator.progressos, esperados);
    }
};

QTEST_APPLESS_MAIN(TstAndamentoRestauracao)
#include "tst_AndamentoRestauracao.moc"
