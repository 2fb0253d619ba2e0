/*
 * Runs scripts of several SQL statements against a test database and checks the answer, the error
 * text and what stays stored. Most tests build a BancoTeste, open a TSQLConnection on it, pass a
 * script to TDB_ExecutaScriptNoBanco and, once the connection is closed, read three parameter rows
 * back through the BancoTeste. The helper roda turns both a normal return and an ErroScript into
 * one Desfecho, so success and failure are compared the same way. Where a piece is expected to
 * fail, executing that piece by itself supplies the server text the runner must report.
 * DivideScript, which cuts a script into statements, is also tested without a database.
 */
#include "base/database/untFirebird.h"
#include "base/database/untTransacoesBancoDados.h"
#include "tests/support/untBancoTeste.h"

#include <QTest>
#include <latch>
#include <thread>

namespace {
const QString S = SeparadorScript();
const QString kErroGeral = QStringLiteral("Erro ao executar Script no banco de dados.");

// p_Valor goes into the SQL as it is, so a text value must bring its own quotes; that is what lets
// callers pass CURRENT_TRANSACTION, a subselect or :VALOR. It is filled in before the row number,
// so it must hold no place marker of its own: a %1 left inside it would be replaced by p_Linha.
QString atualiza(int p_Linha, const QString& p_Valor) {
    return QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = %1 WHERE ID_PARAMETRO = %2")
        .arg(p_Valor)
        .arg(p_Linha);
}

// The ISO8859_1 character set matters to the row with accented text, which must come back
// unchanged.
void abre(TSQLConnection& p_Conexao, const BancoTeste& p_Banco) {
    TFirebird::ConfiguraConexao(p_Conexao, p_Banco.textoConexao(), QStringLiteral("ISO8859_1"));
    p_Conexao.Open();
}

// What the server answers when the statement runs on its own.
QString mensagemDoServidor(const BancoTeste& p_Banco, const QString& p_SQL) {
    try {
        p_Banco.executa(p_SQL);
    } catch (const fb::ErroBanco& erro) {
        return erro.mensagem();
    }
    // An empty answer means the statement passed, so a caller expecting a refusal has to check for
    // it.
    return QString();
}

// The order 6, 8, 12 is the order of every expected list in the tests. COALESCE makes a null read
// as an empty string, so a row no script changed compares equal to "".
QStringList valoresParametros(const BancoTeste& p_Banco) {
    QStringList valores;
    for (int linha : {6, 8, 12})
        valores << p_Banco
                       .valor(QStringLiteral("SELECT COALESCE(CAMPO_VAR, '') FROM "
                                             "PARAMETRO_SISTEMA WHERE ID_PARAMETRO = %1")
                                  .arg(linha))
                       .toString();
    return valores;
}

// levantou is needed beside resultado because an error text can also be returned without raising,
// as happens with a script made of separators.
struct Desfecho {
    bool levantou = false;
    QString resultado; // answered, or carried by the error
    QString saida;     // the output parameter
    QString mensagem;  // the error's own message
};

// d lives outside the try, so what the runner wrote to saida before raising is still there to
// compare with the text the error carries. Exceptions other than ErroScript pass through and fail
// the test.
Desfecho roda(const QString& p_Script, TSQLConnection& p_Conexao) {
    Desfecho d;
    try {
        d.resultado =
            TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_Script, p_Conexao, &d.saida);
    } catch (const ErroScript& erro) {
        d.levantou = true;
        d.resultado = erro.resultado();
        d.mensagem = erro.mensagem();
    }
    return d;
}

// Two rows a unique index over MAQUINA cannot hold, so the commit that builds it fails.
void duasConfiguracoesIguais(const BancoTeste& p_Banco) {
    for (int i = 0; i < 2; ++i)
        p_Banco.executa(QStringLiteral("INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, "
                                       "PARAMETRO) VALUES ('M', 'I', 'P')"));
}

// Firebird stores unquoted identifiers in upper case, so p_Nome must be given that way.
bool tabelaExiste(const BancoTeste& p_Banco, const QString& p_Nome) {
    return p_Banco
               .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                     "RDB$RELATION_NAME = '%1'")
                          .arg(p_Nome))
               .toInt() == 1;
}
} // namespace

