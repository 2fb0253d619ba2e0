#include "base/platform/untBibliotecaSobDemanda.h"

#include <QProcess>
#include <QTest>
#include <dlfcn.h>
#include <stdexcept>

namespace {
// libcurl: not linked into the tests, and unmapped again once its last handle is closed.
constexpr const char* kSemVinculo = "libcurl.so.4";

bool carregada(const char* p_Arquivo) {
    void* biblioteca = dlopen(p_Arquivo, RTLD_NOW | RTLD_NOLOAD);
    if (biblioteca)
        dlclose(biblioteca);
    return biblioteca != nullptr;
}
} // namespace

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

    // A library whose functions were not all found is closed with its loader, so that a retry
    // does not pile handles up; a complete one stays for the process.
    void carregaSoPorInteiro_data() {
        QTest::addColumn<QByteArray>("funcao");
        QTest::addColumn<bool>("fica");
        QTest::newRow("função que falta") << QByteArray("curl_funcao_que_nao_existe") << false;
        QTest::newRow("todas as funções") << QByteArray("curl_easy_init") << true;
    }

    void carregaSoPorInteiro() {
        QFETCH(QByteArray, funcao);
        QFETCH(bool, fica);
        QVERIFY(!carregada(kSemVinculo));
        try {
            TBibliotecaSobDemanda biblioteca(kSemVinculo);
            void (*ligada)() = nullptr;
            biblioteca.Liga(ligada, funcao.constData());
            QVERIFY(ligada);
            biblioteca.Mantem();
        } catch (const std::runtime_error& e) {
            QVERIFY2(!fica, e.what());
        }
        QCOMPARE(carregada(kSemVinculo), fica);
    }
};

QTEST_GUILESS_MAIN(TstBibliotecasSobDemanda)
#include "tst_BibliotecasSobDemanda.moc"
