/*
 * Checks the program's start-up: the wait for the database server's process, the main window's
 * steps once it is found, and a second launch that hands over to the first. TEsperaServidor is
 * first driven alone, with a counter in place of the process search and pauses of milliseconds.
 * The window tests then build a PastaSuiteTeste, point the application folder at it, name the
 * process to look for, and only after that create GravadorMensagens and ProgramaTeste. The
 * application folder, the clock and the factory's last database belong to the whole process, so a
 * change lasts until it is undone.
 */
#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untFirebird.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untInstanciaUnica.h"
#include "shell/app/ufrmPrincipal.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProgramaTeste.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

class TstInicializacao : public QObject {
    Q_OBJECT

private slots:
    // The factory remembers its last database for the whole process.
    void init() { TFirebird::SetCaminhoBancoAtual(QString()); }

    // One check at once, one after each pause while the process is absent, and a further pause
    // once it is found; the 91st failed check gives up, or, without limit, tells of it once and
    // checks on.
    void esperaPeloServidor_data() {
        QTest::addColumn<bool>("semLimite");
        QTest::addColumn<int>("aparece"); // the check that finds the process; 0: none does
        QTest::addColumn<int>("verificacoes");
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<int>("atrasos");
        QTest::newRow("já ativo") << false << 1 << 1 << true << 0;
        QTest::newRow("na segunda") << false << 2 << 2 << true << 0;
        // Check 91 is the last with a limit and may still succeed; only its failure ends the wait.
        QTest::newRow("na última") << false << 91 << 91 << true << 0;
        QTest::newRow("nunca") << false << 0 << 91 << false << 0;
        QTest::newRow("sem limite, na última") << true << 91 << 91 << true << 0;
        QTest::newRow("sem limite, na seguinte") << true << 92 << 92 << true << 1;
        QTest::newRow("sem limite, muito depois") << true << 250 << 250 << true << 1;
    }

    void esperaPeloServidor() {
        QFETCH(bool, semLimite);
        QFETCH(int, aparece);
        QFETCH(int, verificacoes);
        QFETCH(bool, encontrado);
        QFETCH(int, atrasos);
        constexpr int kPausaMs = 10;
        int feitas = 0;
        // True at exactly one check. With aparece at 0 it never matches, because feitas is already
        // 1 at the first comparison.
        TEsperaServidor espera([&] { return ++feitas == aparece; });
        QSignalSpy achou(&espera, &TEsperaServidor::Encontrado);
        QSignalSpy desistiu(&espera, &TEsperaServidor::Desistiu);
        QSignalSpy atrasou(&espera, &TEsperaServidor::Atrasado);
        QElapsedTimer tempo;
        tempo.start();

        espera.Inicia(kPausaMs, semLimite ? TEsperaServidor::Limite::Nenhum
                                          : TEsperaServidor::Limite::Verificacao91);
        // Inicia makes the first check itself, before returning; the result is announced only
        // after a pause, even when that check succeeded.
        QCOMPARE(feitas, 1);
        QVERIFY(achou.isEmpty() && desistiu.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(achou.count() + desistiu.count(), 1, 20000);
        const qint64 decorrido = tempo.elapsed();
        // Five more pauses give a wait that failed to stop the time to make further checks or
        // signals, which the counts below would show.
        QTest::qWait(5 * kPausaMs);

        QCOMPARE(feitas, verificacoes);
        QCOMPARE(achou.count(), encontrado ? 1 : 0);
        QCOMPARE(desistiu.count(), encontrado ? 0 : 1);
        QCOMPARE(atrasou.count(), atrasos);
        // Finding the process on check n takes n - 1 pauses between checks and one more before the
        // signal, so n; giving up comes right at check 91, after 90 pauses. With 10 ms pauses that
        // is 910 ms against 900 ms for 91 checks, and the 9 / 10 below lets timers fire a little
        // early, down to 819 and 810 ms.
        const int pausas = encontrado ? verificacoes : verificacoes - 1;
        QVERIFY2(decorrido >= pausas * kPausaMs * 9 / 10, qPrintable(QString::number(decorrido)));
    }

    // The notice of a late server may hold the thread in a box: the checks go on behind it.
    void esperaSegueAtrasDoAviso() {
        int feitas = 0;
        TEsperaServidor espera([&] { return ++feitas == 95; });
        QSignalSpy achou(&espera, &TEsperaServidor::Encontrado);
        bool achouNoAviso = false;
        // The slot runs inside the emit and waits in a nested event loop. It sees Encontrado only
        // if the checks keep running meanwhile: check 91 raises the notice and check 95 finds the
        // process, four checks later. A wait that went on only after the slot returned would time
        // out here and leave achouNoAviso false.
        connect(&espera, &TEsperaServidor::Atrasado, this,
                [&] { achouNoAviso = QTest::qWaitFor([&] { return !achou.isEmpty(); }, 10000); });
        espera.Inicia(1, TEsperaServidor::Limite::Nenhum);
        QTRY_COMPARE_WITH_TIMEOUT(achou.count(), 1, 20000);
        QVERIFY(achouNoAviso);
    }

    // A log line at each five minutes of the program's clock without the process, one at most
    // per check: a clock that jumped gives one line, and the next at the following mark.
    void esperaRegistraACadaCincoMinutos() {
        QTemporaryDir pasta;
        DefinePastaAplicacao(pasta.path());
        const QDateTime inicio(QDate(2024, 3, 4), QTime(8, 0));
        Relogio::define(inicio);
        // A failed QCOMPARE returns from the test at once, so the guard puts the clock and the
        // folder back on that path too, and does so before pasta is destroyed.
        const auto restaura = qScopeGuard([] {
            Relogio::define(QDateTime());
            DefinePastaAplicacao(QString());
        });
        int feitas = 0;
        TEsperaServidor espera([&] {
            ++feitas;
            return false;
        });
        const auto linhas = [&pasta] {
            QStringList encontradas;
            const QString log =
                QString::fromLatin1(TodosOsArquivos(pasta.filePath(QStringLiteral("LOG"))));
            for (const QString& linha : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                encontradas << linha.mid(10);
            return encontradas;
        };
        // Each moment of the clock for a few checks.
        const auto aos = [&](int p_Segundos) {
            Relogio::define(inicio.addSecs(p_Segundos));
            // Waiting for three more checks makes sure that at least one ran entirely after the
            // clock was moved.
            const int ate = feitas + 3;
            QTRY_VERIFY(feitas >= ate);
        };

        espera.Inicia(1, TEsperaServidor::Limite::Nenhum);
        aos(4 * 60 + 59);
        QCOMPARE(linhas(), QStringList{});
        aos(5 * 60);
        aos(9 * 60);
        QCOMPARE(linhas(), QStringList{TEsperaServidor::LinhaEspera(5)});
        // The jump from 9:00 to 31:30 passes the marks at 10, 15, 20, 25 and 30 minutes but gives
        // one line, with the 31 minutes really elapsed. The next line comes at 35, not at 36:
        // marks stay multiples of five from the start and are not counted from the last line.
        aos(31 * 60 + 30);
        aos(34 * 60);
        aos(35 * 60);
        QCOMPARE(linhas(),
                 (QStringList{TEsperaServidor::LinhaEspera(5), TEsperaServidor::LinhaEspera(31),
                              TEsperaServidor::LinhaEspera(35)}));
    }

    void esperaOServidorEDepoisSegue() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        QTemporaryDir pasta;
        // The process number makes the name unlike that of other running programs, so only the
        // copy of sleep started below can be taken for the server.
        const QString nome = QStringLiteral("fbfalso_%1").arg(QCoreApplication::applicationPid());
        const QString executavel = pasta.filePath(nome);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executavel));
        ProgramaTeste::configura(nome);
        GravadorMensagens gravador;