class TstScript : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first test function.
    void initTestCase() { ServidorFirebirdTeste::configuraImplantacao(); }

    void divideScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("comandos");
        // A script without a separator comes back whole, even when empty or blank: one command,
        // not zero. Blank pieces are dropped once there is at least one separator.
        QTest::newRow("vazio sem separador") << QString() << QStringList{QString()};
        QTest::newRow("em branco sem separador") << "  \r\n" << QStringList{"  \r\n"};
        QTest::newRow("sem separador")
            << "SELECT 1 FROM RDB$DATABASE" << QStringList{"SELECT 1 FROM RDB$DATABASE"};
        // The separator includes a blank; the visible characters by themselves leave the text in
        // one piece.
        QTest::newRow("separador sem o branco não separa")
            << "A|#|@|*|B" << QStringList{"A|#|@|*|B"};
        QTest::newRow("dois comandos") << "A" + S + "B" + S << QStringList{"A", "B"};
        QTest::newRow("último sem separador") << "A" + S + "B" << QStringList{"A", "B"};
        // The joined text is A, separator, break, B and so on, so each break belongs to the piece
        // after it and is kept there.
        QTest::newRow("linhas unidas por quebras")
            << QStringList{"A" + S, "B" + S, "C" + S}.join(QStringLiteral("\r\n"))
            << QStringList{"A", "\r\nB", "\r\nC"};
        QTest::newRow("brancos antes e depois ficam") << "  A  " + S + "\t B" + S + " \r\n"
                                                      << QStringList{"  A  ", "\t B"};
        // Control characters such as 0x01 and 0x1F count as blank here, while the no-break space
        // two rows below does not. QString::trimmed() decides the other way in both cases, so it
        // cannot replace the blank test.
        QTest::newRow("pedaços em branco caem")
            << S + "A" + S + " \t\r\n" + S + "\x01\x1f" + S + "B" << QStringList{"A", "B"};
        QTest::newRow("só separadores") << S + "\r\n" + S + "  " << QStringList{};
        QTest::newRow("só um separador") << S << QStringList{};
        QTest::newRow("espaço não separável não é branco")
            << QStringLiteral("\u00a0") + S + "A" << QStringList{QStringLiteral("\u00a0"), "A"};
        // A semicolon does not separate, which lets a PSQL block travel as one statement.
        QTest::newRow("ponto e vírgula e quebras dentro do comando")
            << "EXECUTE BLOCK AS\r\nBEGIN\r\n  X = 1;\r\nEND" + S + "\r\nDELETE FROM T;" + S
            << QStringList{"EXECUTE BLOCK AS\r\nBEGIN\r\n  X = 1;\r\nEND", "\r\nDELETE FROM T;"};
    }

    void divideScript() {
        QFETCH(QString, script);
        QFETCH(QStringList, comandos);
        QCOMPARE(DivideScript(script), comandos);
    }

    void executaScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("levanta");
        // Raising: the piece that fails; otherwise: the answer.
        QTest::addColumn<QString>("esperado");
        // CAMPO_VAR of rows 6, 8 and 12 afterwards.
        QTest::addColumn<QStringList>("valores");
        const QString a6 = atualiza(6, QStringLiteral("'A'"));
        const QString b8 = atualiza(8, QStringLiteral("'B'"));
        const QString c12 = atualiza(12, QStringLiteral("'C'"));
        // The leading break and spaces are deliberate: the error text must quote the piece exactly
        // as it was cut.
        const QString invalido = QStringLiteral("\r\n  UPDATE NAO_EXISTE SET X = 1");

        QTest::newRow("duas atualizações")
            << a6 + S + b8 + S << false << "OK" << QStringList{"A", "B", ""};
        // Row 6 is updated before the failure, so its empty value shows the rollback.
        QTest::newRow("segunda inválida desfaz a primeira")
            << a6 + S + invalido + S << true << invalido << QStringList{"", "", ""};
        QTest::newRow("sem separador") << a6 << false << "OK" << QStringList{"A", "", ""};
        QTest::newRow("último sem separador")
            << a6 + S + "\r\n" + b8 << false << "OK" << QStringList{"A", "B", ""};
        QTest::newRow("linhas unidas por quebras")
            << QStringList{a6 + S, b8 + S, c12 + S}.join(QStringLiteral("\r\n")) << false << "OK"
            << QStringList{"A", "B", "C"};
        QTest::newRow("linha inválida guarda a quebra antes dela")
            << QStringList{a6 + S, "UPDATE NAO_EXISTE SET X = 1" + S, c12 + S}.join(
                   QStringLiteral("\r\n"))
            << true << "\r\nUPDATE NAO_EXISTE SET X = 1" << QStringList{"", "", ""};
        // The script's own COMMIT keeps what came before; the rest is again all or nothing.
        QTest::newRow("COMMIT no meio do script") << a6 + S + "COMMIT" + S + b8 + S + invalido + S
                                                  << true << invalido << QStringList{"A", "", ""};
        // No piece is left to run, and this is answered instead of raised: the general text, a
        // break and an empty message.
        QTest::newRow("só separadores") << S + "\r\n" + S + " " << false << kErroGeral + "\r\n"
                                        << QStringList{"", "", ""};
        // Unlike the row above, this gives one empty command, which reaches the server and is
        // refused. The quoted piece in the expected text is therefore empty.
        QTest::newRow("vazio sem separador")
            << QString() << true << QString() << QStringList{"", "", ""};
        QTest::newRow("ponto e vírgula no fim do comando")
            << a6 + ";" + S + "\r\n" + b8 + ";" + S << false << "OK" << QStringList{"A", "B", ""};
        // :V is a variable of the block. A runner that took it for a query parameter would break
        // this row.
        QTest::newRow("bloco PSQL com variável")
            << "EXECUTE BLOCK AS\r\nDECLARE VARIABLE V VARCHAR(10);\r\nBEGIN\r\n  V = 'P';\r\n"
               "  UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = :V WHERE ID_PARAMETRO = 12;\r\nEND" +
                   S
            << false << "OK" << QStringList{"", "", "P"};
        // The doubled quote is the SQL escape for one, so the stored text has a single apostrophe.
        QTest::newRow("texto com acento e aspas")
            << atualiza(6, QStringLiteral("'Pão d''água'")) + S << false << "OK"
            << QStringList{QStringLiteral("Pão d'água"), "", ""};
    }

    void executaScript() {
        QFETCH(QString, script);
        QFETCH(bool, levanta);
        QFETCH(QString, esperado);
        QFETCH(QStringList, valores);
        // Each data row builds its own BancoTeste, so values written by an earlier row cannot
        // satisfy a later one.
        BancoTeste banco;
        TSQLConnection conexao;
        abre(conexao, banco);

        const Desfecho d = roda(script, conexao);

        // Holds for success and failure alike: a transaction the runner began must be over when it
        // returns or raises.
        QVERIFY(!conexao.InTransaction());
        QCOMPARE(d.levantou, levanta);
        if (levanta) {
            // The failing piece is run again by itself to learn the server's words. The check for
            // an empty message catches a row whose piece would in fact pass.
            const QString mensagem = mensagemDoServidor(banco, esperado);
            QVERIFY(!mensagem.isEmpty());
            QCOMPARE(d.mensagem, mensagem);
            // The prefix and the piece are joined with nothing between them. For a piece
            // "\r\nUPDATE NAO_EXISTE SET X = 1" the break after the prefix comes from the piece
            // itself.
            QCOMPARE(d.resultado,
                     QStringLiteral("Erro ao executar Script") + esperado + "\r\n" + mensagem);
        } else {
            QCOMPARE(d.resultado, esperado);
        }
        QCOMPARE(d.saida, d.resultado);
        conexao.Close();
        // The values are read through banco, not through conexao, so uncommitted work would not
        // show up here.
        QCOMPARE(valoresParametros(banco), valores);
    }

    // Both statements record the transaction they ran in, and row 12 its isolation
    // (2 = read committed), also when the connection's list does not ask for it.
    void umaTransacaoLeituraConfirmada_data() {
        QTest::addColumn<bool>("semIsolamentoNaLista");
        QTest::newRow("lista da fábrica") << false;
        QTest::newRow("lista sem isolationlevel") << true;
    }

    void umaTransacaoLeituraConfirmada() {
        QFETCH(bool, semIsolamentoNaLista);
        BancoTeste banco;
        TSQLConnection conexao;
        abre(conexao, banco);
        // The entry is removed after the connection opens but before the script runs, so it is
        // absent from the list when the script's transaction starts.
        if (semIsolamentoNaLista)
            conexao.Params.removeIf(
                [](const QString& p) { return p.startsWith(QLatin1String("isolationlevel=")); });
        // The parentheses make the SELECT a single value that atualiza can assign. It is evaluated
        // inside the script's own transaction, so it reports that one.
        const QString isolamento =
            QStringLiteral("(SELECT MON$ISOLATION_MODE FROM MON$TRANSACTIONS "
                           "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION)");
        const QString script = atualiza(6, QStringLiteral("CURRENT_TRANSACTION")) + S +
                               atualiza(8, QStringLiteral("CURRENT_TRANSACTION")) + S +
                               atualiza(12, isolamento) + S;
        QCOMPARE(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, conexao),
                 QStringLiteral("OK"));
        conexao.Close();
        const QStringList v = valoresParametros(banco);
        // Without this check two untouched rows, both "", would pass the comparison below.
        QVERIFY(!v[0].isEmpty());
        QCOMPARE(v[1], v[0]);
        QCOMPARE(v[2], QStringLiteral("2"));
    }

    // Firebird applies DDL at commit: a table created earlier in the same script is still
    // unknown to the next statement, so such a script fails whole and leaves nothing behind.
    void ddlSoValeNoCommit() {
        BancoTeste banco;
        TSQLConnection conexao;
        abre(conexao, banco);
        const QString insere = QStringLiteral("\r\nINSERT INTO NOVA (ID) VALUES (1)");
        // The update comes first so that its disappearance shows the earlier work is undone too.
        const QString script = atualiza(6, QStringLiteral("'A'")) + S +
                               QStringLiteral("\r\nCREATE TABLE NOVA (ID INTEGER)") + S + insere +
                               S;

        const Desfecho d = roda(script, conexao);

        QVERIFY(d.levantou);
        QVERIFY2(d.mensagem.contains(QLatin1String("Table unknown")), qPrintable(d.mensagem));
        QCOMPARE(d.resultado,
                 QStringLiteral("Erro ao executar Script") + insere + "\r\n" + d.mensagem);
        // The same connection runs two more scripts below, so the failed one must not leave its
        // transaction open.
        QVERIFY(!conexao.InTransaction());
        QVERIFY(!tabelaExiste(banco, QStringLiteral("NOVA")));
        QCOMPARE(valoresParametros(banco), QStringList({"", "", ""}));

        // The same work as two scripts: the table exists once the first one committed.
        QCOMPARE(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                     QStringLiteral("CREATE TABLE NOVA (ID INTEGER)") + S, conexao),
                 QStringLiteral("OK"));
        QCOMPARE(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere + S, conexao),
                 QStringLiteral("OK"));
        conexao.Close();
        QCOMPARE(banco.valor(QStringLiteral("SELECT COUNT(*) FROM NOVA")).toInt(), 1);
    }

    // Every statement passes, the commit does not: a failure, not "OK".
    void commitRecusadoEhFalha() {
        BancoTeste banco;
        duasConfiguracoesIguais(banco);
        TSQLConnection conexao;
        abre(conexao, banco);
        // The index statement itself is accepted; the two equal MAQUINA values are found when the
        // index is built at commit.
        const QString script = atualiza(6, QStringLiteral("'A'")) + S +
                               QStringLiteral("CREATE UNIQUE INDEX IX_UNICO ON CONFIGURACAO "
                                              "(MAQUINA)") +
                               S;

        const Desfecho d = roda(script, conexao);

        QVERIFY(d.levantou);
        QVERIFY(!d.mensagem.isEmpty());
        // No single piece is to blame for a refused commit, so the general text takes the place of
        // the quoted statement.
        QCOMPARE(d.resultado, kErroGeral + "\r\n" + d.mensagem);
        QCOMPARE(d.saida, d.resultado);
        QVERIFY(!conexao.InTransaction());
        conexao.Close();
        QCOMPARE(valoresParametros(banco), QStringList({"", "", ""}));
        QCOMPARE(banco
                     .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES "
                                           "WHERE RDB$INDEX_NAME = 'IX_UNICO'"))
                     .toInt(),
                 0);
    }

    // What the caller writes just before the commit is kept or undone with the script: after
    // statements that all pass, with a commit the server refuses, with a statement that fails
    // (the action never runs), and when the action itself fails.
    void acaoAntesDoCommit_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("levanta");
        // Kept apart from levanta because an action can run and still be undone, as in the refused
        // commit.
        QTest::addColumn<bool>("acaoRodou");
        const QString linha6 = atualiza(6, QStringLiteral("'A'")) + S;
        // :VALOR is bound by the action itself, so each action text in this table must contain
        // that parameter.
        const QString linha8 = atualiza(8, QStringLiteral(":VALOR"));
        QTest::newRow("tudo passa") << linha6 << linha8 << false << true;
        QTest::newRow("commit recusado")
            << linha6 + QStringLiteral("CREATE UNIQUE INDEX IX_UNICO ON CONFIGURACAO (MAQUINA)") + S
            << linha8 << true << true;
        QTest::newRow("comando falha")
            << linha6 + QStringLiteral("INSERT INTO NAO_EXISTE VALUES (1)") + S << linha8 << true
            << false;
        QTest::newRow("ação falha")
            << linha6 << QStringLiteral("UPDATE NAO_EXISTE SET X = :VALOR") << true << true;
    }

    void acaoAntesDoCommit() {
        QFETCH(QString, script);
        QFETCH(QString, acao);
        QFETCH(bool, levanta);
        QFETCH(bool, acaoRodou);
        BancoTeste banco;
        // Needed just by the row whose commit is refused; the other scripts do not touch
        // CONFIGURACAO.
        duasConfiguracoesIguais(banco);
        TSQLConnection conexao;
        abre(conexao, banco);
        bool rodou = false;
        bool levantou = false;
        try {
            // The action uses the same connection, which places its update inside the script's
            // transaction.
            TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, conexao, nullptr, [&] {
                // Set before the query is built, so an action that fails still counts as having
                // run.
                rodou = true;
                TSQLQuery comando(conexao, acao);
                comando.ParamByName(QStringLiteral("VALOR"), QStringLiteral("B"));
                comando.ExecSQL();
            });
        } catch (const ErroScript&) {
            levantou = true;
        }
        QCOMPARE(levantou, levanta);
        QCOMPARE(rodou, acaoRodou);
        QVERIFY(!conexao.InTransaction());
        conexao.Close();
        // Nothing is kept in part: either both the script's A and the action's B are stored, or
        // neither is.
        QCOMPARE(valoresParametros(banco),
                 levanta ? QStringList({"", "", ""}) : QStringList({"A", "B", ""}));
    }

    void conexaoFechadaLevantaComTexto() {
        BancoTeste banco;
        TSQLConnection conexao;
        // Configured but deliberately not opened. The runner must report this as an ErroScript,
        // not open the connection by itself.
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));

        const Desfecho d = roda(atualiza(6, QStringLiteral("'A'")) + S, conexao);

        QVERIFY(d.levantou);
        QVERIFY(!d.mensagem.isEmpty());
        QCOMPARE(d.resultado, kErroGeral + "\r\n" + d.mensagem);
        QCOMPARE(d.saida, d.resultado);
    }

    // A transaction the caller left open is not the runner's to end.
    void transacaoDoChamadorFica() {
        BancoTeste banco;
        TSQLConnection conexao;
        abre(conexao, banco);
        conexao.StartTransaction();
        conexao.ExecuteDirect(atualiza(6, QStringLiteral("'A'")));

        // The script is refused because a transaction is already open; row 8 stays empty even
        // after the caller commits.
        const Desfecho d = roda(atualiza(8, QStringLiteral("'B'")) + S, conexao);

        QVERIFY(d.levantou);
        QCOMPARE(d.resultado, kErroGeral + "\r\n" + d.mensagem);
        QVERIFY(conexao.InTransaction());
        // Committing here proves the caller's transaction survived intact: its update of row 6 is
        // stored.
        conexao.Commit();
        conexao.Close();
        QCOMPARE(valoresParametros(banco), QStringList({"A", "", ""}));
    }

    // The user-interface thread and the connection monitor run scripts at once, each on its
    // own connection: neither sees the other's error. The second thread's empty scripts would
    // show an error text left by the first one.
    void duasThreadsGuardamSeusErros() {
        BancoTeste banco;
        const int kRodadas = 30;
        QStringList atualizacoes6, atualizacoes8;
        // Each thread writes its own row, 6 or 8, so the two do not meet in an update conflict,
        // which would change the expected texts. The values run from '0' to '9', so a script that
        // commits leaves '9'.
        for (int i = 0; i < 10; ++i) {
            atualizacoes6 << atualiza(6, QStringLiteral("'%1'").arg(i)) + S;
            atualizacoes8 << atualiza(8, QStringLiteral("'%1'").arg(i)) + S;
        }
        const QString invalido = QStringLiteral("\r\nUPDATE TABELA_DA_THREAD SET X = 1");
        const QString esperadoFalha = QStringLiteral("Erro ao executar Script") + invalido +
                                      "\r\n" + mensagemDoServidor(banco, invalido);
        // The ten updates end in a separator, so invalido becomes the eleventh piece with its
        // leading break intact, matching esperadoFalha.
        const QStringList scriptsA{atualizacoes6.join(QStringLiteral("\r\n")) + invalido + S};
        // The second script holds separators alone, so its answer ends in an empty message. An
        // error text shared between threads would appear there.
        const QStringList scriptsB{atualizacoes8.join(QStringLiteral("\r\n")), S + S};
        const QStringList esperadosB{QStringLiteral("OK"), kErroGeral + "\r\n"};

        TSQLConnection conexaoA, conexaoB;
        abre(conexaoA, banco);
        abre(conexaoB, banco);
        // Sized beforehand, so each thread just assigns to existing elements of its own vector and
        // no lock is needed.
        std::vector<Desfecho> desfechosA(kRodadas), desfechosB(kRodadas);
        // Holds both threads until the second one arrives, so that their rounds overlap.
        std::latch largada(2);
        auto corre = [&](const QStringList& scripts, TSQLConnection& conexao,
                         std::vector<Desfecho>& desfechos) {
            largada.arrive_and_wait();
            // The scripts take turns by index. With 30 rounds, thread b runs the updates on even
            // rounds and the separators on odd ones, 15 times each; thread a has one script to
            // repeat.
            for (std::size_t i = 0; i < desfechos.size(); ++i)
                desfechos[i] = roda(scripts[qsizetype(i) % scripts.size()], conexao);
        };
        // std::thread copies its arguments unless they are wrapped. The references make the
        // threads use these connections and fill these vectors, which must outlive the joins.
        std::thread a(corre, std::cref(scriptsA), std::ref(conexaoA), std::ref(desfechosA));
        std::thread b(corre, std::cref(scriptsB), std::ref(conexaoB), std::ref(desfechosB));
        a.join();
        b.join();
        conexaoA.Close();
        conexaoB.Close();

        // Checked after the joins, in the test's own thread: a QVERIFY inside corre would return
        // from the lambda and not from the test.
        for (const Desfecho& d : desfechosA) {
            QVERIFY(d.levantou);
            QCOMPARE(d.resultado, esperadoFalha);
            QCOMPARE(d.saida, esperadoFalha);
        }
        // esperadosB is indexed like scriptsB, so the two lists must keep the same length and
        // order.
        for (std::size_t i = 0; i < desfechosB.size(); ++i) {
            QVERIFY(!desfechosB[i].levantou);
            QCOMPARE(desfechosB[i].resultado, esperadosB[qsizetype(i) % esperadosB.size()]);
        }
        // Thread a's updates were undone in every round, while thread b's last successful one,
        // round 28, left '9'.
        QCOMPARE(valoresParametros(banco), QStringList({"", "9", ""}));
    }
};

// Starts a QCoreApplication without a user interface. The .moc include below is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TstScript)
#include "tst_Script.moc"
