/*
 * Checks how the program starts: the wait for the database server process, the messages and panels
 * that result, and a second launch that gives way to the first. The tests that run the start in
 * this process share one order: build a PastaSuiteTeste, point the application at its folder, tell
 * ProgramaTeste which process name to wait for, put up a GravadorMensagens, then create the
 * ProgramaTeste and call iniciaAteOFim. The first test drives TEsperaServidor alone with a counted
 * check. The last one launches the installed program as real processes and watches them from
 * outside.
 */
#include "app/ufrmPrincipal.h"
#include "app/untEsperaServidor.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Rede.h"
#include "database/untFirebird.h"
#include "platform/untInstanciaUnica.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProgramaTeste.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>

class TstInicializacao : public QObject {
    Q_OBJECT

private slots:
    // The factory remembers its last database for the whole process.
    void init() { TFirebird::SetCaminhoBancoAtual(QString()); }

    // One check at once, one after each pause while the process is absent, and a further pause
    // once it is found; the 91st failed check gives up.
    void esperaPeloServidor_data() {
        QTest::addColumn<int>("aparece"); // the check that finds the process; 0: none does
        QTest::addColumn<int>("verificacoes");
        QTest::addColumn<bool>("encontrado");
        QTest::newRow("já ativo") << 1 << 1 << true;
        QTest::newRow("na segunda") << 2 << 2 << true;
        // The last check that may still succeed: a process seen at check 91 counts as found, while
        // the next row fails the same 91 checks and gives up.
        QTest::newRow("na última") << 91 << 91 << true;
        QTest::newRow("nunca") << 0 << 91 << false;
    }

    void esperaPeloServidor() {
        QFETCH(int, aparece);
        QFETCH(int, verificacoes);
        QFETCH(bool, encontrado);
        constexpr int kPausaMs = 10;
        int feitas = 0;
        // The count is raised before the comparison, so it starts at 1 and the value 0 can never
        // match: that row stays without a server.
        TEsperaServidor espera([&] { return ++feitas == aparece; });
        QSignalSpy achou(&espera, &TEsperaServidor::Encontrado);
        QSignalSpy desistiu(&espera, &TEsperaServidor::Desistiu);
        QElapsedTimer tempo;
        tempo.start();

        espera.Inicia(kPausaMs);
        // The first check runs inside Inicia itself, but its outcome is not signalled there: even
        // for "já ativo" both spies must still be empty at this point.
        QCOMPARE(feitas, 1);
        QVERIFY(achou.isEmpty() && desistiu.isEmpty());
        // Adding both counts ends the wait on either outcome, so a wrong signal fails in the
        // comparisons below and not by a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(achou.count() + desistiu.count(), 1, 10000);
        const qint64 decorrido = tempo.elapsed();
        // Five more pauses give a surplus check or a second signal time to happen and upset the
        // exact counts that follow.
        QTest::qWait(5 * kPausaMs);

        QCOMPARE(feitas, verificacoes);
        QCOMPARE(achou.count(), encontrado ? 1 : 0);
        QCOMPARE(desistiu.count(), encontrado ? 0 : 1);
        // A hit is followed by one more pause, so pauses equal checks: 1 for "já ativo", 91 for
        // "na última". Giving up comes straight after check 91, which leaves 90 pauses.
        const int pausas = encontrado ? verificacoes : verificacoes - 1;
        // One tenth is allowed for timers that fire slightly early: with 90 pauses of 10 ms the
        // wait must have lasted at least 810 ms.
        QVERIFY2(decorrido >= pausas * kPausaMs * 9 / 10, qPrintable(QString::number(decorrido)));
    }

