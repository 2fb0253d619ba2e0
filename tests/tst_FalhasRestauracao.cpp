/*
 * Kills the Firebird server while RestauraPonto writes a new database, and checks that the failure
 * is reported and cleaned up. A backup is first made through the service manager, then a second
 * thread watches the working file grow and sends the signal while the main thread is inside the
 * restore. Two atomic flags link the threads: one ends the watch, the other records that the
 * signal was sent. A summary of the users table taken before the kill is compared with one taken
 * after the server returns.
 */
#include "engines/restore/untRestauraPonto.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untQuedaServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <csignal>
#include <ibase.h>
#include <thread>

// The database server killed while it restores a point into a new file. This test stops the
// shared Firebird server, so it runs alone.

namespace {
const QString kUsuarios = QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER");

// Never asks for cancellation, so a restore that stops here stopped because of the server.
class RelatorMudo : public TRelatorRestauracao {
public:
    void Linha(const QString&) override {}
    void Progresso(int) override {}
    bool Cancelado() const override { return false; }
};
} // namespace

class TstFalhasRestauracao : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { QVERIFY(QuedaServidorTeste::servidorAtende()); }

    // Killed as soon as the new database grows: the restore fails with the server's message,
    // nothing is left under the target's name or its working name, and once the server is
    // back the live database holds what it held.
    void servidorMortoDuranteARestauracao() {
        QVERIFY(QuedaServidorTeste::servidorAtende());
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(800000);
        const BancoTeste& banco = ambiente.suite().principal();
        const QString backup = ambiente.suite().pasta() + QStringLiteral("ZUQA_SEG.FBK");
        {
            fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                                ServidorFirebirdTeste::senhaSysdba());
            servico.inicia(isc_action_svc_backup,
                           {{isc_spb_dbname, banco.caminho()}, {isc_spb_bkp_file, backup}});
            QString linha;
            // Starting the service does not wait for it to finish. Reading until no line is left
            // does, so the backup file is complete before the restore opens it.
            while (servico.proximaLinha(linha)) {
            }
        }
        const QByteArray antes = RestauracaoTeste::resumoTabela(banco.textoConexao(), kUsuarios);
        const QString alvo = banco.pasta() + QStringLiteral("RESTAURADO.FDB");
        const pid_t pid = QuedaServidorTeste::processoFirebird();
        QVERIFY(pid > 0);

        std::atomic<bool> fim{false};
        std::atomic<bool> matou{false};
        std::thread assassino([&] {
            while (!fim) {
                // The threshold is 4 << 20 = 4194304 bytes: the restore is then well under way,
                // not just creating the file. A missing file counts as size 0, and matou keeps the
                // signal from being sent twice.
                if (!matou && QFileInfo(alvo + QStringLiteral(".restaurando")).size() > (4 << 20)) {
                    ::kill(pid, SIGKILL);
                    matou = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        TParametrosRestauracao parametros;
        parametros.Host = QStringLiteral("127.0.0.1");
        parametros.Senha = ServidorFirebirdTeste::senhaSysdba();
        parametros.Ponto.Arquivo = backup;
        parametros.Ponto.Arquivos = {backup};
        parametros.Destino = alvo;
        RelatorMudo relator;
        const TResultadoRestauracao r = RestauraPonto(parametros, relator);
        // Must come before the join, since the thread loops until it sees this flag.
        fim = true;
        assassino.join();
        QVERIFY2(matou, "a restauração terminou antes de o servidor ser morto");
        QCOMPARE(r.Estado, TResultadoRestauracao::TEstado::Falhou);
        QVERIFY2(r.Mensagem.startsWith(QStringLiteral("A restauração falhou.")),
                 qPrintable(r.Mensagem));
        // The trailing asterisk covers both the target and its .restaurando working file.
        QCOMPARE(QDir(banco.pasta()).entryList({QStringLiteral("RESTAURADO.FDB*")}, QDir::Files),
                 QStringList());

        QVERIFY(QuedaServidorTeste::servidorAtende());
        QCOMPARE(RestauracaoTeste::resumoTabela(banco.textoConexao(), kUsuarios), antes);
    }
};

QTEST_MAIN(TstFalhasRestauracao)
#include "tst_FalhasRestauracao.moc"
