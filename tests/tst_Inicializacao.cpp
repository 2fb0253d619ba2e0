#include "app/ufrmPrincipal.h"
#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Funcoes.h"
#include "database/untDMLocal_Server.h"
#include "database/untFirebird.h"
#include "platform/untInstanciaUnica.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <thread>

namespace {
void configura(const QString& processoServidor) {
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = ServidorFirebirdTeste::senhaSysdba();
    c.NomeProcessoFirebird = processoServidor;
    TConfiguracaoImplantacao::Define(c);
}

// The program's start-up with its data modules, as the entry creates them.
struct Programa {
    TFrmPrincipal principal;
    TDMLocal_Server servidor;
    TDMLocal_Server_Usuario usuario;

    explicit Programa(int p_PausaMs = 1) { principal.PausaEsperaServidorMs = p_PausaMs; }
    // Shows the window and waits until the start-up has run to its end, either way.
    bool iniciaAteOFim(int p_EsperaMs = 30000) {
        principal.show();
        return QTest::qWaitFor(
            [&] { return principal.TimerHide->isActive() || !principal.isVisible(); }, p_EsperaMs);
    }
};

QByteArray todosOsArquivos(const QString& pasta) {
    QByteArray tudo;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            tudo += f.readAll();
    }
    return tudo;
}
} // namespace

class TstInicializacao : public QObject {
    Q_OBJECT

private slots:
    // The factory remembers its last database for the whole process.
    void init() { TFirebird::SetCaminhoBancoAtual(QString()); }

    void esperaOServidorEDepoisSegue() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        QTemporaryDir pasta;
        const QString nome = QStringLiteral("fbfalso_%1").arg(QCoreApplication::applicationPid());
        const QString executavel = pasta.filePath(nome);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executavel));
        configura(nome);
        GravadorMensagens gravador;

        Programa p(500);
        // The start-up sleeps in the interface thread, so the server appears from another one.
        qint64 pid = 0;
        std::thread servidorAtrasado([&] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            QProcess::startDetached(executavel, {QStringLiteral("60")}, QString(), &pid);
        });
        QVERIFY(p.iniciaAteOFim(60000));
        servidorAtrasado.join();
        ::kill(static_cast<pid_t>(pid), SIGKILL);

        QVERIFY(pid > 0);
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(p.principal.PainelBancoDados->text(),
                 QStringLiteral("Banco de Dados: ") + suite.principal().textoConexao());
        QCOMPARE(p.principal.PainelExecutandoEm->text(),
                 QStringLiteral("Executando em: ") + suite.pasta());
        QVERIFY(p.principal.gv_TemBancoUsuario);
        QTRY_VERIFY_WITH_TIMEOUT(!p.principal.isVisible(), 5000);
        QVERIFY(!p.servidor.SQLCon_Local_Server.Connected());
        QVERIFY(!p.usuario.SQLCon_Local_Server_Usuario.Connected());
    }

    void semServidorDesisteNaVerificacao91() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        DefinePastaAplicacao(suite.pasta());
        configura(
            QStringLiteral("processo_que_nao_existe_%1").arg(QCoreApplication::applicationPid()));
        GravadorMensagens gravador;
        Programa p;
        QVERIFY(p.iniciaAteOFim());
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD "
                                "SERVER não está ativo neste computador."));
        QTRY_VERIFY(!p.principal.isVisible());
        QVERIFY(p.principal.PainelBancoDados->text().isEmpty());
        QVERIFY(!p.principal.TimerHide->isActive());
    }

    void linhaSemBancoUsuarioNaoAbreOutro() {
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        DefinePastaAplicacao(suite.pasta());
        configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        Programa p;
        QVERIFY(!p.principal.gv_TemBancoUsuario);
        QVERIFY(p.iniciaAteOFim());
        QVERIFY(p.principal.TimerHide->isActive());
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
        configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        Programa p;
        QVERIFY(p.iniciaAteOFim());
        const QByteArray log = todosOsArquivos(suite.pasta() + QStringLiteral("LOG"));
        QCOMPARE(
            log.contains("  Acesso ao sistema: FrmPrincipal.FormShow (Existe atualiza\xE7\xE3o "
                         "de vers\xE3o)\r\n"),
            gravaLinha);
    }

    void bancoUsuarioAusenteEncerraComMensagem2() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"), false);
        DefinePastaAplicacao(suite.pasta());
        configura(QStringLiteral("firebird"));
        GravadorMensagens gravador;
        Programa p;
        QVERIFY(p.iniciaAteOFim());
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().numero, 2);
        QVERIFY(gravador.mensagens().front().texto.contains(QStringLiteral("USUARIO.FDB")));
        QTRY_VERIFY(!p.principal.isVisible());
        QVERIFY(!p.principal.TimerHide->isActive());
    }

    void segundaExecucaoTrazAPrimeira() {
        PastaSuiteTeste suite(QStringLiteral("NORVEL"));
        const QString sentinela = QStringLiteral("Sentinela#FTP#9182");
        suite.defineImplantacao(QStringLiteral("SenhaServidorAtualizacao"), sentinela);
        const QString programa = suite.instalaPrograma();
        qputenv("XDG_RUNTIME_DIR", suite.pastaSessao().toLocal8Bit());

        QProcess primeira;
        primeira.setProcessEnvironment(suite.ambientePrograma());
        primeira.start(programa, {});
        QVERIFY(primeira.waitForStarted());
        // Up once its start-up is over and it answers the request.
        QString resposta;
        QTRY_VERIFY_WITH_TIMEOUT((resposta = TInstanciaUnica::PedeParaMostrar(2000)) == "1", 60000);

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

        QFile linha(QStringLiteral("/proc/%1/cmdline").arg(primeira.processId()));
        QVERIFY(linha.open(QIODevice::ReadOnly));
        const QByteArray comando = linha.readAll();
        const QByteArray arquivos = todosOsArquivos(suite.pasta());
        const QByteArray saida = primeira.readAllStandardOutput() + primeira.readAllStandardError();
        for (const QString& segredo : {sentinela, ServidorFirebirdTeste::senhaSysdba()}) {
            QVERIFY(!comando.contains(segredo.toUtf8()));
            QVERIFY(!arquivos.contains(segredo.toUtf8()));
            QVERIFY(!saida.contains(segredo.toUtf8()));
        }
        primeira.kill();
        primeira.waitForFinished();
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_MAIN(TstInicializacao)
#include "tst_Inicializacao.moc"