        ProgramaTeste p(500);
        // The wait leaves the interface thread free: the server appears from one of its timers.
        qint64 pid = 0;
        // Starts as true, so the check below fails if the timer never ran.
        bool usavelNaEspera = true;
        // The wait must keep the event loop turning for this timer to fire. It notes whether the
        // window is enabled and then starts the process that the wait looks for.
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
        QTRY_VERIFY_WITH_TIMEOUT(!p.principal.isVisible(), 5000);
        QVERIFY(!p.servidor.SQLCon_Local_Server.Connected());
        QVERIFY(!p.usuario.SQLCon_Local_Server_Usuario.Connected());
    }

    // The windowed program tells once that the server is late and goes on waiting, with a log
    // line every five minutes; when the server comes, the start-up goes on.
    void semServidorAvisaUmaVezEContinuaEsperando() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        QTemporaryDir pasta;
        const QString nome = QStringLiteral("fbtarde_%1").arg(QCoreApplication::applicationPid());
        const QString executavel = pasta.filePath(nome);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executavel));
        ProgramaTeste::configura(nome);
        const QDateTime inicio = QDateTime::currentDateTime();
        // Setting the clock by hand lets the test reach the five-minute mark without waiting for
        // it.
        Relogio::define(inicio);
        const auto restaura = qScopeGuard([] { Relogio::define(QDateTime()); });
        GravadorMensagens gravador;
        ProgramaTeste p;
        p.principal.show();

        QTRY_COMPARE_WITH_TIMEOUT(gravador.mensagens().size(), std::size_t(1), 30000);
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD "
                                "SERVER não está ativo neste computador."));
        Relogio::define(inicio.addSecs(5 * 60));
        // The log is written in Windows-1252, so the expected line is encoded before the bytes are
        // searched.
        const QByteArray linha = Windows1252::codifica(TEsperaServidor::LinhaEspera(5));
        QTRY_VERIFY_WITH_TIMEOUT(
            TodosOsArquivos(suite.pasta() + QStringLiteral("LOG")).contains(linha), 30000);
        QVERIFY(p.principal.isVisible());
        QVERIFY(!p.principal.isEnabled());
        QVERIFY(!p.timerHide()->isActive());
        QVERIFY(p.painel("PainelBancoDados").isEmpty());

        qint64 pid = 0;
        QVERIFY(QProcess::startDetached(executavel, {QStringLiteral("60")}, QString(), &pid));
        const auto terminaServidor =
            qScopeGuard([pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
        // The hide timer was still stopped during the wait, so its activity shows that the
        // start-up moved on once the process appeared.
        QTRY_VERIFY_WITH_TIMEOUT(p.timerHide()->isActive(), 30000);
        QVERIFY(p.principal.isEnabled());
        QCOMPARE(p.painel("PainelBancoDados"),
                 QStringLiteral("Banco de Dados: ") + suite.principal().textoConexao());
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
    }

    void linhaSemBancoUsuarioNaoAbreOutro() {
        // The second argument leaves out the user database. This line works without it, so the
        // start-up ends normally and with no message, while NORVEL in
        // bancoUsuarioAusenteEncerraComMensagem2 stops at the same gap.
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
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
        suite.principal().executa(QStringLiteral("UPDATE UC_MODULOS SET NOMEEXECUTAVEL = '%1'")
                                      .arg(TFrmPrincipal::NomeArquivoPrograma()));
        DefinePastaAplicacao(suite.pasta());
        ProgramaTeste::configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        const QByteArray log = TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"));
        // The bytes E7 and E3 are ç and ã in Windows-1252, the log's encoding. Comparing with
        // gravaLinha also checks that the line is absent when no version is registered.
        QCOMPARE(
            log.contains("  Acesso ao sistema: FrmPrincipal.FormShow (Existe atualiza\xE7\xE3o "
                         "de vers\xE3o)\r\n"),
            gravaLinha);
    }

    // The update terminal of a site without a verified full backup says so as soon as it
    // starts, and checks again every hour.
    void terminalDeAtualizacaoAvisaSemBackupNaPartida() {
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        // Parameter 6 holds the name of the update terminal; setting it to this computer makes the
        // test run as that terminal.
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
        // One numbered message names the missing file, then the window goes away without the hide
        // timer having been started.
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().numero, 2);
        QVERIFY(gravador.mensagens().front().texto.contains(QStringLiteral("USUARIO.FDB")));
        QTRY_VERIFY(!p.principal.isVisible());
        QVERIFY(!p.timerHide()->isActive());
    }

    void segundaExecucaoTrazAPrimeira() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        const QString sentinela = QStringLiteral("Sentinela#FTP#9182");
        suite.defineImplantacao(QStringLiteral("SenhaServidorAtualizacao"), sentinela);
        const QString programa = suite.instalaPrograma();
        // PedeParaMostrar runs in the test's own process, which has to use the same session folder
        // as the launched program to reach it.
        qputenv("XDG_RUNTIME_DIR", suite.pastaSessao().toLocal8Bit());

        QProcess primeira;
        primeira.setProcessEnvironment(suite.ambientePrograma());
        primeira.start(programa, {});
        QVERIFY(primeira.waitForStarted());
        // Up once it answers the request, and its start-up over once the backup engine has read
        // this terminal's settings.
        QString resposta;
        // Each attempt asks the first program to show itself; the reply 1 means it is up and
        // listening. The second launch must come after this, otherwise the two could race to be
        // first.
        QTRY_VERIFY_WITH_TIMEOUT((resposta = TInstanciaUnica::PedeParaMostrar(2000)) == "1", 60000);
        QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"))
                                     .contains("DIDUVU - CarregarDadosBackup = "),
                                 60000);

        QProcess segunda;
        segunda.setProcessEnvironment(suite.ambientePrograma());
        QElapsedTimer tempo;
        tempo.start();
        segunda.start(programa, {});
        QVERIFY(segunda.waitForFinished(15000));
        QCOMPARE(segunda.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segunda.exitCode(), 0);
        QVERIFY(tempo.elapsed() < 10000);
        QCOMPARE(primeira.state(), QProcess::Running);

        // Linux keeps a process's arguments here only while the process exists, so this is read
        // before the kill.
        QFile linha(QStringLiteral("/proc/%1/cmdline").arg(primeira.processId()));
        QVERIFY(linha.open(QIODevice::ReadOnly));
        const QByteArray comando = linha.readAll();
        const QByteArray arquivos = TodosOsArquivos(suite.pasta());
        const QByteArray saida = primeira.readAllStandardOutput() + primeira.readAllStandardError();
        // Neither password may appear in the command line, in the files of the folder or in what
        // the first program printed.
        for (const QString& segredo : {sentinela, ServidorFirebirdTeste::senhaSysdba()}) {
            QVERIFY(!comando.contains(segredo.toUtf8()));
            QVERIFY(!arquivos.contains(segredo.toUtf8()));
            QVERIFY(!saida.contains(segredo.toUtf8()));
        }
        // Waiting after the kill makes sure the program is gone before the suite goes out of
        // scope.
        primeira.kill();
        primeira.waitForFinished();
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_MAIN(TstInicializacao)
#include "tst_Inicializacao.moc"
