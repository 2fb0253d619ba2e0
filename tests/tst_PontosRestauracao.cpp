#include "engines/backup/untRegrasIncremental.h"
#include "engines/restore/untPontosRestauracao.h"
#include "tests/support/untArquivoTeste.h"

#include <QTemporaryDir>
#include <QTest>

// Where the catalogue says each point lives, from the folders alone: copies of one backup in
// several of the program's folders are told apart only there.

namespace {
const QDate kDia(2026, 12, 21);
} // namespace

class TstPontosRestauracao : public QObject {
    Q_OBJECT

private slots:
    // The weekday file in the destination and its twin in the server folder, a pre-update
    // backup, today's chain and the one kept in OLD. A folder that is both the destination and
    // the server's is listed once, as the destination.
    void locais_data() {
        QTest::addColumn<bool>("servidorNoDestino");
        QTest::addColumn<QStringList>("arquivos");
        QTest::addColumn<QStringList>("locais");
        const QString nivel0 = RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 0, kDia);
        const QString nivel0Anterior =
            RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 0, kDia.addDays(-1));
        QTest::newRow("pastas distintas")
            << false
            << QStringList{QStringLiteral("destino/MIRAX_SEG.FBK"),
                           QStringLiteral("servidor/MIRAX_SEG.FBK"),
                           QStringLiteral("UPDATE/MIRAX_ANTES_ATUALIZACAO_1_0_0.FBK"),
                           QStringLiteral("incremental/") + nivel0,
                           QStringLiteral("incremental/OLD/") + nivel0Anterior}
            << QStringList{QStringLiteral("Destino"), QStringLiteral("Pasta do servidor"),
                           QStringLiteral("Antes da atualização"), QStringLiteral("Cadeia do dia"),
                           QStringLiteral("Cadeia anterior (OLD)")};
        QTest::newRow("servidor no destino")
            << true << QStringList{QStringLiteral("destino/MIRAX_SEG.FBK")}
            << QStringList{QStringLiteral("Destino")};
    }
    void locais() {
        QFETCH(bool, servidorNoDestino);
        QFETCH(QStringList, arquivos);
        QFETCH(QStringList, locais);
        QTemporaryDir raiz;
        for (const QString& arquivo : arquivos)
            escreve(raiz.filePath(arquivo), "backup");
        TOrigemPontos origem;
        origem.PastasDestino = {raiz.filePath(QStringLiteral("destino"))};
        origem.PastaServidor = raiz.filePath(servidorNoDestino ? QStringLiteral("destino")
                                                               : QStringLiteral("servidor"));
        origem.NomeBaseCompleto = QStringLiteral("MIRAX");
        origem.PastaUpdate = raiz.filePath(QStringLiteral("UPDATE"));
        origem.PastaIncremental = raiz.filePath(QStringLiteral("incremental"));
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, {});
        QCOMPARE(pontos.size(), std::size_t(arquivos.size()));
        for (qsizetype i = 0; i < arquivos.size(); ++i) {
            const std::optional<TPontoRestauracao> ponto =
                PontoDoArquivo(pontos, raiz.filePath(arquivos[i]));
            QVERIFY2(ponto, qPrintable(arquivos[i]));
            QCOMPARE(ponto->TextoLocal(), locais[i]);
        }
    }
};

QTEST_APPLESS_MAIN(TstPontosRestauracao)
#include "tst_PontosRestauracao.moc"
