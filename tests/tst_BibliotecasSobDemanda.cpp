#include <QProcess>
#include <QTest>

// The libraries of the program's work with servers and archives come with their first use, not
// with the program: a program waiting in the tray for its next backup maps none of them, nor
// the TLS stacks libcurl brings.
class TstBibliotecasSobDemanda : public QObject {
    Q_OBJECT

private slots:
    void foraDoProgramaAoIniciar_data() {
        QTest::addColumn<QByteArray>("biblioteca");
        QTest::newRow("ftp e smtp") << QByteArray("/libcurl.so");
        QTest::newRow("zip") << QByteArray("/libzip.so");
        QTest::newRow("sha-256 e assinaturas") << QByteArray("/libcrypto.so");
    }

    void foraDoProgramaAoIniciar() {
        QFETCH(QByteArray, biblioteca);
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(MIRAX_EXECUTAVEL)});
        QVERIFY(ldd.waitForFinished(60000));
        QCOMPARE(ldd.exitCode(), 0);
        const QByteArray carregadas = ldd.readAllStandardOutput();
        QVERIFY2(carregadas.contains("/libQt6Core.so"), carregadas.constData());
        QVERIFY2(!carregadas.contains(biblioteca), carregadas.constData());
    }
};

QTEST_GUILESS_MAIN(TstBibliotecasSobDemanda)
#include "tst_BibliotecasSobDemanda.moc"
