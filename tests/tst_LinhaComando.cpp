/*
 * Runs the built program as a child process and checks its exit code, standard output and error
 * text for the options, the state report, an immediate backup and a restore. The rules that turn a
 * site's state into a verdict are also checked in this process, over states built by hand. The
 * tests that need a database build an AmbienteBackupTeste, install the program in its suite folder
 * and hand that suite's environment to every run, so both processes work on the same site. Within
 * those tests the steps depend on each other: a later run relies on the backups, records or files
 * left by the earlier ones.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untTravaPasta.h"
#include "engines/app/untEstadoSuite.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "versao_programa.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line: its options and refusals, the state of a suite's backups for monitoring
// tools (decided over a table of sites, then read by the real program from a real database),
// and a full backup made at once from the shell.

namespace {
// What one run left behind. A run that crashed or was killed has codigo -1, which cannot be
// confused with the exit codes 0 to 3 that the tests expect.
struct Saida {
    int codigo = -1;
    QByteArray texto;
    QByteArray erros;
};

// Runs the program to its end and collects what it wrote. p_Entrada is all the child gets on
// standard input; the default is no input at all.
Saida executa(const QString& p_Programa, const QStringList& p_Argumentos,
              const QProcessEnvironment& p_Ambiente = QProcessEnvironment::systemEnvironment(),
              const QByteArray& p_Entrada = QByteArray()) {
    QProcess processo;
    QProcessEnvironment ambiente = p_Ambiente;
    // The child must work as it would from a shell without a display, even when the tests
    // themselves run on a desktop whose environment names one.
    for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ambiente.remove(QString::fromLatin1(variavel));
    processo.setProcessEnvironment(ambiente);
    processo.start(p_Programa, p_Argumentos);
    // Closing the channel after the write gives the child an end of input. Without it, a program
    // that reads a password from standard input could wait until the timeout.
    processo.write(p_Entrada);
    processo.closeWriteChannel();
    // Five minutes leave room for a real backup with its test restore. After a kill, the second
    // wait lets the process really end, so that its exit status and output can be read; for a
    // process that has already ended it returns at once.
    if (!processo.waitForFinished(300000))
        processo.kill();
    processo.waitForFinished();
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            processo.readAllStandardOutput(), processo.readAllStandardError()};
}

// The last run of one slot, with just the three fields that the table of sites varies.
TUltimaExecucaoBackup execucao(const QDateTime& p_Fim, bool p_Sucesso, bool p_Verificado) {
    TUltimaExecucaoBackup e;
    e.Fim = p_Fim;
    e.Sucesso = p_Sucesso;
    e.Verificado = p_Verificado;
    return e;
}

// A fixed present, so that the dates and ages in the expected lines are constants: three hours
// earlier is 02/01/2027 09:00:00.
const QDateTime kAgora(QDate(2027, 1, 2), QTime(12, 0));

// The healthy site each row starts from and then spoils in one or two places. Slot 1 is active and
// its last run went well four hours ago; slot 2 is inactive and has never run. The last verified
// backup is set apart from the slot's run, at three hours, so an expected "há 3 h" can only come
// from UltimoVerificado.
TEstadoSuite siteBom() {
    TEstadoSuite estado;
    estado.Agora = kAgora;
    estado.FazBackup = true;
    estado.UltimoVerificado = kAgora.addSecs(-3 * 3600);
    estado.Slots = {{1, true, QStringLiteral("08:00"), QStringLiteral("/bk"),
                     execucao(kAgora.addSecs(-4 * 3600), true, true)},
                    {2, false, QString(), QString(), std::nullopt}};
    return estado;
}

// A run of this terminal's slot 1 in the site's backup history, as the engine records it.
void registra(const QDateTime& p_Fim, bool p_Sucesso) {
    TExecucaoBackup e;
    e.Terminal = RetornaNomeComputadorComMacAddress();
    e.MacAddress = RetornaMacAddress();
    e.Computador = RetornaNomeComputador();
    e.Banco = QStringLiteral("MIRAX");
    e.NumBackup = QStringLiteral("1");
    e.Inicio = p_Fim.addSecs(-60);
    e.Fim = p_Fim;
    e.Sucesso = p_Sucesso;
    // A failed run is never recorded as verified, so recording one leaves the previous good run as
    // the site's last verified backup.
    e.Verificado = p_Sucesso;
    e.Mensagem = p_Sucesso ? QStringLiteral("Backup verificado: 3 tabelas, 10 registros")
                           : QStringLiteral("a restauração de teste falhou.");
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    // Declared before the record is written and alive until the function returns, so it spans the
    // whole use of the connection.
    const TAberturaConexao aberta(conexao);
    THistoricoBackup::Registra(conexao, e);
}

} // namespace

// QTest::addColumn and QFETCH carry the state through Qt's meta-type system. The declaration has
// to stand outside the unnamed namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(TEstadoSuite)

class TstLinhaComando : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the arguments, the exit code and a fragment to find in each of the two
    // outputs. The order of the streams matters: answers go to standard output, refusals to
    // standard error.
    void opcoes_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QByteArray>("saida");
        QTest::addColumn<QByteArray>("erro");
        QTest::newRow("ajuda") << QStringList{"--help"} << 0 << QByteArray("--backup-agora")
                               << QByteArray();
        // The line break is part of the expected text, so the version has to end its line.
        // MIRAX_VERSAO_PROGRAMA must remain a string literal, since it is joined to "\n" at
        // compile time.
        QTest::newRow("versão") << QStringList{"--version"} << 0
                                << QByteArray(MIRAX_VERSAO_PROGRAMA "\n") << QByteArray();
        QTest::newRow("versao") << QStringList{"--versao"} << 0
                                << QByteArray(MIRAX_VERSAO_PROGRAMA "\n") << QByteArray();
        // An option that belongs to Qt, with its value, must not be refused as unknown or as a
        // loose argument by the program's own reading of the command line.
        QTest::newRow("plataforma do Qt") << QStringList{"-platform", "offscreen", "--version"} << 0
                                          << QByteArray(MIRAX_VERSAO_PROGRAMA "\n") << QByteArray();
        // From here on the command line itself is refused: the exit code is 2, and the error text
        // has to name the argument or the rule that was broken.
        QTest::newRow("desconhecida")
            << QStringList{"--desconhecida"} << 2 << QByteArray() << QByteArray("desconhecida");
        QTest::newRow("argumento solto")
            << QStringList{"pasta"} << 2 << QByteArray() << QByteArray("pasta");
        QTest::newRow("json sem estado")
            << QStringList{"--json"} << 2 << QByteArray() << QByteArray("--json");
        QTest::newRow("dois comandos") << QStringList{"--estado", "--backup-agora"} << 2
                                       << QByteArray() << QByteArray("combinam");
        // --destino is present, but --restaurar has no point after it, so there is nothing to
        // restore into the file.
        QTest::newRow("destino sem ponto")
            << QStringList{"--restaurar", "--destino", "/tmp/x.fdb"} << 2 << QByteArray()
            << QByteArray("--destino vale só com --restaurar PONTO");
        // Each of the two commands is accepted by itself in restauracao(); only the combination is
        // refused.
        QTest::newRow("restaurar e colocar no lugar")
            << QStringList{"--restaurar", "--colocar-no-lugar", "/tmp/x.fdb"} << 2 << QByteArray()
            << QByteArray("combinam");
        // The slots go from 1 to 3, so 4 is the first number past the end.
        QTest::newRow("horário inexistente")
            << QStringList{"--backup-agora", "4"} << 2 << QByteArray() << QByteArray("1, 2 ou 3");
    }
    // No suite is prepared here: the executable runs from where it was built, so these rows have
    // to be settled by the arguments alone.
    void opcoes() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QByteArray, saida);
        QFETCH(QByteArray, erro);
        const Saida resultado = executa(QStringLiteral(MIRAX_EXECUTAVEL), argumentos);
        QCOMPARE(resultado.codigo, codigo);
        // The fragments are searched for, not compared whole, so the wording around them may
        // change. A row with no fragment for a stream leaves that stream unchecked, because an
        // empty text is contained in any other.
        QVERIFY2(resultado.texto.contains(saida), resultado.texto.constData());
        QVERIFY2(resultado.erros.contains(erro), resultado.erros.constData());
    }

    // The codes follow the usual convention of monitoring plugins: 0 OK, 1 WARNING, 2 CRITICAL, 3
    // UNKNOWN. The column linha holds only the beginning of the first line of the report.
    void avaliacao_data() {
        QTest::addColumn<TEstadoSuite>("estado");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("linha");
        TEstadoSuite bom = siteBom();
        QTest::newRow("tudo bem") << bom << 0
                                  << QStringLiteral("MIRAX DIDUVU OK - último backup completo "
                                                    "verificado em 02/01/2027 09:00:00 (há 3 h)");
        // 600 seconds before noon is 11:50. The verified backup of three hours ago still stands,
        // so one failed slot is a warning and not a critical state.
        TEstadoSuite falhou = siteBom();
        falhou.Slots[0].Ultima = execucao(kAgora.addSecs(-600), false, false);
        QTest::newRow("um horário falhou")
            << falhou << 1
            << QStringLiteral("MIRAX DIDUVU WARNING - o último backup do horário 1 (08:00) "
                              "falhou em 02/01/2027 11:50:00");
        // The same failure in slot 2 changes nothing, because that slot is inactive.
        TEstadoSuite inativoFalhou = siteBom();
        inativoFalhou.Slots[1].Ultima = execucao(kAgora.addSecs(-600), false, false);
        QTest::newRow("horário inativo falhou")
            << inativoFalhou << 0 << QStringLiteral("MIRAX DIDUVU OK");
        // 30 hours before noon on 2 January is 06:00 on 1 January, past the limit of 26 hours.
        // Slot 1 still shows a verified run from 08:00 today, so the row also proves that the age
        // is taken from UltimoVerificado and not from the slots.
        TEstadoSuite velho = siteBom();
        velho.UltimoVerificado = kAgora.addSecs(-30 * 3600);
        QTest::newRow("30 horas sem verificado")
            << velho << 2
            << QStringLiteral("MIRAX DIDUVU CRITICAL - sem backup completo verificado nas "
                              "últimas 26 horas; último backup completo verificado em "
                              "01/01/2027 06:00:00 (há 30 h)");
        // An invalid date means that no backup was ever verified. The failed slot alone would give
        // 1 and the missing backup gives 2; the worse of the two must win.
        TEstadoSuite nenhum = siteBom();
        nenhum.UltimoVerificado = QDateTime();
        nenhum.Slots[0].Ultima = execucao(kAgora.addSecs(-600), false, false);
        QTest::newRow("nenhum verificado e falha")
            << nenhum << 2 << QStringLiteral("MIRAX DIDUVU CRITICAL - sem backup completo");
        // Everything else in this state is good, yet a read error decides by itself: with the
        // database out of reach, the remaining fields say nothing about the site.
        TEstadoSuite fora = siteBom();
        fora.Erro = QStringLiteral("não foi possível conectar ao banco do sistema");
        QTest::newRow("banco fora") << fora << 3
                                    << QStringLiteral("MIRAX DIDUVU UNKNOWN - não foi possível "
                                                      "ler o estado: não foi possível conectar");
    }
    void avaliacao() {
        QFETCH(TEstadoSuite, estado);
        QFETCH(int, codigo);
        QFETCH(QString, linha);
        const TAvaliacaoEstado avaliacao = EstadoSuite::Avalia(estado);
        // The enumerators of Situacao are compared as numbers, so they have to keep the values of
        // the exit codes.
        QCOMPARE(static_cast<int>(avaliacao.Situacao), codigo);
        const QString texto = EstadoSuite::Texto(estado, avaliacao);
        // The report may go on with further lines; the verdict has to be complete on the first,
        // which is the one the table describes.
        QVERIFY2(texto.section(u'\n', 0, 0).startsWith(linha), qPrintable(texto));
        // A reply that is not valid JSON would parse to an empty object, where codigo reads as 0.
        // In the rows that expect 0, the comparison of resumo is what would notice it.
        const QJsonObject json =
            QJsonDocument::fromJson(EstadoSuite::Json(estado, avaliacao)).object();
        QCOMPARE(json.value(QStringLiteral("codigo")).toInt(), codigo);
        QCOMPARE(json.value(QStringLiteral("resumo")).toString(), avaliacao.Resumo);
    }

    // The real program reads the site from its database: good, then a failed run, then a
    // database it cannot open.
    void estadoDoPrograma() {
        AmbienteBackupTeste ambiente;
        ambiente.agendaHorario1(QStringLiteral("08:00:00"), ambiente.novoDestino());
        const PastaSuiteTeste& suite = ambiente.suite();
        const QString programa = suite.instalaPrograma();
        // The child reads the real clock, so kAgora is of no use here. Three hours ago is well
        // within the 26 hours.
        registra(QDateTime::currentDateTime().addSecs(-3 * 3600), true);

        Saida estado = executa(programa, {QStringLiteral("--estado")}, suite.ambientePrograma());
        QVERIFY2(estado.codigo == 0, estado.texto + estado.erros);
        QVERIFY(estado.texto.startsWith("MIRAX DIDUVU OK - "));
        QVERIFY(estado.texto.contains("Backup 1: 08:00 ativo"));
        QVERIFY(estado.texto.contains("SUCESSO, verificado"));

        // The newest run is now a failure, while the verified one of three hours ago remains in
        // the history. That gives a warning, and ultimo_verificado must still be filled in.
        registra(QDateTime::currentDateTime().addSecs(-60), false);
        estado = executa(programa, {QStringLiteral("--estado"), QStringLiteral("--json")},
                         suite.ambientePrograma());
        QCOMPARE(estado.codigo, 1);
        const QJsonObject json = QJsonDocument::fromJson(estado.texto).object();
        QCOMPARE(json.value(QStringLiteral("situacao")).toString(), QStringLiteral("WARNING"));
        // The first element of backups is slot 1, the one that has just failed.
        const QJsonObject ultimo = json.value(QStringLiteral("backups"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QStringLiteral("ultimo"))
                                       .toObject();
        QCOMPARE(ultimo.value(QStringLiteral("sucesso")).toBool(), false);
        QVERIFY(!json.value(QStringLiteral("ultimo_verificado")).isNull());

        // Points the suite's configuration at a file that does not exist. This has to be the last
        // step, since from here on the installed program cannot reach its database.
        TIniFile(suite.pasta() + QStringLiteral("MIRAX_CLIENTE.INI"))
            .WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"),
                         suite.principal().pasta() + QStringLiteral("/NAO_EXISTE.FDB"));
        estado = executa(programa, {QStringLiteral("--estado")}, suite.ambientePrograma());
        QCOMPARE(estado.codigo, 3);
        QVERIFY(estado.texto.startsWith("MIRAX DIDUVU UNKNOWN - "));
    }

    // A backup made at once: verified (exit 0, the file in the destination), a slot without a
    // folder, and a folder another copy holds.
    void backupAgora() {
        AmbienteBackupTeste ambiente;
        const QString destino = ambiente.novoDestino();
        ambiente.agendaHorario1(QStringLiteral("08:00:00"), destino);
        const PastaSuiteTeste& suite = ambiente.suite();
        const QString programa = suite.instalaPrograma();

        Saida backup =
            executa(programa, {QStringLiteral("--backup-agora")}, suite.ambientePrograma());
        QVERIFY2(backup.codigo == 0, backup.texto + backup.erros);
        QVERIFY(backup.texto.contains("Backup 1: SUCESSO, verificado"));
        // The name of the backup file changes with the day of the week, so only its extension is
        // looked for.
        QVERIFY(!QDir(destino).entryList({QStringLiteral("*.FBK")}, QDir::Files).isEmpty());

        // 2 is a valid slot number, unlike the 4 refused in opcoes(), but only slot 1 was given a
        // folder. The command is accepted and then fails, hence exit code 1 and not 2.
        backup = executa(programa, {QStringLiteral("--backup-agora"), QStringLiteral("2")},
                         suite.ambientePrograma());
        QCOMPARE(backup.codigo, 1);
        QVERIFY(backup.erros.contains("pasta de backup para o horário 2"));

        // This process plays the other copy by registering itself on the suite's folder. The
        // object has to outlive the run below; a busy folder has exit code 3, distinct from a
        // backup that failed.
        TTravaPasta outraCopia(suite.pasta(), RetornaNomeComputadorComMacAddress());
        QVERIFY(outraCopia.Registra());
        backup = executa(programa, {QStringLiteral("--backup-agora")}, suite.ambientePrograma());
        QCOMPARE(backup.codigo, 3);
    }

    // From the shell: the points listed, one restored into a new file, and put in place with
    // the technician's password of the day (from standard input), not with a wrong or
    // yesterday's one; each with its exit code.
    void restauracao() {
        AmbienteBackupTeste ambiente;
        ambiente.preencheDados(200);
        const QString destino = ambiente.novoDestino();
        ambiente.agendaHorario1(QStringLiteral("08:00:00"), destino);
        const PastaSuiteTeste& suite = ambiente.suite();
        // The password of the day is computed from this deployment value, so the calls to
        // SenhaTrilhaDoDia below have to use the same text.
        suite.defineImplantacao(QStringLiteral("SenhaTrilhaAuditoria"), QStringLiteral("mirax"));
        const QString programa = suite.instalaPrograma();
        const QProcessEnvironment ambientePrograma = suite.ambientePrograma();
        QCOMPARE(executa(programa, {QStringLiteral("--backup-agora")}, ambientePrograma).codigo, 0);
        const BancoTeste& banco = suite.principal();
        // A digest of the users as the backup holds them, since nothing has changed the table
        // after the backup. The ORDER BY makes two digests comparable.
        const QByteArray noBackup = RestauracaoTeste::resumoTabela(
            banco.textoConexao(), QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER"));
        // The path the engine gives today's backup, rebuilt from the same weekday suffix. It
        // serves both to find the point in the list and to name it for the restore.
        const QString backup =
            destino + QStringLiteral("/MIRAX") + SufixoDiaSemana(QDate::currentDate());

        const Saida lista = executa(programa, {QStringLiteral("--restaurar")}, ambientePrograma);
        QVERIFY2(lista.codigo == 0, lista.erros.constData());
        QVERIFY2(lista.texto.contains("Backup completo"), lista.texto.constData());
        QVERIFY2(lista.texto.contains(backup.toUtf8()), lista.texto.constData());
        QVERIFY2(lista.texto.contains("verificado: "), lista.texto.constData());

        const QString restaurado = banco.pasta() + QStringLiteral("RESTAURADO.FDB");
        const Saida restauracao = executa(
            programa,
            {QStringLiteral("--restaurar"), backup, QStringLiteral("--destino"), restaurado},
            ambientePrograma);
        QVERIFY2(restauracao.codigo == 0, restauracao.erros.constData());
        QVERIFY2(restauracao.erros.contains("Banco restaurado: "), restauracao.erros.constData());
        // A well-formed command with a point that does not exist fails with 1; exit code 2 is kept
        // for the command line itself.
        QCOMPARE(executa(programa,
                         {QStringLiteral("--restaurar"), backup + QStringLiteral(".outro")},
                         ambientePrograma)
                     .codigo,
                 1);
        // Empties the live table, so that the users can only be there again if the restored file
        // really took the database's place.
        banco.executa(QStringLiteral("DELETE FROM UC_USUARIOS"));
        // The backup's own run was recorded after the backup was made: only the history of
        // the database it replaces knows it.
        const QList<QVariantMap> historicoAntes = ambiente.historico();
        // With no earlier records, the loop that compares them at the end would pass without
        // checking anything.
        QVERIFY(!historicoAntes.isEmpty());
        // The program is about to replace the database file, so this process must not stay
        // attached to it.
        TDMLocal_Server::Instancia()->SQLCon_Local_Server.Close();

        const QStringList colocar{QStringLiteral("--colocar-no-lugar"), restaurado};
        // The second password was right one day earlier, which shows that the date takes part in
        // it. Both are sent without a line break, ended only by the end of input; the accepted one
        // further down has the break a typed line would have.
        for (const QString& senha :
             {QStringLiteral("errada"),
              SenhaTrilhaDoDia(QDate::currentDate().addDays(-1), QStringLiteral("mirax"))}) {
            const Saida recusada = executa(programa, colocar, ambientePrograma, senha.toUtf8());
            QCOMPARE(recusada.codigo, 1);
            QVERIFY2(recusada.erros.contains("Senha do técnico incorreta"),
                     recusada.erros.constData());
        }
        // A refusal must leave the restored file where it was, because the next attempt uses the
        // same one.
        QVERIFY(QFileInfo::exists(restaurado));
        const Saida colocada = executa(
            programa, colocar, ambientePrograma,
            SenhaTrilhaDoDia(QDate::currentDate(), QStringLiteral("mirax")).toUtf8() + '\n');
        QVERIFY2(colocada.codigo == 0, colocada.erros.constData());
        QCOMPARE(RestauracaoTeste::resumoTabela(
                     banco.textoConexao(),
                     QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER")),
                 noBackup);
        // The replaced database is kept beside the new one under a name of its own. Exactly one
        // such file also shows that the two refused attempts had not begun the exchange.
        const QStringList guardados =
            QDir(banco.pasta())
                .entryList({QStringLiteral("MIRAX.FDB.ANTES_RESTAURACAO_*")}, QDir::Files);
        QCOMPARE(guardados.size(), 1);
        QVERIFY(!QFileInfo::exists(restaurado));
        // The history now comes from the restored database. It must hold the earlier records in
        // their order, carried over from the replaced one, plus one new record for the restore
        // itself.
        const QList<QVariantMap> historico = ambiente.historico();
        QCOMPARE(historico.size(), historicoAntes.size() + 1);
        for (qsizetype i = 0; i < historicoAntes.size(); ++i)
            for (const char* coluna : {"TERMINAL", "NUM_BACKUP", "INICIO", "FIM", "RESULTADO",
                                       "VERIFICADO", "REGISTROS", "ARQUIVO", "MENSAGEM"})
                QCOMPARE(historico[i].value(QString::fromLatin1(coluna)),
                         historicoAntes[i].value(QString::fromLatin1(coluna)));
        // The added record carries this word where a backup has its slot number.
        QCOMPARE(historico.last().value(QStringLiteral("NUM_BACKUP")).toString(),
                 QStringLiteral("RESTAURADO"));
        QVERIFY2(ambiente.log().contains(QStringLiteral("RESTAURAÇÃO COLOCADA NO LUGAR DO BANCO")),
                 qPrintable(ambiente.log()));
        // The kept database is a full copy in the folder of the test database. Left there, it
        // would break the count of one for a later test using that folder.
        for (const QString& guardado : guardados)
            QFile::remove(banco.pasta() + guardado);
    }
};

// The test class is defined in a .cpp file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(TstLinhaComando)
#include "tst_LinhaComando.moc"
