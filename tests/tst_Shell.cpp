/*
 * Checks that EnderecoShell keeps http and https text as that same URL and turns file paths into
 * local file URLs, and that AbreNoShell hands its result to the hook installed in SeamShell.
 */
#include "shell/platform/untShell.h"

#include <QTest>

class TstShell : public QObject {
    Q_OBJECT

private slots:
    void endereco_data() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QUrl>("esperado");
        QTest::newRow("http") << "http://ajuda.exemplo/mensagem/mensagem15.htm"
                              << QUrl("http://ajuda.exemplo/mensagem/mensagem15.htm");
        QTest::newRow("https com consulta")
            << "https://a.exemplo/p?x=1&y=2" << QUrl("https://a.exemplo/p?x=1&y=2");
        QTest::newRow("pasta") << "/srv/MIRAX/Backup" << QUrl::fromLocalFile("/srv/MIRAX/Backup");
        QTest::newRow("pasta com espaço e acento")
            << QStringLiteral("/srv/MIRAX/Backup Diário")
            << QUrl::fromLocalFile(QStringLiteral("/srv/MIRAX/Backup Diário"));
        // Parsed as a URL, "#b" would become a fragment and the path would stop at /srv/a.
        QTest::newRow("pasta com #") << "/srv/a#b" << QUrl::fromLocalFile("/srv/a#b");
        QTest::newRow("dois pontos no nome") << "/srv/a:b" << QUrl::fromLocalFile("/srv/a:b");
        // Parsed as a URL, "C:" would read as a scheme.
        QTest::newRow("letra de unidade") << "C:\\MIRAX" << QUrl::fromLocalFile("C:\\MIRAX");
    }

    void endereco() {
        QFETCH(QString, entrada);
        QFETCH(QUrl, esperado);
        QCOMPARE(EnderecoShell(entrada), esperado);
    }

    void ganchoRecebeEmVezDaAreaDeTrabalho() {
        QList<QUrl> abertos;
        // The hook writes to a local list, so it is removed before QCOMPARE, which returns from
        // the test on failure.
        SeamShell::instala([&](const QUrl& u) { abertos << u; });
        AbreNoShell(QStringLiteral("/srv/MIRAX"));
        SeamShell::remove();
        QCOMPARE(abertos, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/MIRAX"))});
    }
};

QTEST_MAIN(TstShell)
#include "tst_Shell.moc"
