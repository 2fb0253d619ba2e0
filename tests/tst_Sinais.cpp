#include "base/app/untLib_Funcoes.h"
#include "base/database/untFirebird.h"
#include "base/platform/untInstanciaUnica.h"
#include "base/platform/untSinais.h"
#include "engines/app/untEncerramentoSinal.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProgramaTeste.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <memory>

namespace {
enum class Backup { Nenhum, Completo, Agendado, Incremental };
// Where the program shows the message that waits for the user.
enum class Caixa { NaPartida, NoBackupAgendado };

void defineBackup(TExclusaoBackups& p_Exclusao, Backup b) {
    p_Exclusao.DefineFazendoBackup(b == Backup::Completo);
    p_Exclusao.DefineBackupCompletoEmExecucao(b == Backup::Agendado);
    p_Exclusao.DefineBackupIncrementalEmExecucao(b == Backup::Incremental);
}

using Tratador = void (*)(int);

// A null new action makes sigaction a pure query: the handler in force is read and left as it is.
Tratador tratadorDe(int p_Sinal) {
    struct sigaction acao = {};
    ::sigaction(p_Sinal, nullptr, &acao);
    return acao.sa_handler;
}

// The program installed in a suite folder, run as a session runs it. With p_RoboAnota, the test
// plugin notes each message window into p_RoboAnota and leaves it open.
class ProgramaInstalado {
public:
    explicit ProgramaInstalado(const PastaSuiteTeste& p_Suite, const QString& p_RoboAnota = {}) {
        QProcessEnvironment ambiente = p_Suite.ambientePrograma();
        if (!p_RoboAnota.isEmpty()) {
            ambiente.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(MIRAX_PLUGINS_TESTE));
            ambiente.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("mirax_robo"));
            ambiente.insert(QStringLiteral("MIRAX_ROBO_REGISTRO"), p_RoboAnota);
            ambiente.insert(QStringLiteral("MIRAX_ROBO_RESPONDE"), QStringLiteral("N"));
        }
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.start(p_Suite.instalaPrograma(), {});
    }
    ~ProgramaInstalado() {
        if (FProcesso.state() != QProcess::NotRunning) {
            FProcesso.kill();
            FProcesso.waitForFinished();
        }
    }
    ProgramaInstalado(const ProgramaInstalado&) = delete;
    ProgramaInstalado& operator=(const ProgramaInstalado&) = delete;

    QProcess& processo() { return FProcesso; }
    // Sends the signal and answers whether the program then ended as "Sair" ends it.
    bool terminaCom(int p_Sinal, int p_EsperaMs) {
        // Without a running child processId is 0, and kill with pid 0 would signal this test's own
        // process group.
        if (FProcesso.state() != QProcess::Running)
            return false;
        ::kill(static_cast<pid_t>(FProcesso.processId()), p_Sinal);
        // A timeout gives false. NormalExit rules out a death by the signal's default action,
        // which would count as a crash.
        return FProcesso.waitForFinished(p_EsperaMs) &&
               FProcesso.exitStatus() == QProcess::NormalExit && FProcesso.exitCode() == 0;
    }

private:
    QProcess FProcesso;
};
} // namespace

Q_DECLARE_METATYPE(Backup)
Q_DECLARE_METATYPE(Caixa)

namespace {} // namespace

class TstSinais : public QObject {
    Q_OBJECT

private slots:
    // Before anything in this process attaches to a database, as the program's entry does.
    void initTestCase() {
        FSinais = std::make_unique<TSinaisEncerramento>();
        // Read right after FSinais is created, as the reference for telling our handler from the
        // client library's. It is compared with SIGINT's handler too, so both signals must share
        // one function.
        FNosso = tratadorDe(SIGTERM);
    }

    void cleanup() { TFirebird::SetCaminhoBancoAtual(QString()); }

