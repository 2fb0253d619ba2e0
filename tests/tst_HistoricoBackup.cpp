/*
 * Exercises THistoricoBackup against real Firebird test databases, writing runs with Registra and
 * reading them back through its query methods or through plain SQL on BancoTeste. Each test builds
 * its own BancoTeste, opens connections to it, and closes them at the end. The tests cover
 * concurrent first use, the rules for choosing the latest run, and over-long texts. The Firebird
 * setup in initTestCase has to come first, and Qt Test calls it before the other slots.
 */
#include "base/database/untConexao.h"
#include "base/database/untFirebird.h"
#include "engines/backup/untHistoricoBackup.h"
#include "tests/support/untBancoTeste.h"

#include <QTest>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {
const QDateTime kManha(QDate(2026, 12, 20), QTime(8, 0));

// Terminal is derived from the MAC, so "A" gives "A : PC", and the run always starts 60 seconds
// before p_Fim. Mensagem follows p_Sucesso, which lets a test recognise a failed run by its text
// "falhou".
TExecucaoBackup execucao(const QString& p_Mac, const QString& p_Banco, const QDateTime& p_Fim,
                         bool p_Sucesso, bool p_Verificado, qint64 p_Tamanho = 1000) {
    TExecucaoBackup e;
    e.Terminal = p_Mac + QStringLiteral(" : PC");
    e.MacAddress = p_Mac;
    e.Computador = QStringLiteral("PC");
    e.Banco = p_Banco;
    e.Inicio = p_Fim.addSecs(-60);
    e.Fim = p_Fim;
    e.Sucesso = p_Sucesso;
    e.Verificado = p_Verificado;
    e.Tamanho = p_Tamanho;
    e.Mensagem = p_Sucesso ? QStringLiteral("ok") : QStringLiteral("falhou");
    return e;
}

// A connection of its own to the test database, as each terminal has.
std::unique_ptr<TSQLConnection> conexaoCom(const BancoTeste& p_Banco) {
    auto conexao = std::make_unique<TSQLConnection>();
    TFirebird::ConfiguraConexao(*conexao, p_Banco.textoConexao(), QStringLiteral("ISO8859_1"));
    conexao->Open();
    return conexao;
}
} // namespace

class TstHistoricoBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ServidorFirebirdTeste::configuraImplantacao(); }

    // Terminals that find the table missing at the same moment all record their run: the
    // creation that loses the race finds the winner's table.
    void terminaisCriamATabelaAoMesmoTempo() {
        constexpr int kTerminais = 6;
        // Each round needs a table that does not exist yet, hence a new BancoTeste inside the
        // loop. Rows carried over would also break the count, giving 12 instead of 6 in the second
        // round.
        for (int rodada = 0; rodada < 3; ++rodada) {
            BancoTeste banco;
            // Connections are opened before the threads start, so connection time does not spread
            // out the race. Declared after banco, they are also destroyed before it.
            std::vector<std::unique_ptr<TSQLConnection>> conexoes;
            for (int i = 0; i < kTerminais; ++i)
                conexoes.push_back(conexaoCom(banco));
            // The count must equal the number of threads: with fewer arrivals, they would all wait
            // forever.
            std::latch largada(kTerminais);
            std::vector<QString> erros(kTerminais);
            std::vector<std::thread> terminais;
            for (int i = 0; i < kTerminais; ++i)
                terminais.emplace_back([&, i] {
                    largada.arrive_and_wait();
                    // An exception leaving a thread function would terminate the process, so it is
                    // kept as text. Each thread writes only its own element of erros, which needs
                    // no lock.
                    try {
                        THistoricoBackup::Registra(
                            *conexoes[i], execucao(QStringLiteral("MAC-%1").arg(i),
                                                   QStringLiteral("MIRAX"), kManha, true, true));
                    } catch (const std::exception& e) {
                        erros[i] = QString::fromUtf8(e.what());
                    }
                });
            // The joins must precede the checks: erros is only complete then, and a failing
            // QVERIFY2 returns from the slot while the threads still use its locals.
            for (std::thread& t : terminais)
                t.join();
            for (const QString& erro : erros)
                QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QCOMPARE(
                banco.valor(QStringLiteral("SELECT COUNT(*) FROM UC_BACKUP_HISTORICO")).toInt(),
                kTerminais);
            for (auto& conexao : conexoes)
                conexao->Close();
        }
    }

    // Without the table nothing is known; with it only successful, verified runs of the
    // database count as its good backup, and the newest run is the newest whatever its outcome.
    void leituras() {
        BancoTeste banco;
        const std::unique_ptr<TSQLConnection> conexao = conexaoCom(banco);
        QVERIFY(!THistoricoBackup::UltimoVerificado(*conexao, QStringLiteral("MIRAX")).isValid());
        QCOMPARE(THistoricoBackup::TamanhoUltimo(*conexao, QStringLiteral("MIRAX")), qint64(0));
        QVERIFY(!THistoricoBackup::UltimaExecucao(*conexao, QStringLiteral("MIRAX")));
        QVERIFY(THistoricoBackup::UltimasPorTerminal(*conexao).isEmpty());

        const QString mirax = QStringLiteral("MIRAX");
        const QString usuario = QStringLiteral("USUARIO");
        // The runs are set so that each query has a tempting wrong answer: a newer unverified run,
        // a newer run of another database, and a newest run that failed with size 0.
        const TExecucaoBackup execucoes[] = {
            execucao("A", mirax, kManha.addDays(-2), true, true, 500),
            execucao("A", mirax, kManha.addDays(-1), true, false, 700),
            execucao("B", usuario, kManha, true, true, 900),
            execucao("B", mirax, kManha.addSecs(3600), false, false, 0),
        };
        for (const TExecucaoBackup& e : execucoes)
            THistoricoBackup::Registra(*conexao, e);

        QCOMPARE(THistoricoBackup::UltimoVerificado(*conexao, mirax), kManha.addDays(-2));
        QCOMPARE(THistoricoBackup::UltimoVerificado(*conexao, usuario), kManha);
        // The size needs success but not verification: 700 comes from the unverified run, passing
        // over the failed run's 0 and the 900 of USUARIO.
        QCOMPARE(THistoricoBackup::TamanhoUltimo(*conexao, mirax), qint64(700));
        const std::optional<TUltimaExecucaoBackup> ultima =
            THistoricoBackup::UltimaExecucao(*conexao, mirax);
        QVERIFY(ultima);
        QCOMPARE(ultima->Fim, kManha.addSecs(3600));
        QVERIFY(!ultima->Sucesso);
        QCOMPARE(ultima->Terminal, QStringLiteral("B : PC"));
        QCOMPARE(ultima->Mensagem, QStringLiteral("falhou"));
        // The hash is keyed by MAC address and spans databases: for B, the failed MIRAX run at
        // 09:00 replaces the USUARIO run at 08:00.
        const QHash<QString, TUltimaExecucaoBackup> porTerminal =
            THistoricoBackup::UltimasPorTerminal(*conexao);
        QCOMPARE(porTerminal.size(), 2);
        QVERIFY(porTerminal["A"].Sucesso && !porTerminal["A"].Verificado);
        QCOMPARE(porTerminal["B"].Fim, kManha.addSecs(3600));
        conexao->Close();
    }

    // Texts longer than their columns are cut, so a long server message never costs the record.
    void textosLongosSaoCortados() {
        BancoTeste banco;
        const std::unique_ptr<TSQLConnection> conexao = conexaoCom(banco);
        // The 40-character MAC also makes Terminal 45 characters long, through the suffix added by
        // execucao.
        TExecucaoBackup e =
            execucao(QString(40, u'M'), QStringLiteral("MIRAX"), kManha, false, false);
        e.Mensagem = QString(3000, u'x');
        e.Arquivo = QString(400, u'a');
        e.Computador = QString(50, u'c');
        THistoricoBackup::Registra(*conexao, e);
        // With a single row recorded, the query yields one value: 3000 characters cut to 1000. The
        // MAC below keeps its first 30 of 40.
        QCOMPARE(banco
                     .valor(QStringLiteral("SELECT CHAR_LENGTH(MENSAGEM) FROM "
                                           "UC_BACKUP_HISTORICO"))
                     .toInt(),
                 1000);
        QCOMPARE(
            banco.valor(QStringLiteral("SELECT MACADRESS FROM UC_BACKUP_HISTORICO")).toString(),
            QString(30, u'M'));
        conexao->Close();
    }
};

QTEST_MAIN(TstHistoricoBackup)
#include "tst_HistoricoBackup.moc"
