/*
 * Drives the update page in a real main window, against a local FTP server and a test database,
 * and checks what the user sees, what the server was asked for and which rows remain. Server,
 * environment and backup engine are built once; init gives each test a fresh window, clock and
 * published versions, and cleanup puts the database rows back. Messages go to a recorder or a hook
 * that answers them, so a click runs through to its result. A second class checks the transfer
 * progress alone on a set clock, and main runs both classes.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/Windows1252.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untRestricaoIP.h"
#include "shell/app/ufrmPrincipal.h"
#include "shell/update/ufrmPaginaAtualizacoes.h"
#include "shell/update/untFluxoAtualizacao.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {
const QString kVersoes = QStringLiteral("/httpdocs/norvel_2012/versao_e_modulos_norvel_2012.ini");
const QString kCliente = QStringLiteral("/httpdocs/versao_cliente/00000000000191.ini");
// The key of both version entries, with its accented letters as escapes; arquivoVersoes turns each
// into a single Windows-1252 byte.
const QString kUltima = QStringLiteral("\u00DAltimaVers\u00E3o");
const QString kAlerta = QStringLiteral("Existem atualizações disponíveis.");
const QString kNadaNovo = QStringLiteral("Nenhuma atualização disponível no momento.");
const QString kNaoEhServidor = QStringLiteral("Este computador não é um Servidor de Atualizações.");
const QStringList kLinhasEncontradas{
    QStringLiteral("Existem atualizações de Banco de Dados - NORVEL:"),
    QStringLiteral("Atualizar da versão: 1.0.0 para: 1.0.1"), QStringLiteral(" "),
    QStringLiteral("MÓDULO DIDUVU - Atualizar para versão: 1.0.0.2"), QStringLiteral(" ")};

// The version file of the NORVEL line: the database's latest version and the program's own.
QByteArray arquivoVersoes(const QString& p_Banco, const QString& p_Diduvu) {
    // The three values are filled in by one call, so a percent sign inside a value is not taken
    // for a place marker. The key is used twice through %1.
    return Windows1252::codifica(
        QStringLiteral(
            "[NORVEL]\r\nID=MIRAX\r\n[BANCO_MIRAX]\r\n%1=%2\r\n[MIRAX_DIDUVU]\r\n%1=%3\r\n")
            .arg(kUltima, p_Banco, p_Diduvu));
}

// A client version file of 8 MiB, whose download takes a while.
QByteArray clienteGrande() {
    QByteArray cliente("[BDMIRAX]\r\nversao=1.0.0\r\n");
    // The padding is made of INI comment lines of 82 bytes each, so the version read stays 1.0.0.
    // The 25 bytes of the header and 102300 lines give 8388625 bytes, the first size not below 8
    // MiB.
    while (cliente.size() < 8 * 1024 * 1024)
        cliente += "; " + QByteArray(78, 'x') + "\r\n";
    return cliente;
}

int conta(const QString& p_Texto, const QString& p_Trecho) {
    return static_cast<int>(p_Texto.count(p_Trecho));
}

// The four step pictures, first to last.
QList<int> passos(const TPaginaAtualizacoes& p) {
    return {p.ImgAtualizacaoInicio->Indice(), p.imgImgAtualizacaoBancoDados->Indice(),
            p.imgImgAtualizacaoModulos->Indice(), p.ImgAtualizacaoFinal->Indice()};
}

// The fourth picture starts at 2, not at 0. A completed run shows 1, 2, 2, 4 instead.
const QList<int> kPassosReiniciados{0, 0, 0, 2};
const QString kConectados = QStringLiteral("Existem computadores conectados no sistema.");
const QString kPerguntaConectados = QStringLiteral(
    "Existem computadores conectados no sistema.\r\nAtualizar o Banco de Dados assim mesmo?");

// The server's user writes the backups into the suite folder: it must reach it from /tmp on.
void abreParaOServidor(const QString& p_Pasta) {
    QDir pasta(p_Pasta);
    const QString temp = QDir(QDir::tempPath()).absolutePath();
    // Climbs from the folder to the one just below the temporary folder, opening each level, since
    // one closed level on the way would block the server's user. For /tmp/a/b it opens b, then a,
    // and stops at /tmp. A folder outside the temporary one is left as it is.
    while (pasta.absolutePath().startsWith(temp + u'/')) {
        QFile::setPermissions(pasta.absolutePath(), QFileDevice::Permissions(0x7777));
        pasta.cdUp();
    }
}

enum class Saida { Voltar, Sair };
} // namespace

// Lets the enum be a column of a data table. The macro must stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Saida)

class TstPaginaAtualizacoes : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;
    // Built on the server above, so it must be created after it and destroyed before it.
    std::unique_ptr<AmbienteAtualizacaoTeste> FAmbiente;
    // The backup engine is constructed with this object, which is therefore declared before it.
    TExclusaoBackups FExclusao;
    std::unique_ptr<TMotorBackupRegistrado> FMotorBackup;
    std::unique_ptr<TFrmPrincipal> FJanela;
    // This and the page pointer belong to the window and are looked up again by criaJanela. They
    // point at nothing valid once cleanup has destroyed the window.
    TFluxoAtualizacao* FFluxo = nullptr;
    TPaginaAtualizacoes* FPagina = nullptr;

    const BancoTeste& principal() const { return FAmbiente->suite().principal(); }

    // Finds a child by type and object name. A missing one ends the whole run with its name, so
    // callers use the result without a null check.
    template <typename T> T* filho(const char* p_Nome) const {
        T* achado = FJanela->findChild<T*>(QString::fromLatin1(p_Nome));
        if (!achado)
            qFatal("%s not found", p_Nome);
        return achado;
    }
    QTimer* timerUpdate() const { return filho<QTimer>("TimerUpdate"); }
    QString paginaAtual() const {
        return filho<QStackedWidget>("PgCntrlPrincipal")->currentWidget()->objectName();
    }
    QString subPaginaAtual() const {
        return FPagina->pgcPgCntrlAtualizacao->currentWidget()->objectName();
    }

    // Writes which computer is the update terminal. With the identity of this computer the page
    // opens; with another one the flow refuses and stops its timer.
    void defineTerminal(const QString& p_Identidade) {
        principal().executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = %1 WHERE "
                                           "ID_PARAMETRO = 6")
                                .arg(TextoSQL(p_Identidade)));
    }

    // Replaces the file on the server, so it affects only searches made afterwards. Tests that
    // need other versions than those of init call it before they search.
    void publica(const QString& p_Banco, const QString& p_Diduvu) {
        FServidor->grava(kVersoes, arquivoVersoes(p_Banco, p_Diduvu));
    }

    // The window as its start-up leaves it on the update terminal.
    void criaJanela() {
        FJanela = std::make_unique<TFrmPrincipal>();
        FJanela->gv_SistemaJaIniciado = true;
        FJanela->show();
        FFluxo = filho<TFluxoAtualizacao>("FluxoAtualizacao");
        FPagina = filho<TPaginaAtualizacoes>("PaginaAtualizacoes");
    }

    // p_Acao on this thread, the windows', each time it serves its events while a request of
    // the update server's client runs on a worker; until the answer is destroyed.
    std::unique_ptr<QTimer> duranteOsPedidos(std::function<void()> p_Acao) {
        // The caller must keep the returned timer, because its destruction ends the calls. It has
        // to be declared after the variables the action captures, so that it goes first.
        auto timer = std::make_unique<QTimer>();
        // The action can run many times during one request, and again in the next request. Callers
        // that want it once keep a flag or a counter.
        QObject::connect(timer.get(), &QTimer::timeout, [this, acao = std::move(p_Acao)] {
            if (FFluxo->IdFTPMIRAX.Ocupado())
                acao();
        });
        // An interval of zero fires whenever the event loop has nothing else waiting, which gives
        // a chance to act even in short requests.
        timer->start(0);
        return timer;
    }

    // Works only on the update terminal. A failed check returns from this helper alone: the test
    // is marked as failed, but its next lines still run.
    void abrePagina() {
        FFluxo->BtBtnAtualizacoesClick();
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtAtualizacoes"));
    }

    // The page opened and searched, its list shown.
    void pesquisaComSucesso() {
        // Needs a published version newer than the installed one, since a search that finds
        // nothing shows a message and goes back home.
        abrePagina();
        // Lives only as long as this helper, so the test can set up its own recorder afterwards
        // and see just the messages of its own steps.
        GravadorMensagens gravador;
        FFluxo->btnBtnProcurarNovasAtualizacoesClick();
        QCOMPARE(gravador.textos(), QStringList());
        QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));
    }

    // The IPs of UC_RESTRICAO_IP, in key order.
    QStringList restricoes() const {
        QStringList ips;
        // The inner query does the ordering, so LIST joins rows that are already sorted.
        const QString texto = principal()
                                  .valor(QStringLiteral("SELECT LIST(IP, '|') FROM (SELECT IP "
                                                        "FROM UC_RESTRICAO_IP ORDER BY "
                                                        "IDUC_RESTRICAO_IP)"))
                                  .toString();
        // LIST over no rows gives null, read here as empty text. Splitting that would give a list
        // with one empty item instead of an empty list.
        return texto.isEmpty() ? ips : texto.split(u'|');
    }

private slots:
    void initTestCase() {
        // Each test closes its window. Without this, closing the last one would ask the
        // application to quit while later tests still need its event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        FServidor = std::make_unique<ServidorFtpTeste>();
        FServidor->inicia();
        FAmbiente = std::make_unique<AmbienteAtualizacaoTeste>(*FServidor);
        principal().executa(QStringLiteral(
            "INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (10, 1, '1.0.0.1')"));
        abreParaOServidor(FAmbiente->suite().pasta());
        FMotorBackup = std::make_unique<TMotorBackupRegistrado>(FExclusao);
        ConfiguraBackupLinux(FMotorBackup->Motor(), FAmbiente->suite().pasta());
    }

    void init() {
        Relogio::define(QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)));
        // By default both the database and the program have something new.
        publica(QStringLiteral("1.0.1"), QStringLiteral("1.0.0.2"));
        FServidor->grava(kCliente, "[BDMIRAX]\r\nversao=1.0.0\r\n");
        criaJanela();
        // The identity comes from the window, so the window must exist first, and the flow is
        // started only once the parameter names this computer.
        defineTerminal(FJanela->gv_NomeComputadorComMacAddres);
        QVERIFY(FFluxo->Inicia());
        // Cleared last, so the logs a test reads hold nothing of the start-up above.
        FServidor->limpaLog();
        FAmbiente->limpaLogs();
    }

    void cleanup() {
        // The window goes first, so none of its timers or forms is still at work while the rows
        // are put back.
        FJanela.reset();
        Relogio::define(QDateTime());
        principal().executa(QStringLiteral("DELETE FROM UC_USERSLOGGED"));
        principal().executa(QStringLiteral("DELETE FROM UC_RESTRICAO_IP"));
        // A run that completes leaves the database at 1.0.1; the next test expects to start from
        // 1.0.0.
        principal().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.0.0'"));
    }

    // Takes things down in the reverse of their creation: the engine works in the environment's
    // folder, and the environment uses the server.
    void cleanupTestCase() {
        FMotorBackup.reset();
        FAmbiente.reset();
        FServidor.reset();
    }

    // Reached without TLS, the page warns the first time it opens in a run, and each login
    // leaves its line in the log; with TLS it says nothing of it.
    void avisoSemTls_data() {
        QTest::addColumn<QString>("semTls");
        QTest::newRow("sem TLS") << "S";
        QTest::newRow("com TLS") << "N";
    }

    void avisoSemTls() {
        QFETCH(QString, semTls);
        // Starts from the settings in force and changes one field, so the address, user and
        // password of the test server stay as they are.
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.ServidorAtualizacaoSemTls = semTls;
        TConfiguracaoImplantacao::Define(c);
        // The settings are shared by the whole process, so they are restored even when a check
        // fails.
        const auto restaura = qScopeGuard([this] { FAmbiente->usaServidor(*FServidor); });
        // Started again, because init started the flow under the previous settings.
        QVERIFY(FFluxo->Inicia());
        GravadorMensagens gravador;

        // Two rounds tell the two rules apart: without TLS the message must come once, but the log
        // line twice.
        for (int vez = 0; vez < 2; ++vez) {
            abrePagina();
            FFluxo->btnBtnProcurarNovasAtualizacoesClick();
            QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));
            QTest::mouseClick(filho<QAbstractButton>("BtBtnVoltar"), Qt::LeftButton);
        }

        const QStringList avisos =
            semTls == QLatin1String("S")
                ? QStringList{QStringLiteral("O servidor de atualizações está configurado sem "
                                             "TLS (ServidorAtualizacaoSemTls=S): o usuário, a "
                                             "senha e os arquivos das atualizações trafegam sem "
                                             "criptografia, e quem estiver no caminho pode "
                                             "lê-los ou trocá-los.")}
                : QStringList();
        QCOMPARE(gravador.textos(), avisos);
        QCOMPARE(FAmbiente->log().count(QStringLiteral("Conexão sem TLS com o servidor de "
                                                       "atualizações 127.0.0.1:%1")
                                            .arg(FServidor->porta())),
                 semTls == QLatin1String("S") ? 2 : 0);
        // The server's own record shows whether the client asked for encryption, whatever the page
        // or the log says.
        QCOMPARE(FServidor->log().contains(QStringLiteral("\"AUTH TLS\"")),
                 semTls == QLatin1String("N"));
    }

    void abreAPagina_data() {
        QTest::addColumn<bool>("atualizador");
        QTest::newRow("terminal de atualizações") << true;
        QTest::newRow("outro terminal") << false;
    }

    void abreAPagina() {
        QFETCH(bool, atualizador);
        if (!atualizador)
            defineTerminal(QStringLiteral("00:00:00:00:00:00 : OUTRO"));
        GravadorMensagens gravador;
        // Stopped beforehand, so the checks below show what the click does to it: the page starts
        // the timer on the update terminal and leaves it stopped on another computer.
        timerUpdate()->stop();

        FFluxo->BtBtnAtualizacoesClick();

        if (!atualizador) {
            QCOMPARE(gravador.textos(), QStringList{kNaoEhServidor});
            QCOMPARE(paginaAtual(), QStringLiteral("TbShtInicial"));
            QVERIFY(!filho<QWidget>("ImgNova")->isVisible());
            QVERIFY(!filho<QWidget>("LblTipoTeste")->isEnabled());
            QVERIFY(!timerUpdate()->isActive());
            QVERIFY(filho<QAbstractButton>("BtBtnAtualizacoes")->isEnabled());
            return;
        }
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtAtualizacoes"));
        QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacao_Procurar"));
        QCOMPARE(FPagina->LblVersaoBanco->text(), QStringLiteral("Versão Banco de Dados: 1.0.0"));
        QCOMPARE(passos(*FPagina), kPassosReiniciados);
        QVERIFY(!FPagina->PnlStatusConexaoAtualizacao->isVisible());
        QVERIFY(!filho<QAbstractButton>("BtBtnAtualizacoes")->isEnabled());
        QVERIFY(filho<QWidget>("BtBtnVoltar")->isEnabled());
        QVERIFY(timerUpdate()->isActive());
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
        // Opening the page contacts no server; that waits for the search button.
        QVERIFY(FServidor->log().isEmpty());
    }

    void pesquisa_data() {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("diduvu");
        QTest::addColumn<bool>("servidorFora");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QList<int>>("passosNaMensagem");
        // The list of pictures is empty because this case must show no message at all.
        QTest::newRow("encontra") << "1.0.1"
                                  << "1.0.0.2" << false << kLinhasEncontradas << QList<int>();
        // With nothing new the page already shows each step as completed when the message appears,
        // while a failed connection leaves the pictures as they were reset.
        QTest::newRow("nada novo") << "1.0.0"
                                   << "1.0.0.1" << false << QStringList() << QList<int>{1, 2, 2, 4};
        QTest::newRow("servidor fora")
            << "1.0.1"
            << "1.0.0.2" << true << QStringList() << QList<int>{0, 0, 0, 2};
    }

    void pesquisa() {
        QFETCH(QString, banco);
        QFETCH(QString, diduvu);
        QFETCH(bool, servidorFora);
        QFETCH(QStringList, linhas);
        QFETCH(QList<int>, passosNaMensagem);
        publica(banco, diduvu);
        // No FTP server answers on port 1, so the connection fails while the rest of the settings
        // stays valid.
        if (servidorFora)
            FFluxo->IdFTPMIRAX.Port = 1;
        abrePagina();
        const QString titulo = FJanela->windowTitle();
        // The pictures as each message finds them.
        QList<QList<int>> passosVistos;
        QStringList erros;
        // A hook is used here because the pictures must be read while the message is up: by the
        // time the click returns, the page has been reset. The value returned is the answer given
        // to the message.
        SeamMensagens::instala([&](const MensagemExibida& m) {
            passosVistos << passos(*FPagina);
            if (m.tipo == MensagemExibida::Tipo::ErroPadrao)
                erros << m.texto;
            return 1;
        });
        const auto remove = qScopeGuard([] { SeamMensagens::remove(); });

        QTest::mouseClick(FPagina->btnBtnProcurarNovasAtualizacoes, Qt::LeftButton);

        QCOMPARE(erros, QStringList());
        QCOMPARE(FJanela->windowTitle(), titulo);
        QVERIFY(filho<QWidget>("BtBtnMinimizar")->isEnabled());
        if (!linhas.isEmpty()) {
            QVERIFY(passosVistos.isEmpty());
            QCOMPARE(FPagina->MmAtualizacoes->toPlainText(), linhas.join(u'\n'));
            QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));
            // Only the first step is done: the search has finished and the update itself has not
            // started.
            QCOMPARE(passos(*FPagina), (QList<int>{1, 0, 0, 2}));
            QCOMPARE(FPagina->ImgConectandoServidor->Indice(), 1);
            QCOMPARE(FPagina->ImgVerificandoAtualizacoes->Indice(), 1);
            QCOMPARE(FPagina->GgAtualizacao->value(), 0);
            QVERIFY(FPagina->STxtKBPS->text().isEmpty());
            // The background check stays off while the list is open. When the search ends on the
            // home page, the timer runs again.
            QVERIFY(!timerUpdate()->isActive());
            QVERIFY(filho<QWidget>("BtBtnVoltar")->isEnabled());
            return;
        }
        // Compares the whole list, so it also proves that exactly one message was shown.
        QCOMPARE(passosVistos, QList<QList<int>>{passosNaMensagem});
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtInicial"));
        QCOMPARE(passos(*FPagina), kPassosReiniciados);
        QVERIFY(timerUpdate()->isActive());
        QVERIFY(!filho<QWidget>("BtBtnVoltar")->isEnabled());
    }

    // The background check: the first tick after two minutes, then hourly, one alert per run.
    void verificacaoDeFundo_data() {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("servidorFora");
        QTest::addColumn<int>("alertas");
        QTest::addColumn<int>("downloads");
        // Three ticks give one download here, because once the user has been alerted the later
        // ticks ask the server for nothing. With nothing new each tick downloads the file again,
        // which makes three.
        QTest::newRow("com atualizações") << "1.0.1" << false << 1 << 1;
        QTest::newRow("sem atualizações") << "1.0.0" << false << 0 << 3;
        QTest::newRow("servidor fora") << "1.0.1" << true << 0 << 0;
    }

    void verificacaoDeFundo() {
        QFETCH(QString, banco);
        QFETCH(bool, servidorFora);
        QFETCH(int, alertas);
        QFETCH(int, downloads);
        // The program is published at its installed version, so the database version alone decides
        // whether there is an update.
        publica(banco, QStringLiteral("1.0.0.1"));
        if (servidorFora)
            FFluxo->IdFTPMIRAX.Port = 1;
        QCOMPARE(timerUpdate()->interval(), 120000);
        GravadorMensagens gravador;

        // The handler is called directly instead of waiting for the timer. The first call is also
        // the one that changes the interval from two minutes to one hour.
        for (int tique = 0; tique < 3; ++tique)
            FFluxo->TimerUpdateTimer();

        QCOMPARE(timerUpdate()->interval(), 3600000);
        QVERIFY(FJanela->gv_MonitorandoConexaoPerdida);
        QVERIFY(filho<QWidget>("ImgNova")->isVisible());
        QVERIFY(filho<QWidget>("LblTipoTeste")->isEnabled());
        const auto alertasVistos = gravador.doTipo(MensagemExibida::Tipo::Alerta);
        QCOMPARE(static_cast<int>(alertasVistos.size()), alertas);
        // The total equals the number of alerts, so no other kind of message appeared, not even
        // with the server out of reach.
        QCOMPARE(static_cast<int>(gravador.mensagens().size()), alertas);
        if (alertas) {
            QCOMPARE(alertasVistos.front().texto, kAlerta);
            QCOMPARE(alertasVistos.front().tempoExibicao, 30000);
        }
        QCOMPARE(FFluxo->gv_NotificouAtualizacaoSistema, alertas > 0);
        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR versao_e_modulos")), downloads);
        // The customer's file is the interactive search's only.
        QCOMPARE(conta(FServidor->log(), QStringLiteral("00000000000191.ini")), 0);
        const QString logServidor = FAmbiente->log(true);
        QCOMPARE(conta(logServidor, QStringLiteral("Servidor de atualizações não disponível")),
                 servidorFora ? 3 : 0);
        // Neither log may hold the password, and this also covers the failed connections, whose
        // errors are written there.
        QVERIFY(!logServidor.contains(ServidorFtpTeste::senha()));
        QVERIFY(!FAmbiente->log().contains(ServidorFtpTeste::senha()));
    }

    void outroTerminalParaOTimer() {
        defineTerminal(QStringLiteral("00:00:00:00:00:00 : OUTRO"));
        // The timer is started and the picture shown on purpose, so the checks below prove that
        // the tick itself undid both.
        timerUpdate()->start();
        filho<QWidget>("ImgNova")->show();
        GravadorMensagens gravador;

        FFluxo->TimerUpdateTimer();

        QVERIFY(!timerUpdate()->isActive());
        QVERIFY(!filho<QWidget>("ImgNova")->isVisible());
        QVERIFY(!filho<QWidget>("LblTipoTeste")->isEnabled());
        QVERIFY(!FJanela->gv_MonitorandoConexaoPerdida);
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(FServidor->log().isEmpty());
    }

    // A NORVEL installation without its legacy module table: the page names the file above its
    // sub-pages after each search, and on opening after the background check found it so; with
    // the table there is no notice.
    void avisoSemTabelaDeModulosLegados_data() {
        QTest::addColumn<bool>("comTabela");
        QTest::addColumn<bool>("deFundo");
        QTest::newRow("sem tabela, pesquisa") << false << false;
        QTest::newRow("sem tabela, verificação de fundo") << false << true;
        QTest::newRow("com tabela") << true << false;
    }

    void avisoSemTabelaDeModulosLegados() {
        QFETCH(bool, comTabela);
        QFETCH(bool, deFundo);
        const QString tabela =
            FAmbiente->suite().pasta() + QStringLiteral("MIRAX_MODULOS_LEGADOS.INI");
        // The suite folder serves all the tests, so the table must not outlive this one. In the
        // cases without a table there is nothing to remove.
        const auto remove = qScopeGuard([&] { QFile::remove(tabela); });
        if (comTabela) {
            QFile arquivo(tabela);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("[MODULO1]\r\nNOME=ESCRITURA\r\nCOLUNA_VERSAOBD=VERSAO_ESCRITURA\r\n"
                          "EXECUTAVEL=ESCRITURA.EXE\r\n");
        }
        // In the background case no search is made: the notice must come from what the tick found
        // out before the page was opened.
        if (deFundo) {
            {
                // The published versions make this tick raise its alert, which the recorder takes;
                // the block ends the recorder before the page opens.
                GravadorMensagens alerta;
                FFluxo->TimerUpdateTimer();
            }
            abrePagina();
        } else {
            pesquisaComSucesso();
        }

        QCOMPARE(FPagina->LblAvisoModulosLegados->isVisible(), !comTabela);
        if (!comTabela)
            QVERIFY2(FPagina->LblAvisoModulosLegados->text().contains(tabela),
                     qPrintable(FPagina->LblAvisoModulosLegados->text()));
    }

    // A search asked for while the background check transfers waits for it, then runs: one
    // transfer at a time, no refusal shown.
    void pesquisaAguardaVerificacaoDeFundo() {
        abrePagina();
        GravadorMensagens gravador;
        bool clicou = false;
        bool aguardou = false;
        const auto durante = duranteOsPedidos([&] {
            // The action runs again and again, also during the search it asks for. The flag keeps
            // it to one click, made while the background check is the one transferring.
            if (!clicou && FFluxo->VerificacaoEmAndamento()) {
                clicou = true;
                QTest::mouseClick(FPagina->btnBtnProcurarNovasAtualizacoes, Qt::LeftButton);
                // Read right after the click, which has returned without a search: the request is
                // only noted until the check ends.
                aguardou = FFluxo->PesquisaAguardando();
                QVERIFY(!FPagina->btnBtnProcurarNovasAtualizacoes->isEnabled());
                QVERIFY(!filho<QWidget>("BtBtnVoltar")->isEnabled());
            }
        });

        // Serves events while its request runs, so the click above happens inside this call.
        FFluxo->TimerUpdateTimer();
        QVERIFY(clicou);
        QVERIFY(aguardou);
        // The waiting search may still be running when the tick returns, so its result is waited
        // for.
        QTRY_COMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));

        QCOMPARE(FPagina->MmAtualizacoes->toPlainText(), kLinhasEncontradas.join(u'\n'));
        QCOMPARE(gravador.textos(), QStringList{kAlerta});
        // One download for the background check and one for the search. The customer's file below
        // is fetched once, by the search alone.
        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR versao_e_modulos")), 2);
        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR 00000000000191.ini")), 1);
        QVERIFY(filho<QWidget>("BtBtnVoltar")->isEnabled());
    }

    // While the page works, a tick of the update timer starts nothing.
    void verificacaoNaoComecaDuranteAPesquisa() {
        abrePagina();
        GravadorMensagens gravador;
        int tiques = 0;
        const auto durante = duranteOsPedidos([&] {
            // Only the first call ticks the timer, right in the middle of the search's transfer.
            if (tiques++ == 0)
                FFluxo->TimerUpdateTimer();
        });

        QTest::mouseClick(FPagina->btnBtnProcurarNovasAtualizacoes, Qt::LeftButton);

        // Without this the test would also pass if the tick had never happened during the search.
        QVERIFY(tiques > 0);
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(!FFluxo->gv_NotificouAtualizacaoSistema);
        QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));
        // The single download is the search's own; a check started by the tick would have made it
        // two.
        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR versao_e_modulos")), 1);
    }

    // A large client file: the title shows the percentage while it arrives and gets its own
    // text back at the end.
    void tituloDuranteATransferencia() {
        const QByteArray cliente = clienteGrande();
        FServidor->grava(kCliente, cliente);
        abrePagina();
        const QString titulo = FJanela->windowTitle();
        QStringList titulos;
        int maximo = 0;
        const auto durante = duranteOsPedidos([&] {
            // Keeps each title once, since the action sees the same title many times.
            if (!titulos.contains(FJanela->windowTitle()))
                titulos << FJanela->windowTitle();
            // The gauge is cleared when the search ends, so its largest range is noted along the
            // way. The customer's file is by far the largest, and its 8388625 bytes must be that
            // range.
            maximo = qMax(maximo, FPagina->GgAtualizacao->maximum());
        });
        GravadorMensagens gravador;

        QTest::mouseClick(FPagina->btnBtnProcurarNovasAtualizacoes, Qt::LeftButton);

        QVERIFY2(std::any_of(titulos.begin(), titulos.end(),
                             [](const QString& t) { return t.endsWith(u"% MIRAX Update"); }),
                 qPrintable(titulos.join(u'|')));
        QCOMPARE(maximo, static_cast<int>(cliente.size()));
        QCOMPARE(FJanela->windowTitle(), titulo);
        QCOMPARE(FPagina->MmAtualizacoes->toPlainText(), kLinhasEncontradas.join(u'\n'));
    }

    // The search's downloads run on a worker: their progress is told from there, and the
    // window's thread goes on serving the window while they run, a page switch asked for then
    // shown at once.
    void janelaRespondeDuranteODownload() {
        FServidor->grava(kCliente, clienteGrande());
        abrePagina();
        GravadorMensagens gravador;
        QSet<QThread*> threadsDoProgresso;
        // The handler in place is copied and called from the new one, so the page still gets its
        // progress while the calling thread is noted.
        const auto progresso = FFluxo->IdFTPMIRAX.OnWork;
        FFluxo->IdFTPMIRAX.OnWork = [&, progresso](TModoTransferencia p_Modo, qint64 p_Bytes) {
            // Filled from the worker, and read by the test only after the search has ended.
            threadsDoProgresso << QThread::currentThread();
            progresso(p_Modo, p_Bytes);
        };
        int tiques = 0;
        QString paginaMostrada;
        const auto durante = duranteOsPedidos([&] {
            // The first call asks for the log page and the next one notes which page is shown, all
            // within the transfers. That takes at least two calls, as checked below.
            if (tiques++ == 0)
                FPagina->MostraSubPagina(FPagina->TbShtAtualizacoes_Log);
            else if (paginaMostrada.isEmpty())
                paginaMostrada = subPaginaAtual();
        });

        QTest::mouseClick(FPagina->btnBtnProcurarNovasAtualizacoes, Qt::LeftButton);

        QVERIFY2(tiques > 1, qPrintable(QString::number(tiques)));
        QCOMPARE(paginaMostrada, QStringLiteral("TbShtAtualizacoes_Log"));
        QVERIFY(!threadsDoProgresso.isEmpty());
        // The progress is told from the worker alone, so whatever the handler changes in the
        // window has to be passed on to the window's thread.
        QVERIFY(!threadsDoProgresso.contains(QThread::currentThread()));
        QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_Atualizacoes"));
        QCOMPARE(FPagina->MmAtualizacoes->toPlainText(), kLinhasEncontradas.join(u'\n'));
    }

    // Two computers use the suite: the first start only tells and shows them, a later one asks.
    // The block holds while the user deals with them and every way out releases it, the
    // customer's own restriction rows back in place.
    void computadoresConectados_data() {
        QTest::addColumn<int>("tentativas");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("subPagina");
        QTest::addColumn<Saida>("saida");
        // A zero answer stands for no question. Where one is asked, 6 is Sim and 7 is Não, as the
        // row names say.
        QTest::newRow("primeira vez, Voltar") << 0 << 0 << "" << Saida::Voltar;
        QTest::newRow("primeira vez, Sair") << 0 << 0 << "" << Saida::Sair;
        QTest::newRow("depois, Não, Voltar") << 1 << 7 << "" << Saida::Voltar;
        QTest::newRow("depois, Sim, Voltar")
            << 1 << 6 << "TbShtAtualizacoes_InfoBackup" << Saida::Voltar;
        QTest::newRow("depois, Sim, Sair")
            << 1 << 6 << "TbShtAtualizacoes_InfoBackup" << Saida::Sair;
    }

    void computadoresConectados() {
        QFETCH(int, tentativas);
        QFETCH(int, resposta);
        QFETCH(QString, subPagina);
        QFETCH(Saida, saida);
        // A row of the customer's own, which the block takes out of the table while it holds and
        // the release has to bring back.
        principal().executa(QStringLiteral("INSERT INTO UC_RESTRICAO_IP (IDUC_RESTRICAO_IP, IP, "
                                           "SITUACAO) VALUES (1, '192.168.0.10', 'L')"));
        for (const char* computador : {"CAIXA-01", "RECEPCAO"})
            principal().executa(
                QStringLiteral("INSERT INTO UC_USERSLOGGED (UCIDLOGON, UCCOMPUTADOR) VALUES "
                               "(%1, %1)")
                    .arg(TextoSQL(QString::fromLatin1(computador))));
        pesquisaComSucesso();
        // Set after the search and before the start button, so the click counts as a first or a
        // later attempt.
        FFluxo->gv_TentativasUpdateBancoDados = tentativas;
        GravadorMensagens gravador;
        // An answer is queued only where a question is expected, so the first attempt is seen to
        // tell without asking.
        if (resposta)
            gravador.enfileira(resposta);

        QTest::mouseClick(FPagina->BtnIniciarAtualizacao, Qt::LeftButton);

        QCOMPARE(gravador.textos(), QStringList{resposta ? kPerguntaConectados : kConectados});
        QCOMPARE(gravador.mensagens()[0].tipoMensagem, resposta ? 36 : 16);
        QCOMPARE(restricoes(), QStringList{IPBloqueioAtualizacao()});
        QVERIFY(FFluxo->gv_BloqueouIP_Para_Atualizacao);
        QVERIFY(!timerUpdate()->isActive());
        QVERIFY(!filho<QTimer>("TimerBackup")->isActive());
        // Both a first attempt and a Não lead to the connected users with the counter at 1, so the
        // next start asks. A Sim goes on to the backup notice and sets the counter back to 0.
        if (subPagina.isEmpty()) {
            QCOMPARE(paginaAtual(), QStringLiteral("TbShtUsuariosConectados"));
            QCOMPARE(FFluxo->gv_TentativasUpdateBancoDados, 1);
        } else {
            QCOMPARE(paginaAtual(), QStringLiteral("TbShtAtualizacoes"));
            QCOMPARE(subPaginaAtual(), subPagina);
            QCOMPARE(FFluxo->gv_TentativasUpdateBancoDados, 0);
        }
        QVERIFY(filho<QWidget>("BtBtnVoltar")->isEnabled());

        if (saida == Saida::Voltar)
            QTest::mouseClick(filho<QAbstractButton>("BtBtnVoltar"), Qt::LeftButton);
        else
            FJanela->Sair1Click();

        // The block's address is gone and the customer's row is back, whichever way out was taken.
        QCOMPARE(restricoes(), QStringList{QStringLiteral("192.168.0.10")});
        QVERIFY(!FFluxo->gv_BloqueouIP_Para_Atualizacao);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
    }

    // The database refuses the block: users may be working, so going on is asked, and only
    // "Sim" leads to the backup notice; "Não" goes back home.
    void bloqueioFalhou_data() {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("Não") << 7 << "TbShtInicial";
        QTest::newRow("Sim") << 6 << "TbShtAtualizacoes";
    }

    void bloqueioFalhou() {
        QFETCH(int, resposta);
        QFETCH(QString, pagina);
        pesquisaComSucesso();
        principal().executa(QStringLiteral("CREATE EXCEPTION PAG_RECUSA 'bloqueio recusado'"));
        // The trigger refuses only the block's own address, so the failure comes from the database
        // itself and other restrictions could still be written.
        principal().executa(QStringLiteral("CREATE TRIGGER PAG_RECUSA_TR FOR UC_RESTRICAO_IP "
                                           "BEFORE INSERT AS BEGIN IF (NEW.IP = '%1') THEN "
                                           "EXCEPTION PAG_RECUSA; END")
                                .arg(IPBloqueioAtualizacao()));
        const auto remove = qScopeGuard([this] {
            // The trigger uses the exception, so it must be dropped before it.
            principal().executa(QStringLiteral("DROP TRIGGER PAG_RECUSA_TR"));
            principal().executa(QStringLiteral("DROP EXCEPTION PAG_RECUSA"));
        });
        GravadorMensagens gravador;
        gravador.enfileira(resposta);

        QTest::mouseClick(FPagina->BtnIniciarAtualizacao, Qt::LeftButton);

        QCOMPARE(gravador.textos(),
                 QStringList{QStringLiteral("Não foi possível bloquear o acesso ao sistema\r\npara "
                                            "que se possa fazer as atualizações.\r\nDeseja "
                                            "continuar assim mesmo?")});
        QCOMPARE(gravador.mensagens()[0].tipoMensagem, 36);
        // The refused block leaves no row behind, neither after Não nor when the update goes on
        // without it.
        QCOMPARE(restricoes(), QStringList());
        QCOMPARE(paginaAtual(), pagina);
        if (resposta == 6)
            QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_InfoBackup"));
        // The text of the database's exception reaches the log, while the user sees only the
        // question.
        QVERIFY(FAmbiente->log().contains(QStringLiteral("bloqueio recusado")));
    }

    // The whole run: the backup first, named after the version it starts from, then the script
    // walk; the success message with every step done, then back home with the suite released.
    void atualizaOBanco() {
        // The program is published at its installed version, so this run has only the database to
        // update.
        publica(QStringLiteral("1.0.1"), QStringLiteral("1.0.0.1"));
        // The version is written 1_0_1 in the file name and 1.0.1 in the section. The statement
        // ends with the separator that the script reader expects.
        FServidor->grava(QStringLiteral("/httpdocs/norvel_2012/script_mirax_1_0_1.ini"),
                         "[1.0.1]\r\nS1_1=CREATE TABLE PAG_TESTE (ID INTEGER)" +
                             SeparadorScript().toLatin1() + "\r\n");
        pesquisaComSucesso();
        // Nobody is logged on, so the block is followed straight by the backup notice.
        QTest::mouseClick(FPagina->BtnIniciarAtualizacao, Qt::LeftButton);
        QCOMPARE(subPaginaAtual(), QStringLiteral("TbShtAtualizacoes_InfoBackup"));
        QList<QList<int>> passosVistos;
        QStringList textos;
        SeamMensagens::instala([&](const MensagemExibida& m) {
            passosVistos << passos(*FPagina);
            textos << m.texto;
            return 1;
        });
        const auto remove = qScopeGuard([] { SeamMensagens::remove(); });
        QStringList log;
        // Each row is noted as it is inserted, so the check does not depend on what the list still
        // holds when the page has gone back home.
        QObject::connect(
            FPagina->ImgLstBxLog->model(), &QAbstractItemModel::rowsInserted, FPagina,
            [&] { log << FPagina->ImgLstBxLog->item(FPagina->ImgLstBxLog->count() - 1)->text(); });

        QTest::mouseClick(FPagina->BtnAtualizacoes_ContinuarInfoBackup, Qt::LeftButton);

        QCOMPARE(textos, QStringList{QStringLiteral("Atualizações concluídas com sucesso.")});
        QCOMPARE(passosVistos, (QList<QList<int>>{{1, 2, 2, 4}}));
        // Read from the database and not from the page, so it proves that the script walk stored
        // the new version.
        QCOMPARE(principal().valor(QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD")).toString(),
                 QStringLiteral("1.0.1"));
        // The name carries 1.0.0, the version before the update, written with underscores.
        const QString backup = FFluxo->gv_MiraxUpdate->FPASTA_UPDATE +
                               QStringLiteral("MIRAX_ANTES_ATUALIZACAO_1_0_0.FBK");
        QVERIFY(QFileInfo(backup).size() > 0);
        // The first line of the list is the backup's, which shows that it came before the scripts.
        QCOMPARE(log.value(0), QStringLiteral("Backup do banco de dados antes da atualização"));
        QVERIFY(FAmbiente->log().contains(backup));
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtInicial"));
        QCOMPARE(restricoes(), QStringList());
        QVERIFY(timerUpdate()->isActive());
        // The tests share one database, and cleanup puts back the version but not this table.
        principal().executa(QStringLiteral("DROP TABLE PAG_TESTE"));
    }

    // A backup that cannot be made stops the update before any script runs.
    void semBackupNaoAtualiza() {
        publica(QStringLiteral("1.0.1"), QStringLiteral("1.0.0.1"));
        pesquisaComSucesso();
        QTest::mouseClick(FPagina->BtnIniciarAtualizacao, Qt::LeftButton);
        const QString pastaServidor = FMotorBackup->Motor().PastaServidor;
        // Without its server folder the engine cannot make the backup. The engine serves all the
        // tests, so the guard below puts the folder back.
        FMotorBackup->Motor().PastaServidor.clear();
        const auto volta =
            qScopeGuard([&] { FMotorBackup->Motor().PastaServidor = pastaServidor; });
        GravadorMensagens gravador;

        QTest::mouseClick(FPagina->BtnAtualizacoes_ContinuarInfoBackup, Qt::LeftButton);

        QVERIFY2(gravador.textos().join(u'|').contains(
                     QStringLiteral("O backup do banco de dados não foi concluído")),
                 qPrintable(gravador.textos().join(u'|')));
        QVERIFY(
            !gravador.textos().contains(QStringLiteral("Atualizações concluídas com sucesso.")));
        QCOMPARE(principal().valor(QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD")).toString(),
                 QStringLiteral("1.0.0"));
        // Not even the script's download was started, so the update stopped at the backup.
        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR script_")), 0);
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtInicial"));
        // The block was taken before the backup notice, so the failure has to release it as well.
        QCOMPARE(restricoes(), QStringList());
    }

    // Modules alone: no backup notice, no block, the archives from the server even in local
    // mode, and no success message when no archive could be stored.
    void somenteModulos() {
        publica(QStringLiteral("1.0.0"), QStringLiteral("1.0.0.2"));
        // The download succeeds, but the content is no zip archive, so the failure comes when the
        // module is to be stored.
        FServidor->grava(QStringLiteral("/httpdocs/norvel_2012/mirax_diduvu.zip"), "nao e zip");
        pesquisaComSucesso();
        // Chosen after the search; the download counted below shows that the module still comes
        // from the server. The run ends with the mode switched off.
        FFluxo->AtualizacaoLocalClick();
        GravadorMensagens gravador;

        QTest::mouseClick(FPagina->BtnIniciarAtualizacao, Qt::LeftButton);

        QCOMPARE(conta(FServidor->log(), QStringLiteral("\"RETR mirax_diduvu.zip")), 1);
        QVERIFY(!gravador.textos().contains(QStringLiteral("Atualizações efetuadas com sucesso")));
        QVERIFY(!gravador.textos().isEmpty());
        QCOMPARE(restricoes(), QStringList());
        QCOMPARE(paginaAtual(), QStringLiteral("TbShtInicial"));
        QVERIFY(!FFluxo->gv_AtualizacaoLocal);
    }

    // A block a crashed run left behind is released when the update terminal starts.
    void inicioLiberaBloqueioDeixado() {
        principal().executa(QStringLiteral("INSERT INTO UC_RESTRICAO_IP (IDUC_RESTRICAO_IP, IP, "
                                           "SITUACAO) VALUES (90, %1, 'B')")
                                .arg(TextoSQL(IPBloqueioAtualizacao())));
        // The flow was already started by init. This second start plays the next run of the
        // program, which finds the row left behind.
        QVERIFY(FFluxo->Inicia());
        QCOMPARE(restricoes(), QStringList());
        QVERIFY(FAmbiente->log().contains(QStringLiteral("atualização interrompida foi liberado")));
    }

    void modoLocal() {
        abrePagina();
        auto* local = filho<QAction>("AtualizacaoLocal");
        auto* internet = filho<QAction>("AtualizarPelaInternet");
        QVERIFY(internet->isChecked());

        // Triggering the action does what choosing it in the menu does, including the change of
        // the check marks.
        local->trigger();
        QVERIFY(local->isChecked());
        QVERIFY(FFluxo->gv_AtualizacaoLocal);
        // Resetting the page also returns to the internet mode, so a local choice does not carry
        // over to the next update.
        FFluxo->ReiniciaTelaAtualizacao();
        QVERIFY(internet->isChecked());
        QVERIFY(!FFluxo->gv_AtualizacaoLocal);

        // The other way back: local mode again, then the internet chosen by hand.
        local->trigger();
        internet->trigger();
        QVERIFY(!FFluxo->gv_AtualizacaoLocal);
    }
};

// The transfer progress, on a set clock: speed, gauge and title.
class TstProgressoTransferencia : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Relogio::define(QDateTime()); }

    void progresso_data() {
        QTest::addColumn<qint64>("anunciado");
        QTest::addColumn<quint32>("esperado");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("maximo");
        // 1024 bytes in half a second are 2048 bytes per second, shown as 2,00 KB/s, and 1024 of
        // 4096 is 25%.
        QTest::newRow("anunciado") << qint64(4096) << 0u << qint64(1024) << 500 << "2,00 KB/s"
                                   << "25% MIRAX Update" << 4096;
        // The server announced no size, so the expected 2048 bytes serve as the total: all of them
        // have arrived, hence 100%.
        QTest::newRow("sem anúncio, o esperado")
            << qint64(0) << 2048u << qint64(2048) << 1000 << "2,00 KB/s"
            << "100% MIRAX Update" << 2048;
        // No time has passed, so the speed must read zero instead of dividing by it. 333 of 1000
        // bytes is shown as 33%, the fraction cut off.
        QTest::newRow("no mesmo instante") << qint64(1000) << 0u << qint64(333) << 0 << "0,00 KB/s"
                                           << "33% MIRAX Update" << 1000;
        // 6 GiB do not fit the gauge's int range, so it counts in units of 1024 bytes: 6 * 1024 *
        // 1024 = 6291456. 3 GiB in two seconds make 1572864 KB/s, and half of the total is 50%.
        QTest::newRow("acima de 2 GB")
            << qint64(6) * 1024 * 1024 * 1024 << 0u << qint64(3) * 1024 * 1024 * 1024 << 2000
            << "1.572.864,00 KB/s"
            << "50% MIRAX Update" << 6 * 1024 * 1024;
    }

    void progresso() {
        QFETCH(qint64, anunciado);
        QFETCH(quint32, esperado);
        QFETCH(qint64, bytes);
        QFETCH(int, ms);
        QFETCH(QString, status);
        QFETCH(QString, titulo);
        QFETCH(int, maximo);
        // The expected speeds are written with a decimal comma and dots between thousands, so the
        // test sets the locale itself and does not depend on the machine's.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const auto volta = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        // Only the gauge and the label are handed over, so the title must be reached through the
        // window they belong to.
        QWidget janela;
        janela.setWindowTitle(QStringLiteral("MIRAX Diduvu"));
        auto* gauge = new QProgressBar(&janela);
        auto* texto = new QLabel(&janela);
        TProgressoTransferencia p(gauge, texto);
        // Set before the transfer begins, because that is when the total is settled.
        p.gv_BytesToTransfer = esperado;
        const QDateTime inicio(QDate(2026, 12, 21), QTime(10, 0));
        Relogio::define(inicio);

        p.IdFTPMIRAXWorkBegin(anunciado);
        // The clock moves by the exact time of the case between the start and the data, so the
        // speed is a fixed number.
        Relogio::define(inicio.addMSecs(ms));
        p.IdFTPMIRAXWork(bytes);

        QCOMPARE(texto->text(), status);
        QCOMPARE(gauge->maximum(), maximo);
        QCOMPARE(janela.windowTitle(), titulo);
        // The end gives the window its own title back and clears the expected size and the speed,
        // so the next transfer does not inherit them. The closing text stays until the progress is
        // cleared.
        p.IdFTPMIRAXWorkEnd();
        QCOMPARE(texto->text(), QStringLiteral("Transferência concluída"));
        QCOMPARE(janela.windowTitle(), QStringLiteral("MIRAX Diduvu"));
        QCOMPARE(p.gv_BytesToTransfer, 0u);
        QCOMPARE(p.Velocidade(), 0.0);
        p.LimpaProgresso();
        QCOMPARE(gauge->value(), 0);
        QVERIFY(texto->text().isEmpty());
    }
};

int main(int argc, char** argv) {
    // The tests create widgets, which need the application object to exist first.
    QApplication aplicacao(argc, argv);
    TstProgressoTransferencia progresso;
    TstPaginaAtualizacoes pagina;
    // The single bar runs both classes even if one fails, where a double bar would skip the
    // second. The result is zero only when both pass; the operator does not fix which one runs
    // first.
    return QTest::qExec(&progresso, argc, argv) | QTest::qExec(&pagina, argc, argv);
}

#include "tst_PaginaAtualizacoes.moc"