    // Must stay the first test: it needs the first attachment of the process.
    void clienteNaoFicaComOsSinais() {
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        // Proves the starting condition: the handlers have been replaced by now. Otherwise the
        // later checks for FNosso would pass without anything having been restored.
        QVERIFY2(tratadorDe(SIGTERM) != FNosso && tratadorDe(SIGINT) != FNosso,
                 "the client library's first attachment puts its own handlers in");
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        QVERIFY(p.timerHide()->isActive());
        QVERIFY(tratadorDe(SIGTERM) == FNosso);
        QVERIFY(tratadorDe(SIGINT) == FNosso);

        // The client's handler would shut every attachment down; ours leaves them be.
        const std::unique_ptr<fb::Anexo> anexo = suite.principal().anexa();
        QSignalSpy recebidos(FSinais.get(), &TSinaisEncerramento::Recebido);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // The handlers have already run, yet Recebido is emitted only once the event loop turns,
        // so the spy is still empty here. QTRY_COMPARE then turns the loop until both signals
        // arrive.
        QVERIFY(recebidos.isEmpty());
        QTRY_COMPARE(recebidos.count(), 2);
        QCOMPARE(recebidos.at(0).at(0).toInt(), SIGTERM);
        QCOMPARE(recebidos.at(1).at(0).toInt(), SIGINT);
        // Leaves time for a shutdown of the attachments to take effect before the read that would
        // reveal it.
        QTest::qWait(500);
        const auto leNoAnexo = [&anexo] {
            fb::Transacao transacao(*anexo);
            fb::Comando comando(*anexo, transacao, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            comando.abre();
            return comando.proximo();
        };
        bool leu = false;
        QVERIFY_THROWS_NO_EXCEPTION(leu = leNoAnexo());
        QVERIFY(leu);
    }

    void esperaOBackupAcabar_data() {
        QTest::addColumn<Backup>("backup");
        QTest::newRow("nenhum") << Backup::Nenhum;
        QTest::newRow("completo") << Backup::Completo;
        QTest::newRow("agendado") << Backup::Agendado;
        QTest::newRow("incremental") << Backup::Incremental;
    }

    void esperaOBackupAcabar() {
        QFETCH(Backup, backup);
        int encerrou = 0;
        TExclusaoBackups exclusao;
        TEncerramentoPorSinal encerramento(
            *FSinais, exclusao, [&encerrou] { ++encerrou; }, 10);
        defineBackup(exclusao, backup);

        ::raise(SIGTERM);
        if (backup != Backup::Nenhum) {
            QTest::qWait(100);
            QCOMPARE(encerrou, 0);
            defineBackup(exclusao, Backup::Nenhum);
        }
        QTRY_COMPARE(encerrou, 1);
        QTest::qWait(50);
        QCOMPARE(encerrou, 1);
    }

    void programaTerminaComoSair_data() {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<bool>("semServidor");
        QTest::newRow("SIGTERM depois da conexão") << int(SIGTERM) << false;
        QTest::newRow("SIGINT depois da conexão") << int(SIGINT) << false;
        QTest::newRow("SIGTERM esperando o servidor") << int(SIGTERM) << true;
    }

    void programaTerminaComoSair() {
        QFETCH(int, sinal);
        QFETCH(bool, semServidor);
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        // A process name ending in this test's own pid matches no running server, which keeps the
        // program in its waiting state.
        if (semServidor)
            suite.defineImplantacao(QStringLiteral("NomeProcessoFirebird"),
                                    QStringLiteral("processo_que_nao_existe_%1")
                                        .arg(QCoreApplication::applicationPid()));
        qputenv("XDG_RUNTIME_DIR", suite.pastaSessao().toLocal8Bit());
        const auto restauraAmbiente = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });
        ProgramaInstalado programa(suite);
        QVERIFY(programa.processo().waitForStarted());

