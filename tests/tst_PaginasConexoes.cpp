/*
 * Drives the main window through real clicks and checks two of its pages against a Firebird test
 * database: the connected computers with their users, and the attachments open on the server.
 * Tests put session rows straight into UC_USERSLOGGED or hold an isql session open, build a
 * Janela, click, and then compare grids, label, recorded messages and remaining rows. The database
 * folder and the server module are made once and shared by the tests, while session rows are wiped
 * before each run and the shared connection is closed after it. Answers to questions have to be
 * queued in GravadorMensagens before the click that asks them.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/maintenance/untThMonitoraBanco.h"
#include "shell/app/ufrmPrincipal.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untSessaoIsqlTeste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

// The pages of the connected computers and of the database's attachments in the main window,
// against a real server.
namespace {
const QString kAtualizadas = QStringLiteral("Conexões atualizadas com sucesso.");
const QString kFinalizada = QStringLiteral("Conexões finalizada com sucesso.");

// A session of one user on one computer, silent for that many minutes as the server counts.
void registraSessao(const BancoTeste& p_Banco, const QString& p_Computador, int p_Usuario,
                    int p_Minutos) {
    // Both dates get the same age, so the session counts as equally old whichever one a reader
    // uses. No quotes surround %2, so TextoSQL has to supply the quoted literal. The arguments are
    // filled in one after another, so a computer name must not itself contain a marker such as %3,
    // or the minutes would be put into it.
    p_Banco.executa(QStringLiteral("INSERT INTO UC_USERSLOGGED (UCIDLOGON, UCIDUSER, UCCOMPUTADOR, "
                                   "UCDATA, UCDATAMARCACAO, UCMODULOID) VALUES (UUID_TO_CHAR("
                                   "GEN_UUID()), %1, %2, DATEADD(-%3 MINUTE TO CURRENT_TIMESTAMP), "
                                   "DATEADD(-%3 MINUTE TO CURRENT_TIMESTAMP), 'ESCRITURA')")
                        .arg(p_Usuario)
                        .arg(TextoSQL(p_Computador))
                        .arg(p_Minutos));
}

// Asks the table itself rather than the grid, so a test can tell rows really deleted from a list
// merely read again.
int sessoes(const BancoTeste& p_Banco) {
    return p_Banco.valor(QStringLiteral("SELECT COUNT(*) FROM UC_USERSLOGGED")).toInt();
}

// Titles come in column order, so comparing the list also checks the order and number of columns.
QStringList titulos(const QTableView& p_Grade) {
    QStringList t;
    for (int c = 0; c < p_Grade.model()->columnCount(); ++c)
        t << p_Grade.model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

// Trimmed so that blank padding from fixed-width columns does not spoil the comparisons.
QString celula(const QTableView& p_Grade, int p_Linha, int p_Coluna) {
    return p_Grade.model()->index(p_Linha, p_Coluna).data().toString().trimmed();
}

// The first row whose cell in that column satisfies p_Teste; -1 without one.
int linhaOnde(const QTableView& p_Grade, int p_Coluna,
              const std::function<bool(const QString&)>& p_Teste) {
    for (int l = 0; l < p_Grade.model()->rowCount(); ++l)
        if (p_Teste(celula(p_Grade, l, p_Coluna)))
            return l;
    return -1;
}

// Column 0 is enough, as callers care only about the current row. Check the row first where a miss
// is possible: linhaOnde gives -1 when nothing matches.
void seleciona(QTableView& p_Grade, int p_Linha) {
    p_Grade.setCurrentIndex(p_Grade.model()->index(p_Linha, 0));
}

// RDB$DATABASE holds exactly one row, so the query yields one value: the server's number for the
// very attachment that asks. It is the same number MON$ATTACHMENTS shows, which lets a test find
// its own connection in the grid.
qint64 anexoAtual(TSQLConnection& p_Conexao) {
    TSQLQuery q(p_Conexao, QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
    q.Open();
    const qint64 id = q.FieldByName(QStringLiteral("ID")).toLongLong();
    q.Close();
    return id;
}

// The main window after its start-up, shown.
struct Janela {
    // Owned here, so the window goes away with the Janela at the end of the test, also when a
    // failed check returns early.
    std::unique_ptr<TFrmPrincipal> janela = std::make_unique<TFrmPrincipal>();

    Janela() {
        // Set before show(), so that whatever reacts to the window appearing already finds the
        // start-up marked as done.
        janela->gv_SistemaJaIniciado = true;
        janela->show();
    }
    // Looks up a child by object name and type together; a right name with the wrong type counts
    // as not found. qFatal ends the whole program, so callers never get a null pointer and need
    // not test for it.
    template <typename T> T* controle(const char* p_Nome) const {
        T* achado = janela->findChild<T*>(QString::fromLatin1(p_Nome));
        if (!achado)
            qFatal("%s not found", p_Nome);
        return achado;
    }
    QString paginaAtual() const {
        return controle<QStackedWidget>("PgCntrlPrincipal")->currentWidget()->objectName();
    }
    QString rotulo() const { return controle<QLabel>("LblComputadores")->text(); }
    QTableView* computadores() const { return controle<QTableView>("DBGrdComputadoresConectados"); }
    QTableView* detalhe() const { return controle<QTableView>("DBGridDetalheComputadorLogado"); }
    QTableView* conexoes() const { return controle<QTableView>("DBGrdConexoesBD"); }
    void clica(const char* p_Botao) const {
        // The click is delivered synchronously: the button's handlers have run when this returns,
        // so checks may follow at once.
        QTest::mouseClick(controle<QAbstractButton>(p_Botao), Qt::LeftButton);
    }
    void mostraConexoesBD() const { controle<QAction>("ConexesnoBancodeDados1")->trigger(); }
    // The pages are made the first time their button opens them: opened once and left.
    void fazPaginas() const {
        clica("BtBtnUsuariosConectados");
        clica("BtBtnVoltar");
    }
};

// The situation in which finalizacaoRecusada expects a refusal. Nenhuma means that no row is
// selected, not that nothing is refused.
enum class Recusa { Nenhuma, Propria, Sistema, Backup, Monitor };
} // namespace

// Lets the enum travel as a test data column, which Qt keeps in a QVariant. The macro specialises
// a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Recusa)

class TstPaginasConexoes : public QObject {
    Q_OBJECT

    std::unique_ptr<PastaSuiteTeste> FSuite;
    // The connection in this module is the one the tests watch: they expect it closed again after
    // the page has read its data, and the Propria case holds it open on purpose.
    std::unique_ptr<TDMLocal_Server> FServidor;

    const BancoTeste& banco() const { return FSuite->principal(); }
    TSQLConnection& conexao() { return FServidor->SQLCon_Local_Server; }

private slots:
    void initTestCase() {
        // Each test destroys its window; without this, closing the last one could ask the
        // application to quit while tests remain.
        QApplication::setQuitOnLastWindowClosed(false);
        ServidorFirebirdTeste::configuraImplantacao();
        FSuite = std::make_unique<PastaSuiteTeste>(QStringLiteral("NORVEL"), false);
        // The application folder has to point at the suite's folder before the server module is
        // created and connects.
        DefinePastaAplicacao(FSuite->pasta());
        TFirebird::SetCaminhoBancoAtual(QString());
        FServidor = std::make_unique<TDMLocal_Server>();
        QVERIFY(FServidor->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")));
        // Users 1 and 2 are the ones registraSessao refers to, and their logins are the names
        // expected in the detail grid. init() deletes sessions only, so they last for the whole
        // suite.
        for (const char* usuario : {"(1, 'ANA', 'Ana Lima')", "(2, 'BETO', 'Beto Souza')"})
            banco().executa(QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, "
                                           "UCUSERNAME) VALUES ") +
                            QString::fromLatin1(usuario));
    }

    void cleanupTestCase() {
        // The server module goes first, so its connection is gone before the suite folder with the
        // database is released.
        FServidor.reset();
        FSuite.reset();
        DefinePastaAplicacao(QString());
    }

    // Runs before each data row too, so the counts expected by a test include only the sessions it
    // registers itself.
    void init() { banco().executa(QStringLiteral("DELETE FROM UC_USERSLOGGED")); }

    // Runs even after a failed check. The Propria case ends with the connection open, and later
    // tests expect to find it closed.
    void cleanup() { conexao().Close(); }

    void computadoresConectados_data() {
        QTest::addColumn<QStringList>("computadores");
        QTest::addColumn<int>("quantidade");
        QTest::newRow("nenhum") << QStringList() << 0;
        QTest::newRow("dois") << QStringList{QStringLiteral("PC-A"), QStringLiteral("PC-B")} << 2;
        // Two sessions, users 1 and 2, both on PC-A: the expected count is 1, because computers
        // are counted and not sessions.
        QTest::newRow("dois usuários num computador")
            << QStringList{QStringLiteral("PC-A"), QStringLiteral("PC-A")} << 1;
    }

    // The label passes through 0 as the page shows, then counts the computers; "Voltar"
    // closes both chains.
    void computadoresConectados() {
        QFETCH(QStringList, computadores);
        QFETCH(int, quantidade);
        for (int i = 0; i < computadores.size(); ++i)
            registraSessao(banco(), computadores[i], i + 1, 5);
        Janela j;
        // A second opening must show the count anew.
        j.fazPaginas();
        // A text the page never writes, so whatever is read later must come from this second
        // opening and not from the first.
        j.controle<QLabel>("LblComputadores")->setText(QStringLiteral("antes"));
        QString aoMostrar;
        // The slot runs inside the click, at the moment the page changes, and so catches the
        // label's passing value that is already overwritten when clica returns.
        connect(j.controle<QStackedWidget>("PgCntrlPrincipal"), &QStackedWidget::currentChanged,
                [&] { aoMostrar = j.rotulo(); });
        GravadorMensagens gravador;
        j.clica("BtBtnUsuariosConectados");
        QCOMPARE(aoMostrar, QStringLiteral("Computadores conectados: 0"));
        QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: %1").arg(quantidade));
        QCOMPARE(j.paginaAtual(), QStringLiteral("TbShtUsuariosConectados"));
        QCOMPARE(j.computadores()->model()->rowCount(), quantidade);
        QCOMPARE(titulos(*j.computadores()), QStringList{QStringLiteral("COMPUTADOR")});
        QVERIFY(!j.controle<QWidget>("BtBtnConfiguracoes")->isEnabled());
        // The grid still has its rows with the connection closed, so the page must not depend on
        // an open connection to show them.
        QVERIFY(!conexao().Connected());
        QVERIFY(gravador.mensagens().empty());

        // Opens the detail as well, so that both grids have something to close.
        j.clica("BtnDetalhamentoComputadoresConectados");
        j.clica("BtBtnVoltar");
        QCOMPARE(j.paginaAtual(), QStringLiteral("TbShtInicial"));
        for (const QTableView* grade : {j.computadores(), j.detalhe()}) {
            QCOMPARE(grade->model()->rowCount(), 0);
            // No columns means the data set is closed. The row count alone would not show that
            // where no session was registered, as the grid had no rows to begin with.
            QCOMPARE(grade->model()->columnCount(), 0);
        }
    }

    // The users of the computer chosen in the list; none while the list is empty.
    void detalhePorComputador() {
        registraSessao(banco(), QStringLiteral("PC-A"), 1, 5);
        registraSessao(banco(), QStringLiteral("PC-B"), 1, 5);
        registraSessao(banco(), QStringLiteral("PC-B"), 2, 7);
        // A name made of quotes and SQL text must be matched as a plain value. Only BETO is on it;
        // if its text were read as a condition that is true for each row, ANA would appear too.
        registraSessao(banco(), QStringLiteral("x' OR '1'='1"), 2, 7);
        Janela j;
        GravadorMensagens gravador;
        j.clica("BtBtnUsuariosConectados");
        // Four sessions on three different computers.
        QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: 3"));
        const QList<std::pair<QString, QStringList>> casos{
            {QStringLiteral("PC-B"), {QStringLiteral("ANA"), QStringLiteral("BETO")}},
            {QStringLiteral("PC-A"), {QStringLiteral("ANA")}},
            {QStringLiteral("x' OR '1'='1"), {QStringLiteral("BETO")}},
        };
        for (const auto& [computador, usuarios] : casos) {
            seleciona(*j.computadores(), linhaOnde(*j.computadores(), 0, [&](const QString& c) {
                return c == computador;
            }));
            j.clica("BtnDetalhamentoComputadoresConectados");
            QCOMPARE(titulos(*j.detalhe()),
                     (QStringList{QStringLiteral("USUARIO"), QStringLiteral("LOGIN"),
                                  QStringLiteral("DATA_ATUALIZADA"), QStringLiteral("MODULO"),
                                  QStringLiteral("UCSERVIDOR_APLICACAO"),
                                  QStringLiteral("UCUSERNAME")}));
            // Sorted before comparing, because the order of the users is not part of what is
            // checked; the expected lists are therefore written in alphabetical order.
            QStringList vistos;
            for (int l = 0; l < j.detalhe()->model()->rowCount(); ++l)
                vistos << celula(*j.detalhe(), l, 0);
            vistos.sort();
            QCOMPARE(vistos, usuarios);
        }
        QVERIFY(!conexao().Connected());

        banco().executa(QStringLiteral("DELETE FROM UC_USERSLOGGED"));
        // Leaving and coming back makes the page read the now empty table, so that no computer is
        // current when the detail is asked for.
        j.clica("BtBtnVoltar");
        j.clica("BtBtnUsuariosConectados");
        QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: 0"));
        j.clica("BtnDetalhamentoComputadoresConectados");
        QCOMPARE(j.detalhe()->model()->rowCount(), 0);
        QVERIFY(gravador.mensagens().empty());
    }

    void limpezaManual_data() {
        QTest::addColumn<bool>("monitorando");
        QTest::addColumn<bool>("timerAtivo");
        QTest::addColumn<bool>("procedimentoFalha");
        QTest::newRow("sem monitor, timer ligado") << false << true << false;
        QTest::newRow("sem monitor, timer parado") << false << false << false;
        QTest::newRow("com monitor") << true << true << false;
        QTest::newRow("procedimento falha") << false << true << true;
    }

    // Where no monitor runs the button clears the lost sessions and reads the list again;
    // where one runs it does nothing at all. The update timer ends as it was.
    void limpezaManual() {
        QFETCH(bool, monitorando);
        QFETCH(bool, timerAtivo);
        QFETCH(bool, procedimentoFalha);
        // The ages lie on either side of the limit: 10 minutes must survive the cleaning and 60
        // must not.
        registraSessao(banco(), QStringLiteral("PC-A"), 1, 10);
        registraSessao(banco(), QStringLiteral("PC-B"), 2, 60);
        const QString corpo = QStringLiteral(
            "ALTER PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO (MINUTOS INTEGER) AS BEGIN %1 END");
        // Replaces the body with one that raises an exception on each call, so the button meets a
        // real server error. The parameter list stays the same, so the call itself remains valid.
        if (procedimentoFalha)
            banco().executa(corpo.arg(QStringLiteral("EXCEPTION CONTADOR_INEXISTENTE;")));
        // Puts the working body back on every way out, failed checks included, since the procedure
        // is shared by later tests. Declared before the window, it runs after the window is
        // destroyed. The body deletes sessions strictly older than MINUTOS, going by UCDATA where
        // UCDATAMARCACAO is null.
        const auto restaura = qScopeGuard([&] {
            if (procedimentoFalha)
                banco().executa(corpo.arg(QStringLiteral(
                    "DELETE FROM UC_USERSLOGGED WHERE COALESCE(UCDATAMARCACAO, UCDATA) < "
                    "DATEADD(-:MINUTOS MINUTE TO CURRENT_TIMESTAMP);")));
        });
        Janela j;
        // Only the flag is set and no monitor is started, so sessions left in the table show that
        // the button itself held back.
        j.janela->gv_MonitorandoConexaoPerdida = monitorando;
        j.clica("BtBtnUsuariosConectados");
        j.clica("BtnDetalhamentoComputadoresConectados");
        // One row before the click gives the later checks meaning: the detail must end empty after
        // a cleaning and untouched where a monitor runs.
        QCOMPARE(j.detalhe()->model()->rowCount(), 1);
        auto* timer = j.controle<QTimer>("TimerUpdate");
        if (timerAtivo)
            timer->start();
        GravadorMensagens gravador;

        j.clica("BtnLimparConexoesPerdidas");

        // Holds for all the data rows, the failing procedure included: an error must neither leave
        // the timer stopped nor the connection open.
        QCOMPARE(timer->isActive(), timerAtivo);
        QVERIFY(!conexao().Connected());
        if (procedimentoFalha) {
            // One error and no success text beside it; both sessions stay and the label still says
            // 2.
            QCOMPARE(gravador.doTipo(MensagemExibida::Tipo::ErroPadrao).size(), std::size_t(1));
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            QCOMPARE(sessoes(banco()), 2);
            QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: 2"));
            return;
        }
        if (monitorando) {
            QVERIFY(gravador.mensagens().empty());
            QCOMPARE(sessoes(banco()), 2);
            QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: 2"));
            QCOMPARE(j.detalhe()->model()->rowCount(), 1);
            return;
        }
        QCOMPARE(gravador.textos(), QStringList{kAtualizadas});
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 64);
        QCOMPARE(gravador.mensagens().front().tempoEspera, 5000);
        QCOMPARE(sessoes(banco()), 1);
        QCOMPARE(j.rotulo(), QStringLiteral("Computadores conectados: 1"));
        // PC-B, silent for 60 minutes, is gone, and PC-A with its 10 remains.
        QCOMPARE(celula(*j.computadores(), 0, 0), QStringLiteral("PC-A"));
        QCOMPARE(j.detalhe()->model()->rowCount(), 0);
        QCOMPARE(j.paginaAtual(), QStringLiteral("TbShtUsuariosConectados"));
    }

    // The update timer's first tick starts the monitor; later ticks start no other.
    void monitorIniciaUmaVez() {
        registraSessao(banco(), QStringLiteral("PC-A"), 1, 10);
        registraSessao(banco(), QStringLiteral("PC-B"), 2, 60);
        Janela j;
        GravadorMensagens gravador;
        QVERIFY(!j.janela->gv_MonitorandoConexaoPerdida);
        // Called directly, which spares the test from waiting for the timer.
        j.janela->IniciaMonitorConexoes();
        QVERIFY(j.janela->gv_MonitorandoConexaoPerdida);
        TMonitoraBanco* monitor = j.janela->findChild<TNucleoDiduvu*>()->MonitoraBanco();
        QVERIFY(monitor);
        // Wait for the monitor's first pass before counting; otherwise the count could be taken
        // before PC-B is deleted.
        monitor->AguardaPrimeiraExecucao();
        QCOMPARE(sessoes(banco()), 1);
        j.janela->IniciaMonitorConexoes();
        // The same pointer proves that the second call kept the running monitor.
        QCOMPARE(j.janela->findChild<TNucleoDiduvu*>()->MonitoraBanco(), monitor);

        registraSessao(banco(), QStringLiteral("PC-C"), 2, 90);
        j.clica("BtBtnUsuariosConectados");
        j.clica("BtnLimparConexoesPerdidas");
        // PC-A and PC-C. At 90 minutes PC-C is well past the limit that removed PC-B, so its row
        // shows that the button left the work to the monitor.
        QCOMPARE(sessoes(banco()), 2);
        QVERIFY(gravador.mensagens().empty());
    }

    void finalizaConexao_data() {
        QTest::addColumn<int>("resposta");
        QTest::newRow("Sim") << 6;
        QTest::newRow("Não") << 7;
    }

    // Another program's attachment, ended after the question: its next statement fails.
    void finalizaConexao() {
        QFETCH(int, resposta);
        SessaoIsql isql(banco());
        // Shows the session alive beforehand, so that a later failure can be put down to the
        // ending.
        QVERIFY(isql.responde());
        Janela j;
        j.clica("BtBtnUsuariosConectados");
        j.mostraConexoesBD();
        QCOMPARE(j.paginaAtual(), QStringLiteral("TbShtConexoesBD"));
        QVERIFY(j.controle<QWidget>("BtBtnVoltar")->isVisible());
        QVERIFY(!j.controle<QWidget>("BtBtnConfiguracoes")->isEnabled());
        QCOMPARE(titulos(*j.conexoes()),
                 (QStringList{QStringLiteral("IP"), QStringLiteral("Data / Hora"),
                              QStringLiteral("Processo"), QStringLiteral("ID")}));
        QCOMPARE((QList<int>{j.conexoes()->columnWidth(0), j.conexoes()->columnWidth(1),
                             j.conexoes()->columnWidth(2), j.conexoes()->columnWidth(3)}),
                 (QList<int>{120, 120, 259, 50}));
        QVERIFY(!conexao().Connected());
        // The process column tells the isql attachment from the others in the list.
        const int linha = linhaOnde(*j.conexoes(), 2, [](const QString& processo) {
            return processo.contains(QLatin1String("isql"));
        });
        QVERIFY(linha >= 0);
        // Kept as text before the click, because the row may be gone afterwards and its position
        // says nothing about which attachment it was.
        const QString id = celula(*j.conexoes(), linha, 3);
        // Digits only, without group separators, as the same text is searched for in the question
        // and in the grid.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(id).hasMatch());
        seleciona(*j.conexoes(), linha);
        GravadorMensagens gravador;
        // Queued first, since the click does not return until the question has been answered.
        gravador.enfileira(resposta);

        j.clica("BtnExcluirConexaoBD");

        QVERIFY(!gravador.mensagens().empty());
        const MensagemExibida& pergunta = gravador.mensagens().front();
        QCOMPARE(pergunta.tipoMensagem, 36);
        QVERIFY2(pergunta.texto.contains(QStringLiteral("ID: ") + id), qPrintable(pergunta.texto));
        QVERIFY(!conexao().Connected());
        // Reads the grid anew at each call, so it reflects the list as it stands after the click.
        const auto temOAnexo = [&] {
            return linhaOnde(*j.conexoes(), 3, [&](const QString& c) { return c == id; }) >= 0;
        };
        // Any answer but 6, the "Sim" row, must leave the attachment working and listed, with the
        // question as the only message.
        if (resposta != 6) {
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            QVERIFY(isql.responde());
            QVERIFY(temOAnexo());
            return;
        }
        // Skips the question; exactly one message may follow it.
        QCOMPARE(gravador.textos().mid(1), QStringList{kFinalizada});
        QCOMPARE(gravador.mensagens().back().tempoEspera, 5000);
        // The statement is sent through the ended session. The marker missing from its output is
        // taken as the sign that it did not complete.
        const QString depois = isql.executa(QStringLiteral("SELECT 3 FROM RDB$DATABASE;"));
        QVERIFY2(!depois.contains(QLatin1String("FIMMARCA")), qPrintable(depois));
        QVERIFY(!temOAnexo());
    }

    void finalizacaoRecusada_data() {
        QTest::addColumn<Recusa>("recusa");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nenhuma selecionada")
            << Recusa::Nenhuma << QStringLiteral("Selecione a conexão que deseja finalizar.");
        QTest::newRow("a do próprio programa")
            << Recusa::Propria
            << QStringLiteral("Não é possível finalizar a conexão do próprio MIRAX DIDUVU.");
        QTest::newRow("do sistema")
            << Recusa::Sistema
            << QStringLiteral("Não é possível finalizar uma conexão do próprio Firebird.");
        QTest::newRow("durante um backup")
            << Recusa::Backup
            << QStringLiteral("Não é possível finalizar conexões enquanto um backup é executado.");
        QTest::newRow("onde o monitor roda")
            << Recusa::Monitor
            << QStringLiteral("A conexão não foi finalizada: neste computador as conexões são "
                              "tratadas pelo monitor de conexões perdidas.");
    }

    // The engine's refusals reach the page as information; nothing is ended.
    void finalizacaoRecusada() {
        QFETCH(Recusa, recusa);
        QFETCH(QString, mensagem);
        SessaoIsql isql(banco());
        QVERIFY(isql.responde());
        Janela j;
        j.fazPaginas();
        // The program's own attachment is in the list while its connection is held open.
        qint64 propria = 0;
        if (recusa == Recusa::Propria) {
            // Opened before the page reads its list, or the program's own attachment would not be
            // in it.
            conexao().Open();
            propria = anexoAtual(conexao());
        }
        j.mostraConexoesBD();
        QString alvo;
        switch (recusa) {
        case Recusa::Nenhuma:
            j.janela->HabilitaBotoesMenu(false);
            break;
        case Recusa::Propria:
            alvo = QString::number(propria);
            break;
        // MON$SYSTEM_FLAG = 1 marks attachments the server makes for its own internal work; any
        // one of them will do.
        case Recusa::Sistema:
            alvo = banco()
                       .valor(QStringLiteral("SELECT FIRST 1 MON$ATTACHMENT_ID FROM "
                                             "MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 1"))
                       .toString();
            break;
        case Recusa::Backup:
        case Recusa::Monitor:
            // Both cases aim at the isql attachment, which finalizaConexao shows can be ended, so
            // the refusal can come only from the state set below.
            alvo = celula(
                *j.conexoes(),
                linhaOnde(*j.conexoes(), 2,
                          [](const QString& p) { return p.contains(QLatin1String("isql")); }),
                3);
            break;
        }
        // Empty only where no row is to be selected; otherwise the target has to be in the list,
        // and the check names the missing ID.
        if (!alvo.isEmpty()) {
            const int linha =
                linhaOnde(*j.conexoes(), 3, [&](const QString& c) { return c == alvo; });
            QVERIFY2(linha >= 0, qPrintable(alvo));
            seleciona(*j.conexoes(), linha);
        }
        // Both states are set for each data row, to false where they do not apply, so that only
        // one reason for refusal is active at a time.
        j.janela->Nucleo().Exclusao().DefineBackupCompletoEmExecucao(recusa == Recusa::Backup);
        j.janela->gv_MonitorandoConexaoPerdida = recusa == Recusa::Monitor;
        GravadorMensagens gravador;
        // The answer is "Sim" throughout, so a refusal cannot be mistaken for the user declining.
        gravador.enfileira(6);

        j.clica("BtnExcluirConexaoBD");

        QCOMPARE(gravador.textos().last(), mensagem);
        QCOMPARE(gravador.mensagens().back().tipoMensagem, 64);
        // With no row selected or a monitor running, the refusal comes without a question, giving
        // 1 message. The other three cases ask first and refuse after the answer, giving 2.
        const bool pergunta = recusa != Recusa::Nenhuma && recusa != Recusa::Monitor;
        QCOMPARE(gravador.mensagens().size(), std::size_t(pergunta ? 2 : 1));
        QVERIFY(isql.responde());
        if (recusa == Recusa::Propria) {
            QVERIFY(conexao().Connected());
            // The same ID shows that the connection was never dropped; one closed and reopened
            // would have a new number.
            QCOMPARE(anexoAtual(conexao()), propria);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstPaginasConexoes)
#include "tst_PaginasConexoes.moc"