    void esperaOServidorEDepoisSegue() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        QTemporaryDir pasta;
        // The test's own process id makes the name unique, so a server already running on the
        // machine cannot satisfy the wait.
        const QString nome = QStringLiteral("fbfalso_%1").arg(QCoreApplication::applicationPid());
        const QString executavel = pasta.filePath(nome);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executavel));
        ProgramaTeste::configura(nome);
        GravadorMensagens gravador;

        ProgramaTeste p(500);
        // The wait leaves the interface thread free: the server appears from one of its timers.
        qint64 pid = 0;
        // Starts as true, and pid as 0, so a timer that never fires during the wait fails the
        // checks below.
        bool usavelNaEspera = true;
        QTimer::singleShot(3000, [&] {
            usavelNaEspera = p.principal.isEnabled();
            QProcess::startDetached(executavel, {QStringLiteral("60")}, QString(), &pid);
        });
        QVERIFY(p.iniciaAteOFim(60000));
        ::kill(static_cast<pid_t>(pid), SIGKILL);

        QVERIFY(pid > 0);
        QVERIFY(!usavelNaEspera);
        QVERIFY(p.principal.isEnabled());
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(p.painel("PainelBancoDados"),
                 QStringLiteral("Banco de Dados: ") + suite.principal().textoConexao());
        QCOMPARE(p.painel("PainelExecutandoEm"), QStringLiteral("Executando em: ") + suite.pasta());
        QVERIFY(p.principal.gv_TemBancoUsuario);
        // The window hides itself some time after the start is over, hence the retry; by then both
        // database connections must be closed again.
        QTRY_VERIFY_WITH_TIMEOUT(!p.principal.isVisible(), 5000);
        QVERIFY(!p.servidor.SQLCon_Local_Server.Connected());
        QVERIFY(!p.usuario.SQLCon_Local_Server_Usuario.Connected());
    }

    void semServidorDesisteNaVerificacao91() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(
            QStringLiteral("processo_que_nao_existe_%1").arg(QCoreApplication::applicationPid()));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        // Exactly one message: giving up after the last check must not lead on to a database error
        // as well.
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD "
                                "SERVER não está ativo neste computador."));
        QTRY_VERIFY(!p.principal.isVisible());
        QVERIFY(p.painel("PainelBancoDados").isEmpty());
        // On this path the window is hidden without the hide timer, which a successful start
        // leaves active, as linhaSemBancoUsuarioNaoAbreOutro checks.
        QVERIFY(!p.timerHide()->isActive());
    }

    void linhaSemBancoUsuarioNaoAbreOutro() {
        // The same false with NORVEL ends in message 2 in bancoUsuarioAusenteEncerraComMensagem2;
        // with TABRIM the start must go through silently.
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        // Read before the start runs, so the flag has to be settled once the program object
        // exists.
        QVERIFY(!p.principal.gv_TemBancoUsuario);
        QVERIFY(p.iniciaAteOFim());
        QVERIFY(p.timerHide()->isActive());
        QVERIFY2(gravador.mensagens().empty(), qPrintable(gravador.textos().join(u'|')));
    }

    void versaoRegistradaMaisNovaGravaOLog_data() {
        QTest::addColumn<QString>("registrada");
        QTest::addColumn<bool>("gravaLinha");
        QTest::newRow("mais nova") << "9.0.0.0" << true;
        QTest::newRow("nenhuma") << "" << false;
    }

    void versaoRegistradaMaisNovaGravaOLog() {
        QFETCH(QString, registrada);
        QFETCH(bool, gravaLinha);
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        if (!registrada.isEmpty())
            suite.principal().executa(
                QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES "
                               "(1, 1, '%1')")
                    .arg(registrada));
        // There is no WHERE, so each module row takes the file name this test program reports, and
        // the version inserted above belongs to the running program whichever module it refers to.
        suite.principal().executa(QStringLiteral("UPDATE UC_MODULOS SET NOMEEXECUTAVEL = '%1'")
                                      .arg(TFrmPrincipal::NomeArquivoPrograma()));
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        const QByteArray log = TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"));
        // The log is compared as raw bytes: the accented letters take one byte each, not two as in
        // UTF-8, and the line ends in CR LF.
        QCOMPARE(
            log.contains("  Acesso ao sistema: FrmPrincipal.FormShow (Existe atualiza\xE7\xE3o "
                         "de vers\xE3o)\r\n"),
            gravaLinha);
    }

    // The update terminal of a site without a verified full backup says so as soon as it
    // starts, and checks again every hour.
    void terminalDeAtualizacaoAvisaSemBackupNaPartida() {
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        // Parameter 6 names the update terminal; writing this computer's own identification there
        // makes the test play that role.
        suite.principal().executa(
            QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = '%1' WHERE ID_PARAMETRO = 6")
                .arg(RetornaNomeComputadorComMacAddress()));
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        const auto alertas = gravador.doTipo(MensagemExibida::Tipo::Alerta);
        QCOMPARE(alertas.size(), std::size_t(1));
        QVERIFY2(alertas.front().texto.startsWith(QStringLiteral(
                     "Nenhum backup completo verificado do sistema foi encontrado.")),
                 qPrintable(alertas.front().texto));
        // The lookup goes by object name, so renaming the timer object gives null here and fails
        // the next check.
        const auto* timer = p.principal.findChild<QTimer*>(QStringLiteral("TimerAlertaBackup"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 3600 * 1000);
    }

    void bancoUsuarioAusenteEncerraComMensagem2() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"), false);
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().numero, 2);
        QVERIFY(gravador.mensagens().front().texto.contains(QStringLiteral("USUARIO.FDB")));
        QTRY_VERIFY(!p.principal.isVisible());
        QVERIFY(!p.timerHide()->isActive());
    }

    void segundaExecucaoTrazAPrimeira() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        // A value that occurs nowhere else, so finding it in a file, an argument or the output can
        // only mean that the setting leaked.
        const QString sentinela = QStringLiteral("Sentinela#FTP#9182");
        suite.defineImplantacao(QStringLiteral("SenhaServidorAtualizacao"), sentinela);
        const QString programa = suite.instalaPrograma();
        // PedeParaMostrar runs in this test process, which therefore needs the suite's session
        // folder too, or it would look for the first program in the user's own session.
        qputenv("XDG_RUNTIME_DIR", suite.pastaSessao().toLocal8Bit());

        QProcess primeira;
        primeira.setProcessEnvironment(suite.ambientePrograma());
        primeira.start(programa, {});
        QVERIFY(primeira.waitForStarted());
        // Up once it answers the request, and its start-up over once the backup engine has read
        // this terminal's settings.
        QString resposta;
        // The assignment sits inside the retried expression, so each attempt sends a new request
        // until the answer is "1".
        QTRY_VERIFY_WITH_TIMEOUT((resposta = TInstanciaUnica::PedeParaMostrar(2000)) == "1", 60000);
        QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"))
                                     .contains("DIDUVU - CarregarDadosBackup = "),
                                 60000);

        QProcess segunda;
        segunda.setProcessEnvironment(suite.ambientePrograma());
        QElapsedTimer tempo;
        tempo.start();
        segunda.start(programa, {});
        // The second program has to end by itself with code 0; the 15 s only bound the wait, and
        // the limit that counts is the 10 s below.
        QVERIFY(segunda.waitForFinished(15000));
        QCOMPARE(segunda.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segunda.exitCode(), 0);
        QVERIFY(tempo.elapsed() < 10000);
        QCOMPARE(primeira.state(), QProcess::Running);

        // Linux shows a process's arguments to other processes here, so a password passed on the
        // command line would be readable.
        QFile linha(QStringLiteral("/proc/%1/cmdline").arg(primeira.processId()));
        QVERIFY(linha.open(QIODevice::ReadOnly));
        const QByteArray comando = linha.readAll();
        const QByteArray arquivos = TodosOsArquivos(suite.pasta());
        const QByteArray saida = primeira.readAllStandardOutput() + primeira.readAllStandardError();
        for (const QString& segredo : {sentinela, ServidorFirebirdTeste::senhaSysdba()}) {
            QVERIFY(!comando.contains(segredo.toUtf8()));
            QVERIFY(!arquivos.contains(segredo.toUtf8()));
            QVERIFY(!saida.contains(segredo.toUtf8()));
        }
        // The first program would go on running, so it is ended and waited for while the suite's
        // folder still exists.
        primeira.kill();
        primeira.waitForFinished();
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_MAIN(TstInicializacao)
#include "tst_Inicializacao.moc"
