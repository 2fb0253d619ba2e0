/*
 * Runs the database side of the updater against a test database and a local FTP server. A test
 * publishes one script per version, on the server or in the download folder, calls atualiza with a
 * starting and a target version, and reads back the stamped version, the rows the scripts wrote,
 * the progress record, the log and the messages. Scripts consist of numbered parts; after a
 * failure or a killed process a second run has to resume at the first part not committed. Server
 * and environment are shared by the tests, so init first returns the database and folders to a
 * known state.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/platform/untIniFile.h"
#include "engines/update/untAtualizaBanco.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untRestricaoIP.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untProcessoFilhoTeste.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <map>
#include <memory>
#include <sys/wait.h>

namespace {
const QString kPasta = QStringLiteral("/httpdocs/norvel_2012/");
// Ends a statement, not a part: a part can hold several statements, and a ";" inside a procedure
// body ends nothing.
const QString kSep = QStringLiteral(" |#|@|*|");
// The failure message must begin with exactly this, bare carriage returns included; the database's
// own error comes after it.
const QString kTextoFalhaParte =
    QStringLiteral("Não foi possível atualizar o banco de dados. Verifique se existem usuários\r"
                   "conectados no sistema. Entre em contato com o suporte da QUORVANTE e informe  "
                   "a\rmensagem de erro abaixo:\r\r");

// A script file: the section of its version and the keys in the order given.
QByteArray script(const QString& p_Versao,
                  const std::vector<std::pair<QString, QString>>& p_Chaves) {
    // The keys come as a vector of pairs and not as a map, so they are written in the given order
    // and a number can be left out to make a gap.
    QString texto = u'[' + p_Versao + QStringLiteral("]\r\n");
    for (const auto& [chave, valor] : p_Chaves)
        texto += chave + u'=' + valor + QStringLiteral("\r\n");
    return texto.toLatin1();
}

QString arquivoScript(const QString& p_Versao) {
    // The replace works in place, hence the copy. Zeros are kept: 1.5.00 gives
    // script_mirax_1_5_00.ini.
    return QStringLiteral("script_mirax_") + QString(p_Versao).replace(u'.', u'_') +
           QStringLiteral(".ini");
}

// The versions of the whole run: several parts, a procedure body holding ";", a value longer
// than the Windows profile functions read, lines and parts after a gap that must never run.
std::map<QString, QByteArray> scriptsCompletos() {
    // The row is later compared at its full 3000 characters, so a reader that cut the value short
    // would fail the test.
    const QString longo = QString(3000, u'x');
    // Lines of a statement are joined until the separator, as in S1_1 and S1_2 of the first
    // version. In 1.5.00 the key S1_2 is missing, so S1_3 must not run; in 1.5.1 part 2 is
    // missing, so S3_1 must not. Both hold invalid SQL and would stop the update if reached. That
    // leaves 3, 2 and 1 parts. Row 2 stores how many block rows the script saw, and row 4 what the
    // procedure returns.
    return {
        {QStringLiteral("1.4.99"),
         script(QStringLiteral("1.4.99"),
                {{"S1_1", "CREATE TABLE ATU_TESTE (ID INTEGER NOT NULL PRIMARY KEY,"},
                 {"S1_2", "  TEXTO VARCHAR(4000))" + kSep},
                 {"S2_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (1, '" + longo + "')" + kSep},
                 {"S3_1", "CREATE PROCEDURE ATU_PROC RETURNS (N INTEGER) AS"},
                 {"S3_2", "BEGIN"},
                 {"S3_3", "  N = 1;"},
                 {"S3_4", "  SUSPEND;"},
                 {"S3_5", "END" + kSep}})},
        {QStringLiteral("1.5.00"),
         script(QStringLiteral("1.5.00"),
                {{"S1_1", "INSERT INTO ATU_TESTE (ID, TEXTO) SELECT 2, COUNT(*) FROM "
                          "UC_RESTRICAO_IP WHERE IP = '123.456.789.000'" +
                              kSep},
                 {"S1_3", "ISTO NAO E SQL" + kSep},
                 {"S2_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (3, 'b')" + kSep}})},
        {QStringLiteral("1.5.1"),
         script(QStringLiteral("1.5.1"),
                {{"S1_1", "UPDATE ATU_TESTE SET TEXTO = 'fim' WHERE ID = 3" + kSep},
                 {"S1_2", "INSERT INTO ATU_TESTE (ID, TEXTO) SELECT 4, N FROM ATU_PROC" + kSep},
                 {"S3_1", "ISTO NAO E SQL" + kSep}})},
    };
}

// Three versions of one insert each, for the walks that only count what ran.
std::map<QString, QByteArray> scriptsSimples(const QStringList& p_Versoes) {
    std::map<QString, QByteArray> scripts;
    // Numbers follow the order of the list: {"1.5.00", "1.5.1"} gives the rows 1=1.5.00 and
    // 2=1.5.1. The rows show which versions ran.
    int id = 0;
    for (const QString& v : p_Versoes)
        scripts[v] = script(v, {{"S1_1", QStringLiteral("INSERT INTO ATU_TESTE (ID, TEXTO) VALUES "
                                                        "(%1, '%2')")
                                                 .arg(++id)
                                                 .arg(v) +
                                             kSep}});
    return scripts;
}

// Two versions whose every part fails when it runs a second time: a table created, a procedure
// created beside a row, rows under their keys.
std::map<QString, QByteArray> scriptsQueNaoSeRepetem() {
    // Part 2 of 1.4.99 pairs a row with a procedure, so its single commit has to cover data and
    // metadata together.
    return {
        {QStringLiteral("1.4.99"),
         script(QStringLiteral("1.4.99"),
                {{"S1_1", "CREATE TABLE ATU_TESTE (ID INTEGER NOT NULL PRIMARY KEY, TEXTO "
                          "VARCHAR(4000))" +
                              kSep},
                 {"S2_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (1, '1.4.99/2')" + kSep},
                 {"S2_2", "CREATE PROCEDURE ATU_PROC RETURNS (N INTEGER) AS BEGIN N = 1; "
                          "SUSPEND; END" +
                              kSep},
                 {"S3_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (2, '1.4.99/3')" + kSep}})},
        {QStringLiteral("1.5.00"),
         script(QStringLiteral("1.5.00"),
                {{"S1_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (3, '1.5.00/1')" + kSep},
                 {"S2_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (4, '1.5.00/2')" + kSep}})},
    };
}

// Where a retry runs: on the terminal that failed, on it after its download folder was
// emptied, or on another terminal with a download folder of its own.
enum class Retomada { MesmoTerminal, PastaApagada, OutroTerminal };
} // namespace

// Makes the enum usable as a column of test data. It has to follow the unnamed namespace, since
// the macro belongs at global scope.
Q_DECLARE_METATYPE(Retomada)
Q_DECLARE_METATYPE(SeamAtualizaBanco::Etapa)

class TstAtualizaBanco : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;
    // Built from the server and declared after it, so it is also destroyed first.
    std::unique_ptr<AmbienteAtualizacaoTeste> FAmbiente;

    const BancoTeste& banco() const { return FAmbiente->suite().principal(); }
    TMIRAXUpdate& update() { return FAmbiente->update(); }
    QString versaoBanco() const {
        return banco().valor(QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD")).toString();
    }
    // Asks for the ids 1 to 10 one at a time and skips those with no row, giving texts like "1=p1"
    // in order of id. Rows above 10 are left out, so a test can keep a separate set there, as
    // parteComFalhaRetomada does with 11 to 14.
    QStringList linhasTeste() const {
        QStringList l;
        for (int id = 1; id <= 10; ++id) {
            const QVariant v =
                banco().valor(QStringLiteral("SELECT TEXTO FROM ATU_TESTE WHERE ID = %1").arg(id));
            if (v.isValid())
                l << QStringLiteral("%1=%2").arg(id).arg(v.toString());
        }
        return l;
    }

    // The scripts on the server, or with p_Local in the download folder.
    void publica(const std::map<QString, QByteArray>& p_Scripts, bool p_Local) {
        // A second call with the same version replaces its script, which is how the retry tests
        // publish a repaired one. A failed QVERIFY here leaves only this helper, not the test that
        // called it.
        for (const auto& [versao, texto] : p_Scripts) {
            if (!p_Local) {
                FServidor->grava(kPasta + arquivoScript(versao), texto);
                continue;
            }
            // The download folder may have been removed, so it is made again before writing.
            QDir().mkpath(update().FPASTA_UPDATE);
            QFile f(update().FPASTA_UPDATE + arquivoScript(versao));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(texto);
        }
    }

    bool atualiza(const QString& p_De, const QString& p_Para, bool p_Local,
                  TListaLogAtualizacao& p_Log) {
        // The two versions are set by hand, where the program would have them from its discovery.
        // The start is not read from the database, so a caller that resumes has to pass the
        // version the failed run stamped.
        update().FVERSAOBANCOLOCAL = p_De;
        update().FVERSAOBANCOINTERNET = p_Para;
        quint32 bytes = 0;
        return TMIRAXUpdate::AtualizaBancoDeDados(update(), FAmbiente->ftp(), p_Log, p_Local,
                                                  bytes);
    }

    QStringList arquivosUpdate() const {
        // Hidden files are listed too, so a partial download under a dotted name would not go
        // unnoticed.
        return QDir(FAmbiente->update().FPASTA_UPDATE)
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Drops the object when it is there; a drop that keeps failing (an attachment that has not
    // let it go yet) is retried for a while, then fails the test with the server's reason.
    void removeObjeto(const QString& p_Tipo, const QString& p_Nome) const {
        // Firebird stores unquoted names in upper case, so p_Nome has to be given that way.
        // Whatever is not "TABLE" is looked up as a procedure.
        const QString existe =
            p_Tipo == u"TABLE"
                ? QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                : QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1'");
        QString erro;
        // Fifty rounds with a pause of 100 ms give an attachment about five seconds to let go.
        for (int tentativa = 0; tentativa < 50; ++tentativa) {
            // Asked again in each round, so an object that is absent, or has gone meanwhile, ends
            // the loop without an error.
            if (!banco().valor(existe.arg(p_Nome)).isValid())
                return;
            try {
                banco().executa(QStringLiteral("DROP %1 %2").arg(p_Tipo, p_Nome));
                return;
            } catch (const std::exception& e) {
                // Only the latest reason is kept, for the message after the last attempt.
                erro = QString::fromUtf8(e.what());
            }
            QTest::qWait(100);
        }
        // When called from init this fails the setup, and QtTest then skips the test function
        // instead of running it over leftovers.
        QFAIL(qPrintable(QStringLiteral("DROP %1 %2: %3").arg(p_Tipo, p_Nome, erro)));
    }

    // For the tests whose scripts only insert. scriptsCompletos and scriptsQueNaoSeRepetem create
    // the table themselves and would fail if it were already there.
    void criaTabelaTeste() {
        banco().executa(QStringLiteral("CREATE TABLE ATU_TESTE (ID INTEGER NOT NULL PRIMARY KEY, "
                                       "TEXTO VARCHAR(4000))"));
    }

    // The progress record as the database holds it, "version:part"; empty without one.
    QString progressoGravado() const {
        // Init drops this table, and selecting from a missing table is an error, so its existence
        // is asked first. An empty table gives a null list, so "no table" and "no record" both
        // read as an empty text.
        if (!banco()
                 .valor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                       "'UC_ATUALIZACAO_BANCO'"))
                 .isValid())
            return QString();
        return banco()
            .valor(QStringLiteral("SELECT LIST(VERSAO || ':' || PARTE, ' ') FROM "
                                  "UC_ATUALIZACAO_BANCO"))
            .toString();
    }

    // Runs p_Atualizacao where p_Retomada says; the terminal's own folder comes back after it.
    bool retoma(Retomada p_Retomada, const std::function<bool()>& p_Atualizacao) {
        // The folder itself goes, not just its files, and is not made again here: the update has
        // to manage without it.
        if (p_Retomada == Retomada::PastaApagada)
            QDir(update().FPASTA_UPDATE).removeRecursively();
        if (p_Retomada != Retomada::OutroTerminal)
            return p_Atualizacao();
        const QTemporaryDir outro;
        const QString propria = update().FPASTA_UPDATE;
        // Declared after the temporary folder, so on return the path is restored first and the
        // folder deleted afterwards, also when the update throws.
        const auto volta = qScopeGuard([&] { update().FPASTA_UPDATE = propria; });
        // This subfolder does not exist yet, as on a terminal that never updated. The closing
        // slash is needed because file names are appended directly to the path.
        update().FPASTA_UPDATE = outro.path() + QStringLiteral("/UPDATE/");
        return p_Atualizacao();
    }

private slots:
    void initTestCase() {
        FServidor = std::make_unique<ServidorFtpTeste>();
        // The server is started before the environment that is built on it.
        FServidor->inicia();
        FAmbiente = std::make_unique<AmbienteAtualizacaoTeste>(*FServidor);
    }

    void cleanupTestCase() {
        // The reverse of the setup: the environment goes while the server it was built from still
        // exists.
        FAmbiente.reset();
        FServidor.reset();
    }

    // Starts from what a failed, stopped or killed run may have left: open connections, test
    // objects, a progress record, restriction rows and scripts. The connections have to close
    // before the drops, and a drop that does not succeed fails the test here.
    void init() {
        FAmbiente->retoma(*FServidor);
        // The program's own attachments must not keep the objects in use.
        ConexoesAtualizacao::Principal().Close();
        if (TSQLConnection* usuario = ConexoesAtualizacao::Usuario())
            usuario->Close();
        removeObjeto(QStringLiteral("PROCEDURE"), QStringLiteral("ATU_PROC"));
        removeObjeto(QStringLiteral("TABLE"), QStringLiteral("ATU_TESTE"));
        // Without the table there is no record, so a part noted by the test before cannot make
        // this one skip anything.
        removeObjeto(QStringLiteral("TABLE"), QStringLiteral("UC_ATUALIZACAO_BANCO"));
        // An UPDATE does not create the row, so a test that deletes it has to put it back itself;
        // versaoBDSemRegistro does.
        banco().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.4.98'"));
        banco().executa(QStringLiteral("DELETE FROM UC_RESTRICAO_IP"));
        // Removed and made again, which also clears the client's version file and not only the
        // scripts.
        QDir(update().FPASTA_UPDATE).removeRecursively();
        QDir().mkpath(update().FPASTA_UPDATE);
        for (const QString& arquivo :
             QDir(FServidor->raiz() + kPasta).entryList({QStringLiteral("script_*")}, QDir::Files))
            FServidor->remove(kPasta + arquivo);
        // A test that stopped between block and release can leave this file, and with it the
        // restriction rows of another test.
        QFile::remove(FAmbiente->suite().pasta() + QStringLiteral("MIRAX_RESTRICAO_IP.JSON"));
        FAmbiente->limpaLogs();
    }

    void proximaVersao_data() {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("proxima");
        QTest::newRow("terceiro") << "1.4.27"
                                  << "1.4.28";
        QTest::newRow("zero à esquerda") << "1.4.09"
                                         << "1.4.10";
        // After 99 the second number goes up and the third restarts as "00", with two digits. The
        // step after that, 1.5.1, has no leading zero, so script names have to follow both forms.
        QTest::newRow("99") << "1.4.99"
                            << "1.5.00";
        QTest::newRow("00") << "1.5.00"
                            << "1.5.1";
        // An empty expected value means that the call must throw, since no next version can be
        // worked out from two numbers.
        QTest::newRow("sem ponto final") << "1.5"
                                         << "";
        QTest::newRow("letra") << "1.a.3"
                               << "";
    }

    void proximaVersao() {
        QFETCH(QString, versao);
        QFETCH(QString, proxima);
        if (proxima.isEmpty())
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ProximaVersao(versao));
        else
            QCOMPARE(ProximaVersao(versao), proxima);
    }

    // The whole run, from the server or from the download folder: every version in order,
    // each part once, the version stamped, the scripts gone, the suite blocked meanwhile and
    // the customer's own restriction rows back afterwards.
    void execucaoCompleta_data() {
        QTest::addColumn<bool>("local");
        QTest::newRow("internet") << false;
        QTest::newRow("local") << true;
    }

    // Block, update and release are called here one after the other, as atualiza itself goes
    // straight to the update. The rows of the scripts then tell what ran and whether the block was
    // in force meanwhile.
    void execucaoCompleta() {
        QFETCH(bool, local);
        banco().executa(QStringLiteral("INSERT INTO UC_RESTRICAO_IP VALUES (7, '10.0.0.7', 'L')"));
        // The null SITUACAO has to survive being put aside and restored; it shows up as "-" in the
        // last comparison.
        banco().executa(QStringLiteral("INSERT INTO UC_RESTRICAO_IP VALUES (8, '10.0.0.8', NULL)"));
        publica(scriptsCompletos(), local);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        int alteracoes = 0;
        log.OnAlteracao = [&] { ++alteracoes; };

        // Has to come before the update: the first statement of 1.5.00 counts the block's row and
        // stores 1 only if it is there.
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("B")));
        QVERIFY(atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.5.1"), local, log));
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("L")));

        // On failure the texts of the messages shown are printed, which usually holds the
        // database's error.
        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(versaoBanco(), QStringLiteral("1.5.1"));
        // "2=1" shows the block in force during the update and "4=1" that the procedure was
        // created whole, with its inner ";".
        QCOMPARE(linhasTeste(), (QStringList{"1=" + QString(3000, u'x'), "2=1", "3=fim", "4=1"}));
        const QString aplicando = QStringLiteral("1 Aplicando atualização %1 - Banco de Dados: "
                                                 "NORVEL (Atualização %2 de %3)");
        QStringList esperadas;
        // Each version is paired with the number of parts that may run, the ones behind a gap not
        // counted.
        for (const auto& [versao, partes] :
             {std::pair{"1.4.99", 3}, std::pair{"1.5.00", 2}, std::pair{"1.5.1", 1}}) {
            // Scripts already in the folder are not fetched, so the local run has no download
            // lines.
            if (!local)
                esperadas << QStringLiteral("1 Baixando atualização %1 - Banco de Dados: NORVEL")
                                 .arg(versao);
            // The parts of a version share one log line that is rewritten as they pass, so only
            // its last state, such as "3 de 3", remains.
            esperadas << aplicando.arg(versao).arg(partes).arg(partes);
        }
        QCOMPARE(LinhasLog(log), esperadas);
        // Rewriting a line also counts as a change, so there must be more notifications than
        // lines.
        QVERIFY(alteracoes > esperadas.size());
        // Applied scripts are deleted, whether they were downloaded or had been placed there.
        QVERIFY(arquivosUpdate().filter(QStringLiteral("script_")).isEmpty());
        QCOMPARE(progressoGravado(), QString());
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
        // The version is noted in the client's file as well as in the database.
        QCOMPARE(TIniFile(update().FPASTA_UPDATE + update().ARQUIVO_VERSAO_CLIENTE())
                     .ReadString(QStringLiteral("BDMIRAX"), QStringLiteral("versao"), QString()),
                 QStringLiteral("1.5.1"));
        // The unusually long line is applied but leaves a note in the log, naming its key.
        QVERIFY(FAmbiente->log().contains(QLatin1String("a linha S2_1 tem ")));
        // The inner ORDER BY fixes the order in which LIST joins the rows. Ids, addresses and the
        // null must match what was inserted at the start.
        QCOMPARE(banco().valor(QStringLiteral("SELECT LIST(IDUC_RESTRICAO_IP || ':' || IP || ':' "
                                              "|| COALESCE(SITUACAO, '-'), ' ') FROM (SELECT * "
                                              "FROM UC_RESTRICAO_IP ORDER BY 1)")),
                 QVariant(QStringLiteral("7:10.0.0.7:L 8:10.0.0.8:-")));
    }

    // Part 2 of 3 fails, by a statement or by a commit the server refuses: it is rolled back
    // with its progress record, the walk stops with the database's own error, and a retry
    // resumes at part 2 (part 1 would fail on its key if it ran again) wherever it runs, and
    // goes on.
    void parteComFalhaRetomada_data() {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<Retomada>("retomada");
        const QString comando = QStringLiteral("INSERT INTO NAO_EXISTE VALUES (1)");
        // The index is built at the commit, over the row of part 1 and one of this part alike.
        const QString noCommit =
            QStringLiteral("INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (14, 'p1')") + kSep +
            QStringLiteral("CREATE UNIQUE INDEX ATU_UNICO ON ATU_TESTE (TEXTO)");
        QTest::newRow("comando, no mesmo terminal")
            << comando << "NAO_EXISTE" << Retomada::MesmoTerminal;
        QTest::newRow("comando, com a pasta de atualização apagada")
            << comando << "NAO_EXISTE" << Retomada::PastaApagada;
        QTest::newRow("comando, em outro terminal")
            << comando << "NAO_EXISTE" << Retomada::OutroTerminal;
        QTest::newRow("commit recusado, em outro terminal")
            << noCommit << "ATU_UNICO" << Retomada::OutroTerminal;
    }

    // Runs the walk once with a second part that fails and once with a repaired script. Version
    // 1.4.99 uses the ids from 11 up, so linhasTeste shows only the later versions, which must not
    // run until the retry.
    void parteComFalhaRetomada() {
        QFETCH(QString, falha);
        QFETCH(QString, erro);
        QFETCH(Retomada, retomada);
        criaTabelaTeste();
        auto scripts = scriptsSimples({"1.5.00", "1.5.1"});
        // Builds the 1.4.99 script with its second statement of part 2 left open. The insert of
        // row 12 before it succeeds, so a rollback has something to undo.
        const auto partes = [](const QString& p_Segunda) {
            return script(QStringLiteral("1.4.99"),
                          {{"S1_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (11, 'p1')" + kSep},
                           {"S2_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (12, 'p2')" + kSep},
                           {"S2_2", p_Segunda + kSep},
                           {"S3_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (13, 'p3')" + kSep}});
        };
        scripts[QStringLiteral("1.4.99")] = partes(falha);
        publica(scripts, false);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(!atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.5.1"), false, log));

        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        const QString texto = mensagens.mensagens()[0].texto;
        QVERIFY2(texto.startsWith(kTextoFalhaParte) && texto.contains(erro), qPrintable(texto));
        // The version is stamped with the first part, not the last, so VERSAOBD alone does not
        // tell that a version is complete; the progress record does.
        QCOMPARE(versaoBanco(), QStringLiteral("1.4.99"));
        const QVariant p1 =
            banco().valor(QStringLiteral("SELECT COUNT(*) FROM ATU_TESTE WHERE ID = 11"));
        QCOMPARE(p1.toInt(), 1);
        // Just the row of part 1: row 12, written before the failing statement, went with the
        // rollback, and part 3 was not tried.
        QCOMPARE(banco().valor(QStringLiteral("SELECT COUNT(*) FROM ATU_TESTE")).toInt(), 1);
        // The leading 0 marks the line as failed, where successful ones carry 1.
        QCOMPARE(LinhasLog(log).last(),
                 QStringLiteral("0 Aplicando atualização 1.4.99 - Banco de Dados: NORVEL "
                                "(Atualização 2 de 3)"));
        QCOMPARE(progressoGravado(), QStringLiteral("1.4.99:1"));
        QVERIFY(FAmbiente->log().contains(erro));
        // The script is removed after a failure too, so a retry has to fetch it again and cannot
        // pick up the faulty copy.
        QVERIFY(arquivosUpdate().filter(QStringLiteral("script_")).isEmpty());

        scripts[QStringLiteral("1.4.99")] =
            partes(QStringLiteral("UPDATE ATU_TESTE SET TEXTO = 'p2b' WHERE ID = 12"));
        // Replaces the script on the server; the retry downloads this text for parts 2 and 3.
        publica(scripts, false);
        mensagens.limpa();
        TListaLogAtualizacao retomadaLog;
        // What the next discovery reads: the version the first part stamped.
        QVERIFY(retoma(retomada, [&] {
            return atualiza(QStringLiteral("1.4.99"), QStringLiteral("1.5.1"), false, retomadaLog);
        }));

        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(versaoBanco(), QStringLiteral("1.5.1"));
        QCOMPARE(linhasTeste(), (QStringList{"1=1.5.00", "2=1.5.1"}));
        // 'p1' once and 'p2b' show that part 1 was skipped and part 2 ran from its beginning,
        // insert and update.
        QCOMPARE(banco().valor(QStringLiteral("SELECT LIST(TEXTO, ',') FROM (SELECT TEXTO FROM "
                                              "ATU_TESTE WHERE ID > 10 ORDER BY ID)")),
                 QVariant(QStringLiteral("p1,p2b,p3")));
        QCOMPARE(LinhasLog(retomadaLog).at(1),
                 QStringLiteral("1 Aplicando atualização 1.4.99 - Banco de Dados: NORVEL "
                                "(Atualização 3 de 3)"));
        // Once its last part is committed, a version leaves no record behind.
        QCOMPARE(progressoGravado(), QString());
    }

    // The maker takes the failed last part out of the last version's script: the retry finds
    // nothing after the record and takes the version as done, so the record no longer offers it.
    void versaoRepublicadaSemAParteQueFalhou() {
        criaTabelaTeste();
        // Gives the script with or without its failing second part, under the same version and
        // file name.
        const auto versao = [](bool p_ComSegunda) {
            std::vector<std::pair<QString, QString>> chaves{
                {"S1_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (1, 'p1')" + kSep}};
            if (p_ComSegunda)
                chaves.push_back({"S2_1", "INSERT INTO NAO_EXISTE VALUES (1)" + kSep});
            return std::map<QString, QByteArray>{
                {QStringLiteral("1.4.99"), script(QStringLiteral("1.4.99"), chaves)}};
        };
        publica(versao(true), false);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        QVERIFY(!atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.4.99"), false, log));
        QCOMPARE(progressoGravado(), QStringLiteral("1.4.99:1"));

        publica(versao(false), false);
        mensagens.limpa();
        // Start and target are equal, so the record left by the failed run is the one reason to
        // open this version again.
        QVERIFY(atualiza(QStringLiteral("1.4.99"), QStringLiteral("1.4.99"), false, log));
        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(versaoBanco(), QStringLiteral("1.4.99"));
        QCOMPARE(linhasTeste(), QStringList{"1=p1"});
        QCOMPARE(progressoGravado(), QString());
    }

    // The last published version left half-applied: VERSAOBD already holds it, yet the next
    // discovery still offers the database update, wherever it runs, and the retry finishes it.
    void ultimaVersaoPelaMetade_data() {
        QTest::addColumn<Retomada>("retomada");
        QTest::newRow("no mesmo terminal") << Retomada::MesmoTerminal;
        QTest::newRow("com a pasta de atualização apagada") << Retomada::PastaApagada;
        QTest::newRow("em outro terminal") << Retomada::OutroTerminal;
    }

    // Leaves the last version with one of its two parts applied, then goes through discovery as
    // the program would, instead of setting the versions by hand.
    void ultimaVersaoPelaMetade() {
        QFETCH(Retomada, retomada);
        criaTabelaTeste();
        const auto versao = [](const QString& p_Segunda) {
            return std::map<QString, QByteArray>{
                {QStringLiteral("1.4.99"),
                 script(QStringLiteral("1.4.99"),
                        {{"S1_1", "INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (1, 'p1')" + kSep},
                         {"S2_1", p_Segunda + kSep}})}};
        };
        publica(versao(QStringLiteral("INSERT INTO NAO_EXISTE VALUES (1)")), false);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        QVERIFY(!atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.4.99"), false, log));
        QCOMPARE(versaoBanco(), QStringLiteral("1.4.99"));

        // The published version equals the installed one, so comparing versions alone would offer
        // nothing. The accented letters of the key are written as single Latin-1 bytes.
        FServidor->grava(kPasta + QStringLiteral("versao_e_modulos_norvel_2012.ini"),
                         "[NORVEL]\r\nID=MIRAX\r\n[BANCO_MIRAX]\r\n\xDAltimaVers\xE3o=1.4.99\r\n");
        publica(versao(QStringLiteral("INSERT INTO ATU_TESTE (ID, TEXTO) VALUES (2, 'p2')")),
                false);
        QStringList lista;
        // Discovery and update run inside the same retoma call, so both see the same download
        // folder.
        QVERIFY(retoma(retomada, [&] {
            quint32 bytes = 0;
            TMIRAXUpdate::ExisteAtualizacaoDisponivel(FAmbiente->ftp(), update(), lista, false,
                                                      nullptr, nullptr, QString(), bytes);
            // The update starts only if discovery offers it; a false from either side fails the
            // check.
            return update().TEM_ATUALIZACAO_BANCO() &&
                   TMIRAXUpdate::AtualizaBancoDeDados(update(), FAmbiente->ftp(), log, false,
                                                      bytes);
        }));
        // Offering 1.4.99 to 1.4.99 is right here: it stands for the rest of a version already
        // stamped.
        QCOMPARE(lista.mid(0, 2), (QStringList{"Existem atualizações de Banco de Dados - NORVEL:",
                                               "Atualizar da versão: 1.4.99 para: 1.4.99"}));
        QCOMPARE(linhasTeste(), (QStringList{"1=p1", "2=p2"}));
        QCOMPARE(progressoGravado(), QString());
    }

    // The update's program is killed at each seam between the parts of two versions, among
    // them just before and just after a part's commit, before anything else is done: the
    // progress record the killed run leaves is the one its last commit wrote (the server undoes
    // the dead program's open transaction, part and record alike), and the next run, here or on
    // another terminal, applies every part exactly once (each would fail if it ran again).
    void programaMortoEntreAsPartes_data() {
        QTest::addColumn<SeamAtualizaBanco::Etapa>("etapa");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<int>("parte");
        QTest::addColumn<QString>("versaoDeixada");
        QTest::addColumn<QString>("progressoDeixado");
        QTest::addColumn<Retomada>("retomada");
        using E = SeamAtualizaBanco::Etapa;
        // Nothing was committed yet, so the old version stands and there is no record.
        QTest::newRow("antes da primeira parte") << E::AntesDaParte << "1.4.99" << 1 << "1.4.98"
                                                 << "" << Retomada::MesmoTerminal;
        QTest::newRow("depois do commit da parte com CREATE TABLE")
            << E::ParteConfirmada << "1.4.99" << 1 << "1.4.99"
            << "1.4.99:1" << Retomada::OutroTerminal;
        QTest::newRow("entre as partes 1 e 2") << E::AntesDaParte << "1.4.99" << 2 << "1.4.99"
                                               << "1.4.99:1" << Retomada::PastaApagada;
        // Part 2 has run in full but is not committed, so what remains is the state after part 1.
        QTest::newRow("antes do commit da parte 2") << E::AntesDoCommit << "1.4.99" << 2 << "1.4.99"
                                                    << "1.4.99:1" << Retomada::OutroTerminal;
        QTest::newRow("antes do commit da última parte da versão")
            << E::AntesDoCommit << "1.4.99" << 3 << "1.4.99"
            << "1.4.99:2" << Retomada::MesmoTerminal;
        QTest::newRow("depois do commit da parte 2")
            << E::ParteConfirmada << "1.4.99" << 2 << "1.4.99"
            << "1.4.99:2" << Retomada::MesmoTerminal;
        // The commit of the last part also clears the record: the version counts as complete with
        // nothing left to resume.
        QTest::newRow("depois do commit da última parte da versão")
            << E::ParteConfirmada << "1.4.99" << 3 << "1.4.99"
            << "" << Retomada::OutroTerminal;
        // The same state as in the row above, reached one step later: starting the next version
        // writes nothing before its first part commits.
        QTest::newRow("antes da primeira parte da versão seguinte")
            << E::AntesDaParte << "1.5.00" << 1 << "1.4.99"
            << "" << Retomada::MesmoTerminal;
        QTest::newRow("depois do commit da primeira parte da versão seguinte")
            << E::ParteConfirmada << "1.5.00" << 1 << "1.5.00"
            << "1.5.00:1" << Retomada::PastaApagada;
    }

    // A child process runs the update and dies at the chosen point; this process then reads what
    // the database kept and finishes the work. No cleanup code of the updater gets to run in the
    // child, which is what sets this apart from a failing part.
    void programaMortoEntreAsPartes() {
        QFETCH(SeamAtualizaBanco::Etapa, etapa);
        QFETCH(QString, versao);
        QFETCH(int, parte);
        QFETCH(QString, versaoDeixada);
        QFETCH(QString, progressoDeixado);
        QFETCH(Retomada, retomada);
        publica(scriptsQueNaoSeRepetem(), false);
        // The child must open a connection of its own. One already open here would be shared by
        // two processes, and the death of one would disturb the other.
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());

        const ProcessoFilhoTeste::Fim fim = ProcessoFilhoTeste::executa([&] {
            GravadorMensagens mensagens;
            // Installed inside the child only, so the retry in this process passes the same points
            // undisturbed.
            SeamAtualizaBanco::instala(
                [&](SeamAtualizaBanco::Etapa p_Etapa, const QString& p_Versao, int p_Parte) {
                    // Stage, version and part must match together, as the same stage is passed
                    // once for each part.
                    if (p_Etapa == etapa && p_Versao == versao && p_Parte == parte)
                        ProcessoFilhoTeste::morre();
                });
            TListaLogAtualizacao log;
            atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.5.00"), false, log);
        });
        // If the chosen point were not reached, the child would end normally, and this check would
        // catch it before the database is compared.
        QVERIFY2(fim.pid > 0 && WIFSIGNALED(fim.estado) && WTERMSIG(fim.estado) == SIGKILL,
                 qPrintable(QStringLiteral("estado %1").arg(fim.estado)));
        // The server ends the dead program's attachment once it sees the socket closed; until
        // then the tables it used cannot be dropped.
        QTRY_COMPARE_WITH_TIMEOUT(banco()
                                      .valor(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                            "WHERE MON$REMOTE_PID = %1")
                                                 .arg(fim.pid))
                                      .toInt(),
                                  0, 30000);
        QCOMPARE(versaoBanco(), versaoDeixada);
        QCOMPARE(progressoGravado(), progressoDeixado);

        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        // Starts from the version the dead run stamped, as a new discovery would read it from the
        // database.
        QVERIFY(retoma(retomada, [&] {
            return atualiza(versaoDeixada, QStringLiteral("1.5.00"), false, log);
        }));
        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(versaoBanco(), QStringLiteral("1.5.00"));
        // Four rows, once each. A repeated part would have broken a key or created an existing
        // object, and a skipped one would leave a gap.
        QCOMPARE(linhasTeste(),
                 (QStringList{"1=1.4.99/2", "2=1.4.99/3", "3=1.5.00/1", "4=1.5.00/2"}));
        QCOMPARE(banco().valor(QStringLiteral("SELECT N FROM ATU_PROC")).toInt(), 1);
        QCOMPARE(progressoGravado(), QString());
    }

    // Walks that must stop: a target the increments never produce, a lower one, a gap in the
    // local scripts, and steps or targets the version rules cannot order (past x.99.99 the
    // increment gives x.100.00, ranked older; a third number of four digits goes back to three).
    // Nothing past the stop is applied, even with its script published, and each says why.
    void caminhadaInterrompida_data() {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QStringList>("faltando");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("versaoFinal");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("publicadas");
        // 1.5.2 lies past the targets of the rows that use this list, so it would betray a walk
        // that ran too far.
        const QStringList simples{"1.4.99", "1.5.00", "1.5.1", "1.5.2"};
        // The step after 1.4.99 is 1.5.00, so 1.4.100 is not met on the way. The walk applies
        // 1.4.99 and stops there with the reason.
        QTest::newRow("alvo inalcançável")
            << "1.4.98"
            << "1.4.100" << false << QStringList() << false << "1.4.99"
            << "A versão 1.4.100 do banco de dados não é alcançada a partir da versão 1.4.99"
            << simples;
        QTest::newRow("alvo anterior") << "1.5.1"
                                       << "1.4.99" << false << QStringList() << false << "1.5.1"
                                       << "A versão publicada do banco de dados (1.4.99) é "
                                          "anterior à instalada (1.5.1)"
                                       << simples;
        // 1.5.01 and 1.5.1 are the same version to the rules, so this walk ends well, at the
        // spelling the increments produce.
        QTest::newRow("alvo escrito de outro modo")
            << "1.4.98"
            << "1.5.01" << false << QStringList() << true << "1.5.1"
            << "" << simples;
        // No next version can be formed from "1.5", so the walk ends before any script is applied.
        QTest::newRow("versão instalada sem o terceiro número")
            << "1.5"
            << "1.5.1" << false << QStringList() << false << "1.5"
            << "não é um número de versão" << simples;
        // 1.4.99 is applied before the gap is met, and 1.5.1 must not run without 1.5.00 although
        // its script is in the folder.
        QTest::newRow("script local ausente")
            << "1.4.98"
            << "1.5.1" << true << QStringList{"1.5.00"} << false << "1.4.99"
            << "O script script_mirax_1_5_00.ini da versão 1.5.00 não está na pasta" << simples;
        QTest::newRow("publicada depois de x.99.99")
            << "1.99.99"
            << "1.100.00" << false << QStringList() << false << "1.99.99"
            << "As regras de versão não ordenam a versão 1.100.00 do banco de dados depois da "
               "versão 1.99.99: a atualização parou na versão 1.99.99."
            << QStringList{"1.100.00"};
        // The first step, to 1.99.99, is sound and is applied; only the next one cannot be
        // ordered.
        QTest::newRow("passo de x.99.99 a x.100.00")
            << "1.99.98"
            << "2.0.0" << false << QStringList() << false << "1.99.99"
            << "As regras de versão não ordenam a versão 1.100.00 do banco de dados depois da "
               "versão 1.99.99: a atualização parou na versão 1.99.99."
            << QStringList{"1.99.99", "1.100.00"};
        // The rules rank the target equal to 1.10.3, a version on the way. The walk stops at
        // 1.10.2, before a version that would pass for the target without being it.
        QTest::newRow("alvo que a regra iguala a uma versão do caminho")
            << "1.9.98"
            << "1.100.03" << false << QStringList() << false << "1.10.2"
            << "As regras de versão não ordenam a versão 1.100.03 do banco de dados depois da "
               "versão 1.10.3: a atualização parou na versão 1.10.2."
            << QStringList{"1.9.99", "1.10.00", "1.10.1", "1.10.2", "1.10.3"};
        // The rules cannot tell 124 from 123 in the second number, so not even the step to 1.123.1
        // is taken.
        QTest::newRow("segundo número que a regra corta")
            << "1.123.0"
            << "1.124.0" << false << QStringList() << false << "1.123.0"
            << "As regras de versão não ordenam a versão 1.124.0 do banco de dados depois da "
               "versão 1.123.0"
            << QStringList{"1.123.1", "1.124.0"};
        // The step gives 1.4.1000, a smaller number than the start. Going on would walk through
        // versions that look new but rank older.
        QTest::newRow("terceiro número de nove dígitos")
            << "1.4.999999999"
            << "1.5.1" << false << QStringList() << false << "1.4.999999999"
            << "As regras de versão não ordenam a versão 1.4.1000 do banco de dados depois da "
               "versão 1.4.999999999"
            << QStringList{"1.4.1000", "1.4.1001"};
    }

    void caminhadaInterrompida() {
        QFETCH(QString, de);
        QFETCH(QString, para);
        QFETCH(bool, local);
        QFETCH(QStringList, faltando);
        QFETCH(bool, resultado);
        QFETCH(QString, versaoFinal);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, publicadas);
        criaTabelaTeste();
        // The database gets the same starting version that atualiza is told, so a walk that
        // applies nothing must leave exactly this text.
        banco().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = ") + TextoSQL(de));
        auto scripts = scriptsSimples(publicadas);
        // Taken out after the ids were given, so the remaining scripts keep their numbers.
        for (const QString& v : faltando)
            scripts.erase(v);
        publica(scripts, local);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QCOMPARE(atualiza(de, para, local, log), resultado);

        QCOMPARE(versaoBanco(), versaoFinal);
        // An empty expected text stands for a walk that ends without a message; otherwise there is
        // exactly one, and its reason is in the log as well.
        if (mensagem.isEmpty()) {
            QVERIFY(mensagens.mensagens().empty());
        } else {
            QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
            QVERIFY2(mensagens.mensagens()[0].texto.contains(mensagem),
                     qPrintable(mensagens.mensagens()[0].texto));
            QVERIFY(FAmbiente->log().contains(mensagem));
        }
        // The script past the gap stays in the folder, neither applied nor deleted.
        if (local && !faltando.isEmpty())
            QVERIFY(QFile::exists(update().FPASTA_UPDATE + arquivoScript(QStringLiteral("1.5.1"))));
    }

    // The server dies while a script comes down: nothing of that version is applied and no
    // piece of the file is left to be read later.
    void servidorCaiDuranteScript() {
        criaTabelaTeste();
        // One gibibyte, so the transfer is still under way when the first progress report arrives.
        FServidor->gravaGrande(kPasta + arquivoScript(QStringLiteral("1.4.99")), qint64(1) << 30);
        // The first report with bytes kills the server. The test for ativo keeps later reports
        // from killing it again.
        FAmbiente->ftp().OnWork = [&](TModoTransferencia, qint64 feitos) {
            if (feitos > 0 && FServidor->ativo())
                FServidor->mata();
        };
        TListaLogAtualizacao log;
        // A lost connection leaves as an exception, unlike a failing part, which returns false
        // after a message.
        QVERIFY_THROWS_EXCEPTION(
            ErroFtp, atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.5.1"), false, log));
        // The FTP client is shared with later tests and the handler refers to this one, so it is
        // taken off before the connection is dropped.
        FAmbiente->ftp().OnWork = nullptr;
        FAmbiente->ftp().Disconnect();
        QCOMPARE(versaoBanco(), QStringLiteral("1.4.98"));
        QCOMPARE(banco().valor(QStringLiteral("SELECT COUNT(*) FROM ATU_TESTE")).toInt(), 0);
        // The listing includes hidden files, so a partial download under another name would fail
        // here.
        QCOMPARE(arquivosUpdate(), QStringList());
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    // VERSAOBD without its row: no version could be recorded, so nothing runs.
    void versaoBDSemRegistro() {
        criaTabelaTeste();
        banco().executa(QStringLiteral("DELETE FROM VERSAOBD"));
        publica(scriptsSimples({"1.4.99"}), false);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        // The result is held back and checked after the next line: a failing check returns at
        // once, and the row would then be missing for later tests, as init only updates it.
        const bool ok = atualiza(QStringLiteral("1.4.98"), QStringLiteral("1.4.99"), false, log);
        banco().executa(QStringLiteral("INSERT INTO VERSAOBD (VERSAOBANCO) VALUES ('1.4.98')"));
        QVERIFY(!ok);
        QCOMPARE(banco().valor(QStringLiteral("SELECT COUNT(*) FROM ATU_TESTE")).toInt(), 0);
        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        QVERIFY2(mensagens.mensagens()[0].texto.contains(QStringLiteral("VERSAOBD não tem")),
                 qPrintable(mensagens.mensagens()[0].texto));
    }

    // The block keeps the customer's rows aside, blocking twice keeps them still, the release
    // puts them back; a block left by a crash is released at the next start and logged.
    void bloqueioELiberacao() {
        banco().executa(
            QStringLiteral("INSERT INTO UC_RESTRICAO_IP VALUES (5, '192.168.0.5', 'L')"));
        const QString tabela = QStringLiteral(
            "SELECT LIST(IP || ':' || COALESCE(SITUACAO, '-'), ' ') FROM (SELECT * FROM "
            "UC_RESTRICAO_IP ORDER BY IDUC_RESTRICAO_IP)");
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("B")));
        // Only the block's row is visible. Its numbers above 255 make it an address that no
        // computer can have.
        QCOMPARE(banco().valor(tabela), QVariant(QStringLiteral("123.456.789.000:L")));
        // A second block must not take the block's own row for the customer's, or the release
        // would bring back the wrong one.
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("B")));
        QCOMPARE(banco().valor(tabela), QVariant(QStringLiteral("123.456.789.000:L")));
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());

        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("L")));
        QCOMPARE(banco().valor(tabela), QVariant(QStringLiteral("192.168.0.5:L")));
        QVERIFY(
            !QFile::exists(FAmbiente->suite().pasta() + QStringLiteral("MIRAX_RESTRICAO_IP.JSON")));
        // Releasing with no block in force must leave the customer's rows alone.
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("L")));
        QCOMPARE(banco().valor(tabela), QVariant(QStringLiteral("192.168.0.5:L")));

        // With nothing left to release the answer is false, so a normal start can be told from one
        // after a crash.
        QVERIFY(!LiberaBloqueioDeixado());
        // A block without its release is the state in which a crash during an update leaves the
        // database.
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("B")));
        QVERIFY(LiberaBloqueioDeixado());
        QCOMPARE(banco().valor(tabela), QVariant(QStringLiteral("192.168.0.5:L")));
        QVERIFY2(FAmbiente->log().contains(
                     QStringLiteral("Bloqueio de acesso deixado por uma atualização "
                                    "interrompida foi liberado.")),
                 qPrintable(FAmbiente->log()));
    }

    // A database that refuses the block: false, the error in the log, the table as it was.
    void bloqueioRecusado() {
        banco().executa(
            QStringLiteral("INSERT INTO UC_RESTRICAO_IP VALUES (5, '192.168.0.5', 'L')"));
        banco().executa(QStringLiteral("CREATE EXCEPTION ATU_RECUSA 'bloqueio recusado'"));
        // The trigger refuses inserts but not deletes, so the customer's row can only still be
        // there at the end if the whole change was undone.
        banco().executa(QStringLiteral("CREATE TRIGGER ATU_RECUSA_TR FOR UC_RESTRICAO_IP BEFORE "
                                       "INSERT AS BEGIN EXCEPTION ATU_RECUSA; END"));
        // Kept for later, so that trigger and exception are dropped even when the check on it
        // fails.
        const bool ok = RestricaoIP_Para_Atualizacao(QStringLiteral("B"));
        // The trigger uses the exception, so it has to be dropped first.
        banco().executa(QStringLiteral("DROP TRIGGER ATU_RECUSA_TR"));
        banco().executa(QStringLiteral("DROP EXCEPTION ATU_RECUSA"));
        QVERIFY(!ok);
        QVERIFY(FAmbiente->log().contains(QLatin1String("bloqueio recusado")));
        QCOMPARE(banco().valor(QStringLiteral("SELECT LIST(IP) FROM UC_RESTRICAO_IP")),
                 QVariant(QStringLiteral("192.168.0.5")));
        // A release after a refused block must neither lose the customer's row nor add it twice.
        QVERIFY(RestricaoIP_Para_Atualizacao(QStringLiteral("L")));
        QCOMPARE(banco().valor(QStringLiteral("SELECT LIST(IP) FROM UC_RESTRICAO_IP")),
                 QVariant(QStringLiteral("192.168.0.5")));
    }
};

// Runs without a graphical interface, yet with an application object, whose event loop the waits
// in these tests use.
QTEST_GUILESS_MAIN(TstAtualizaBanco)
#include "tst_AtualizaBanco.moc"