        // Signalling too early could hit the program before its handlers exist, and the default
        // action would kill it. Each case therefore waits for its own sign of progress.
        if (semServidor)
            // It answers a second start while it waits.
            QTRY_COMPARE_WITH_TIMEOUT(TInstanciaUnica::PedeParaMostrar(2000), QStringLiteral("1"),
                                      30000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"))
                                         .contains("DIDUVU - CarregarDadosBackup = "),
                                     60000);
        QVERIFY(programa.terminaCom(sinal, 10000));
    }

    // A stop signal ends the program whatever it shows: the message that waits for the user is
    // answered by its default button, a backup that waits for it ends, and the program ends as
    // "Sair" ends it. At the start-up the window shows; the scheduled backup runs only while it
    // is hidden.
    void sinalComMensagemAberta_data() {
        QTest::addColumn<Caixa>("caixa");
        QTest::newRow("na partida, janela à vista") << Caixa::NaPartida;
        QTest::newRow("no backup agendado, janela oculta") << Caixa::NoBackupAgendado;
    }

    void sinalComMensagemAberta() {
        QFETCH(Caixa, caixa);
        // The start-up's message: a NORVEL suite without its user database. The backup's: a
        // destination that cannot be made, below a file.
        std::unique_ptr<AmbienteBackupTeste> ambiente;
        std::unique_ptr<PastaSuiteTeste> norvel;
        QByteArray esperada = "USUARIO.FDB";
        if (caixa == Caixa::NoBackupAgendado) {
            ambiente = std::make_unique<AmbienteBackupTeste>(QStringLiteral("ZUQA"), false);
            const QString arquivo = ambiente->novoDestino() + QStringLiteral("/arquivo");
            QFile bloqueio(arquivo);
            QVERIFY(bloqueio.open(QIODevice::WriteOnly));
            ambiente->agendaHorario1(QStringLiteral("00:01:00"),
                                     arquivo + QStringLiteral("/destino"));
            esperada = "A pasta de destino do Backup n\xC3\xA3o foi encontrada.";
        } else {
            norvel = std::make_unique<PastaSuiteTeste>(QStringLiteral("NORVEL"), false);
        }
        const PastaSuiteTeste& suite = ambiente ? ambiente->suite() : *norvel;
        const QString anotacoes = suite.pastaSessao() + QStringLiteral("/robo.txt");
        ProgramaInstalado programa(suite, anotacoes);
        QVERIFY(programa.processo().waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(conteudo(anotacoes).contains(esperada), 180000);
        QVERIFY(programa.terminaCom(SIGTERM, 30000));
        QCOMPARE(conteudo(anotacoes).count("MENSAGEM "), 1);
        if (ambiente)
            QVERIFY(!ambiente->log().contains(QStringLiteral("CONECTADO - INICIAR BACKUP")));
    }

    // A scheduled full backup runs to its end and the program ends after it: every file it
    // leaves is whole.
    void sinalDuranteOBackupAgendado() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        const PastaSuiteTeste& suite = ambiente.suite();
        const QString pasta = suite.pasta();
        const QString destino = ambiente.novoDestino();
        ambiente.agendaHorario1(QStringLiteral("00:01:00"), destino);
        const QString nome = QStringLiteral("ZUQA") + SufixoDiaSemana(QDate::currentDate());
        ProgramaInstalado programa(suite);
        QVERIFY(programa.processo().waitForStarted());

        // The backup timer's first tick comes a minute after the start-up.
        QTRY_VERIFY_WITH_TIMEOUT(
            ambiente.log().contains(QStringLiteral("CONECTADO - INICIAR BACKUP")), 180000);
        QVERIFY(!QFile::exists(destino + u'/' + nome));
        QVERIFY(programa.terminaCom(SIGTERM, 120000));

        QCOMPARE(QDir(destino).entryList(QDir::Files | QDir::Hidden), QStringList{nome});
        QCOMPARE(RestauracaoTeste::md5(destino + u'/' + nome), RestauracaoTeste::md5(pasta + nome));
        QVERIFY(!QFile::exists(pasta + nome + QStringLiteral(".tmp")));
        QVERIFY(!ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        const QString restaurado = RestauracaoTeste::restaura(destino + u'/' + nome);
        RestauracaoTeste::removeRestaurado(restaurado);
    }

private:
    std::unique_ptr<TSinaisEncerramento> FSinais;
    Tratador FNosso = nullptr;
};

QTEST_MAIN(TstSinais)
#include "tst_Sinais.moc"
