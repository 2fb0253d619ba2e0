/*
 * Runs the session monitor and the connection queries against a test Firebird database. The suite
 * object supplies the folder and database, and the server module supplies the main connection;
 * both live for the whole run, while init empties the session and deletion tables before each
 * test. A trigger notes which attachment deleted a session, which lets the tests tell the
 * monitor's work from that of the main connection. Server-side effects are read back through
 * separate attachments or an isql session.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "base/platform/untIniFile.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/maintenance/untThMonitoraBanco.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untSessaoIsqlTeste.h"

#include <QTest>
#include <QTimer>
#include <memory>

// The lost-session monitor, the connected computers and the ending of an attachment, against a
// real server. The message seam asserts that every message is shown on the main thread.
namespace {
// Sessions silent for 10, 26 and 60 minutes, as the server's clock counts them.
void registraSessoes(const BancoTeste& p_Banco, const QList<int>& p_Minutos) {
    // One number fills the key, the computer and both dates: 10 gives S10 on PC-10, last marked
    // ten minutes ago.
    for (int minutos : p_Minutos)
        p_Banco.executa(QStringLiteral("INSERT INTO UC_USERSLOGGED (UCIDLOGON, UCIDUSER, "
                                       "UCCOMPUTADOR, UCDATA, UCDATAMARCACAO, UCMODULOID) VALUES "
                                       "('S%1', 1, 'PC-%1', DATEADD(-%1 MINUTE TO "
                                       "CURRENT_TIMESTAMP), DATEADD(-%1 MINUTE TO "
                                       "CURRENT_TIMESTAMP), 'ESCRITURA')")
                            .arg(minutos));
}

// LIST over an empty table gives null, which becomes an empty string; SkipEmptyParts turns that
// into an empty list instead of a list with one blank entry.
QStringList sessoes(const BancoTeste& p_Banco) {
    return p_Banco
        .valor(QStringLiteral("SELECT LIST(UCIDLOGON) FROM (SELECT UCIDLOGON FROM UC_USERSLOGGED "
                              "ORDER BY 1)"))
        .toString()
        .split(u',', Qt::SkipEmptyParts);
}

// CURRENT_CONNECTION is the server's own attachment number, the one MON$ATTACHMENT_ID shows. Two
// equal results mean the connection was not reopened in between.
qint64 conexaoAtual(TSQLConnection& p_Conexao) {
    TSQLQuery q(p_Conexao, QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
    q.Open();
    const qint64 id = q.FieldByName(QStringLiteral("ID")).toLongLong();
    q.Close();
    return id;
}

// The attachments that removed sessions, as a trigger of the test database records them.
QList<qint64> conexoesQueExcluiram(const BancoTeste& p_Banco) {
    // DISTINCT counts attachments, not deleted rows: a run that removes S26 and S60 together adds
    // one id. The command and transaction are declared after the attachment, so they are destroyed
    // before it.
    QList<qint64> ids;
    auto anexo = p_Banco.anexa();
    fb::Transacao t(*anexo);
    fb::Comando c(*anexo, t, QStringLiteral("SELECT DISTINCT CONEXAO FROM EXCLUSOES"));
    c.abre();
    while (c.proximo())
        ids << c.campo(0).toLongLong();
    return ids;
}

// The trigger fires for each deleted row and runs inside the deleting attachment, so
// CURRENT_CONNECTION there names whoever issued the DELETE, even through a stored procedure.
void registraExclusoes(const BancoTeste& p_Banco) {
    p_Banco.executa(QStringLiteral("CREATE TABLE EXCLUSOES (CONEXAO BIGINT)"));
    p_Banco.executa(QStringLiteral("CREATE TRIGGER UC_USERSLOGGED_AD FOR UC_USERSLOGGED AFTER "
                                   "DELETE AS BEGIN INSERT INTO EXCLUSOES VALUES "
                                   "(CURRENT_CONNECTION); END"));
}

} // namespace

class TstMonitoraBanco : public QObject {
    Q_OBJECT

    std::unique_ptr<PastaSuiteTeste> FSuite;
    // Declared after FSuite so that it is destroyed first: the connection must be gone before the
    // folder and database it uses. cleanupTestCase keeps the same order.
    std::unique_ptr<TDMLocal_Server> FServidor;

    TSQLConnection& conexaoPrincipal() { return FServidor->SQLCon_Local_Server; }

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        FSuite = std::make_unique<PastaSuiteTeste>(QStringLiteral("NORVEL"), false);
        // The folder holds MIRAX_CLIENTE.INI, which names the database, so it is set before the
        // server module is asked to connect.
        DefinePastaAplicacao(FSuite->pasta());
        TFirebird::SetCaminhoBancoAtual(QString());
        FServidor = std::make_unique<TDMLocal_Server>();
        QVERIFY(FServidor->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")));
        registraExclusoes(FSuite->principal());
    }

    void cleanupTestCase() {
        FServidor.reset();
        FSuite.reset();
    }

    // The order matters: deleting the sessions fires the trigger and fills EXCLUSOES, which
    // therefore has to be emptied second.
    void init() {
        FSuite->principal().executa(QStringLiteral("DELETE FROM UC_USERSLOGGED"));
        FSuite->principal().executa(QStringLiteral("DELETE FROM EXCLUSOES"));
    }

    void comando() {
        QCOMPARE(TMonitoraBanco::ComandoExclusao(25),
                 QStringLiteral("EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(25)"));
    }

    // The first run at start, then every tick, each on an attachment of its own: the main
    // connection stays as it was.
    void limpaNoInicioENosTiques() {
        const BancoTeste& banco = FSuite->principal();
        registraSessoes(banco, {10, 26, 60});
        // Opened before the monitor starts and kept open past its end, so that its attachment
        // number can be compared at both points.
        conexaoPrincipal().Open();
        const qint64 principal = conexaoAtual(conexaoPrincipal());
        const QString caminhoAntes = TFirebird::CaminhoBancoAtual();
        GravadorMensagens gravador;
        {
            // A limit of 25 minutes and a tick every 300 ms: of the sessions silent for 10, 26 and
            // 60 minutes, only S10 may stay. The inner block destroys the monitor before the main
            // connection is checked.
            TMonitoraBanco monitor(25, 300);
            QCOMPARE(monitor.Timer().objectName(), QStringLiteral("TmrMonitoraBanco"));
            QCOMPARE(monitor.Timer().interval(), 300);
            monitor.AguardaPrimeiraExecucao();
            QCOMPARE(sessoes(banco), QStringList{QStringLiteral("S10")});
            const QList<qint64> primeira = conexoesQueExcluiram(banco);
            QCOMPARE(primeira.size(), 1);
            QVERIFY(primeira.first() != principal);

            // The first run is already over, so only a tick can remove S30. The waiting macro
            // below keeps the event loop turning, which lets the timer fire.
            registraSessoes(banco, {30});
            QTRY_COMPARE_WITH_TIMEOUT(sessoes(banco), QStringList{QStringLiteral("S10")}, 10000);
            // One id from the first run and one from the tick that removed S30. Ticks that find
            // nothing to delete fire no trigger, so the count does not depend on how many have
            // passed.
            QCOMPARE(conexoesQueExcluiram(banco).size(), 2);
            QVERIFY(!conexoesQueExcluiram(banco).contains(principal));
            QCOMPARE(monitor.TempoDeExclusaoEmMinutos(), 25);
        }
        QVERIFY(conexaoPrincipal().Connected());
        QVERIFY(!conexaoPrincipal().InTransaction());
        QCOMPARE(conexaoAtual(conexaoPrincipal()), principal);
        // The current database path is shared outside the monitor, whose own connections must
        // leave it as it was.
        QCOMPARE(TFirebird::CaminhoBancoAtual(), caminhoAntes);
        conexaoPrincipal().Close();
        QVERIFY(gravador.textos().isEmpty());
    }

    // A connection the first run cannot open is notified by the factory on the main thread.
    void falhaDeConexaoNaThreadPrincipal() {
        const QString ini = FSuite->pasta() + QStringLiteral("MIRAX_CLIENTE.INI");
        TIniFile cliente(ini);
        const QString banco =
            cliente.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), QString());
        // The suffix makes the configured path point to a database that does not exist, so the
        // monitor's connection fails to open.
        cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"),
                            banco + QStringLiteral(".INEXISTENTE"));
        GravadorMensagens gravador;
        {
            TMonitoraBanco monitor(25);
            monitor.AguardaPrimeiraExecucao();
            // The notice is shown on the main thread and may arrive after the wait above ends, so
            // events are processed until it is recorded.
            QTRY_VERIFY_WITH_TIMEOUT(!gravador.textos().isEmpty(), 10000);
        }
        // Put back before the text is checked, because a failing QVERIFY2 returns at once and
        // later tests need the real path.
        cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), banco);
        QVERIFY2(gravador.textos().first().startsWith(
                     QStringLiteral("Não foi possível criar uma conexão com o Firebird")),
                 qPrintable(gravador.textos().first()));
    }

    void computadoresConectados() {
        const BancoTeste& banco = FSuite->principal();
        // User 1 is the one registraSessoes writes into its sessions. MATCHING updates that row if
        // it exists, so a repeated run adds no duplicate.
        banco.executa(QStringLiteral(
            "UPDATE OR INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCUSERNAME) VALUES (1, "
            "'ANA', 'Ana Lima') MATCHING (UCIDUSER)"));
        registraSessoes(banco, {10, 60});
        TSQLConnection& conexao = conexaoPrincipal();
        conexao.Open();
        const TResultadoConsulta computadores = ConsultaComputadoresConectados(conexao);
        QCOMPARE(computadores.campos, QStringList{QStringLiteral("COMPUTADOR")});
        QCOMPARE(computadores.linhas.size(), std::size_t(2));
        const TResultadoConsulta detalhe =
            ConsultaDetalheComputador(conexao, QStringLiteral("PC-10"));
        QCOMPARE(
            detalhe.campos,
            (QStringList{QStringLiteral("USUARIO"), QStringLiteral("LOGIN"),
                         QStringLiteral("DATA_ATUALIZADA"), QStringLiteral("MODULO"),
                         QStringLiteral("UCSERVIDOR_APLICACAO"), QStringLiteral("UCUSERNAME")}));
        QCOMPARE(detalhe.linhas.size(), std::size_t(1));
        QCOMPARE(detalhe.linhas.front()[0].toString().trimmed(), QStringLiteral("ANA"));
        // The name must be compared as plain data. Pasted between quotes in the SQL, it would make
        // the condition true for all rows and return both computers.
        QVERIFY(ConsultaDetalheComputador(conexao, QStringLiteral("x' OR '1'='1")).linhas.empty());
        QVERIFY(ConsultaDetalheComputador(conexao, QString()).linhas.empty());

        // No limit is passed here; of the sessions silent for 10 and 60 minutes, one is removed
        // and one stays.
        QCOMPARE(LimpaConexoesPerdidas(conexao), QStringLiteral("OK"));
        QCOMPARE(ConsultaComputadoresConectados(conexao).linhas.size(), std::size_t(1));
        conexao.Close();
    }

    void conexoesBD() {
        // The isql session must be attached before the list is read, since Firebird's monitoring
        // tables show a snapshot fixed at the first read in a transaction. The marker in the
        // output shows that the statement has finished.
        SessaoIsql isql(FSuite->principal());
        QVERIFY(isql.executa(QStringLiteral("SELECT 1 FROM RDB$DATABASE;"))
                    .contains(QLatin1String("FIMMARCA")));
        TSQLConnection& conexao = conexaoPrincipal();
        conexao.Open();
        const TResultadoConsulta anexos = ConsultaConexoesBD(conexao);
        QCOMPARE(anexos.campos,
                 (QStringList{QStringLiteral("MON$REMOTE_ADDRESS"), QStringLiteral("MON$TIMESTAMP"),
                              QStringLiteral("MON$REMOTE_PROCESS"),
                              QStringLiteral("MON$ATTACHMENT_ID")}));
        // Zero stands for not found. Columns 2 and 3 are the process and the attachment id, in the
        // field order checked above.
        qint64 idIsql = 0;
        for (const QVariantList& linha : anexos.linhas)
            if (linha[2].toString().contains(QLatin1String("isql")))
                idIsql = linha[3].toLongLong();
        QVERIFY(idIsql != 0);
        conexao.Close();
    }

    // The refusals come first and the real ending last, because the isql session has to survive
    // them to be ended at the end.
    void finalizaConexao() {
        const BancoTeste& banco = FSuite->principal();
        SessaoIsql isql(banco);
        QVERIFY(isql.executa(QStringLiteral("SELECT 1 FROM RDB$DATABASE;"))
                    .contains(QLatin1String("FIMMARCA")));
        TSQLConnection& conexao = conexaoPrincipal();
        conexao.Open();
        qint64 idIsql = 0;
        for (const QVariantList& linha : ConsultaConexoesBD(conexao).linhas)
            if (linha[2].toString().contains(QLatin1String("isql")))
                idIsql = linha[3].toLongLong();
        QVERIFY(idIsql != 0);
        const qint64 propria = conexaoAtual(conexao);
        TExclusaoBackups exclusao;

        // System attachments belong to the server's own background workers. If none is listed the
        // test stops below, as the refusal could not be tried on a real id.
        TSQLQuery sistema(conexao, QStringLiteral("SELECT FIRST 1 MON$ATTACHMENT_ID AS ID FROM "
                                                  "MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 1"));
        sistema.Open();
        QVERIFY2(!sistema.Eof(), "o servidor não mostra anexos do sistema");
        const qint64 idSistema = sistema.FieldByName(QStringLiteral("ID")).toLongLong();
        sistema.Close();

        QCOMPARE(FinalizaConexaoBD(conexao, propria, exclusao),
                 QStringLiteral("Não é possível finalizar a conexão do próprio MIRAX DIDUVU."));
        QCOMPARE(FinalizaConexaoBD(conexao, idSistema, exclusao),
                 QStringLiteral("Não é possível finalizar uma conexão do próprio Firebird."));
        exclusao.DefineBackupCompletoEmExecucao(true);
        // The answer is kept and compared after the flag is lowered, so the later calls no longer
        // see a backup running.
        const QString duranteBackup = FinalizaConexaoBD(conexao, idIsql, exclusao);
        exclusao.DefineBackupCompletoEmExecucao(false);
        QCOMPARE(duranteBackup, QStringLiteral("Não é possível finalizar conexões enquanto um "
                                               "backup é executado."));
        // After three refusals both sides must still be attached: the main connection under the
        // same number, and isql still answering.
        QCOMPARE(conexaoAtual(conexao), propria);
        QVERIFY(isql.executa(QStringLiteral("SELECT 2 FROM RDB$DATABASE;"))
                    .contains(QLatin1String("FIMMARCA")));

        QCOMPARE(FinalizaConexaoBD(conexao, idIsql, exclusao), QStringLiteral("OK"));
        // A client learns that its attachment was ended at its next statement: the marker is
        // missing and an error text appears, in either of the two wordings accepted below.
        const QString depois = isql.executa(QStringLiteral("SELECT 3 FROM RDB$DATABASE;"));
        QVERIFY2(!depois.contains(QLatin1String("FIMMARCA")), qPrintable(depois));
        QVERIFY2(depois.contains(QLatin1String("Statement failed")) ||
                     depois.contains(QLatin1String("shutdown")),
                 qPrintable(depois));
        // An attachment that is already gone: nothing to delete, still success.
        QCOMPARE(FinalizaConexaoBD(conexao, idIsql, exclusao), QStringLiteral("OK"));
        conexao.Close();
    }
};

QTEST_MAIN(TstMonitoraBanco)
#include "tst_MonitoraBanco.moc"
