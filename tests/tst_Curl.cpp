#include "base/platform/untCurl.h"

#include <QFile>
#include <QTest>

namespace {
bool curlMapeada() {
    QFile mapas(QStringLiteral("/proc/self/maps"));
    return mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains("/libcurl.so");
}
} // namespace

// libcurl comes with the first handle, not with the program: a program waiting in the tray
// maps none of it nor of the TLS stacks it brings. This program links what the real one does.
class TstCurl : public QObject {
    Q_OBJECT

private slots:
    void carregadaNoPrimeiroUso() {
        QVERIFY(!curlMapeada());
        CURL* curl = NovoCurl();
        QVERIFY(curl);
        QVERIFY(curlMapeada());
        QVERIFY(Curl().version_info(CURLVERSION_NOW)->version_num >= 0x070000);
        QCOMPARE(Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
        Curl().easy_cleanup(curl);
    }
};

QTEST_GUILESS_MAIN(TstCurl)
#include "tst_Curl.moc"
