/*
 * Follows the backup settings of one terminal between the UC_BACKUP table, the record held by
 * UC_BackupCTR(), the engine's Configuracao and an INI copy. A load finds the row, fills the
 * record and turns it into Configuracao; a save goes the other way and touches the INI only after
 * the table has accepted the row. All tests share one AmbienteBackupTeste, so init() empties
 * tables, INI, log and settings before each. The last tests cover the start-up timer and the
 * reading of generators.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/backup/untUC_BackupCTR.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The identity the tests mostly load and save with; a row is made to match or miss it by holding
// these values or others.
const QString kMac = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString kNome = QStringLiteral("CAIXA01");

// Builds the INSERT for one row. p_Restante is ready SQL for the 15 columns after COMPUTADOR, in
// the order of the list, quotes and NULLs included. p_Mac and p_Nome are put between quotes as
// they are, so they must not contain a quote themselves.
QString linhaBackup(int p_Id, const QString& p_Mac, const QString& p_Nome,
                    const QString& p_Restante) {
    return QStringLiteral("INSERT INTO UC_BACKUP (ID_UCBACKUP, MACADRESS, COMPUTADOR, "
                          "UNID_PASTA_LINUX, HORARIO_1, ATIVO_1, PASTA_BACKUP_1, ULTIMO_BACKUP_1, "
                          "HORARIO_2, ATIVO_2, PASTA_BACKUP_2, ULTIMO_BACKUP_2, HORARIO_3, "
                          "ATIVO_3, PASTA_BACKUP_3, ULTIMO_BACKUP_3, TIPO_SERVIDOR, EMAILBACKUP) "
                          "VALUES (%1, '%2', '%3', %4)")
        .arg(p_Id)
        .arg(p_Mac, p_Nome, p_Restante);
}

// Slots 1 and 3 are active and have a last run; slot 2 is inactive with none. The spaces around
// "dados" and "/bkp/um" are there to show where values get trimmed.
const QString kLinhaCompleta = QStringLiteral(
    "' dados ', '08:30:00', 'S', ' /bkp/um ', '2024-01-30 08:31:00', '12:00:00', 'N', '/bkp/dois', "
    "NULL, '18:45:00', 'S', '/bkp/tres', '2024-01-29 18:46:00', 'L', 'ti@exemplo.com.br'");
// TIPO_SERVIDOR is empty here, which lets a test see the value a load puts in its place.
const QString kLinhaSemHorarios =
    QStringLiteral("NULL, '00:00:00', 'N', '', NULL, '00:00:00', 'N', '', NULL, '00:00:00', 'N', "
                   "'', NULL, '', NULL");

// TIPO_SERVIDOR is emptied on top of the defaults, so a "W" or "L" found afterwards must have come
// from the load and not from the constructor.
void limpaConfiguracao(TBackUp& p_Motor) {
    p_Motor.Configuracao = TConfigBackup();
    p_Motor.Configuracao.TIPO_SERVIDOR.clear();
}
} // namespace

class TstBackupCTR : public QObject {
    Q_OBJECT

    std::unique_ptr<AmbienteBackupTeste> FAmbiente;

    const BancoTeste& banco() const { return FAmbiente->suite().principal(); }
    QVariant valor(const QString& p_SQL) const { return banco().valor(p_SQL); }
    // Opens the file anew at each call, so it reads what is on disk. The "<ausente>" default tells
    // a missing key from one that is present but empty.
    QString ini(const QString& p_Chave) const {
        return TIniFile(FAmbiente->motor().ArquivoIni)
            .ReadString(QStringLiteral("BACKUP"), p_Chave, QStringLiteral("<ausente>"));
    }

private slots:
    void initTestCase() {
        FAmbiente = std::make_unique<AmbienteBackupTeste>(QStringLiteral("NORVEL"), false);
    }
    void cleanupTestCase() { FAmbiente.reset(); }

    // The record inside UC_BackupCTR() is not reset here: a test that depends on it has to load
    // first, which replaces the previous contents even when no row is found.
    void init() {
        banco().executa(QStringLiteral("DELETE FROM UC_BACKUP"));
        banco().executa(QStringLiteral("DELETE FROM CONFIGURACAO"));
        banco().executa(QStringLiteral("SET GENERATOR ID_UCBACKUP_GEN TO 0"));
        // A leftover INI copy would supply settings to a test that expects none, because a load
        // without a row falls back to it.
        QFile::remove(FAmbiente->motor().ArquivoIni);
        FAmbiente->limpaLog();
        limpaConfiguracao(FAmbiente->motor());
    }

    // Which row a terminal loads: its MAC address first, its computer name second.
    void carregaPelaChaveCerta_data() {
        QTest::addColumn<QString>("macLinha");
        QTest::addColumn<QString>("nomeLinha");
        QTest::addColumn<int>("idEsperado");
        QTest::addColumn<QStringList>("linhasLog");
        const QString porMac =
            QStringLiteral("DIDUVU - CarregarDadosBackup = MacAddress = ") + kMac;
        const QString porNome =
            QStringLiteral("DIDUVU - CarregarDadosBackup = Computador = ") + kNome;
        // The name differs on purpose: the MAC alone must find the row, so no lookup by name is
        // expected in the log. These texts are compared letter by letter, the spelling ID_UCBAKCUP
        // included.
        QTest::newRow("pelo MAC") << kMac << QStringLiteral("OUTRO") << 7
                                  << QStringList{
                                         porMac,
                                         "DIDUVU - CarregarDadosBackup = Ok : ID_UCBAKCUP = 7"};
        // The MAC lookup finds nothing and the name finds the row, so both attempts are logged in
        // that order before the Ok line.
        QTest::newRow("placa trocada: pelo nome")
            << QStringLiteral("AA-AA-AA-AA-AA-AA") << kNome << 7
            << QStringList{porMac, porNome, "DIDUVU - CarregarDadosBackup = Ok : ID_UCBAKCUP = 7"};
        QTest::newRow("nenhuma linha")
            << QStringLiteral("AA-AA-AA-AA-AA-AA") << QStringLiteral("OUTRO") << 0
            << QStringList{porMac, porNome, "DIDUVU - CarregarDadosBackup = Vazio"};
    }

    void carregaPelaChaveCerta() {
        QFETCH(QString, macLinha);
        QFETCH(QString, nomeLinha);
        QFETCH(int, idEsperado);
        QFETCH(QStringList, linhasLog);
        banco().executa(linhaBackup(7, macLinha, nomeLinha, kLinhaCompleta));
        // Loads the record only; Configuracao is not looked at in this test.
        FAmbiente->motor().UC_BackupCTR().CarregaDadosBackup(kMac, kNome);
        const TRegistroUCBackup& r = FAmbiente->motor().UC_BackupCTR().Registro();
        QCOMPARE(r.ID_UCBACKUP, idEsperado);
        // With no match the record must hold its defaults, not what an earlier load left: ID 0,
        // times 00:00, slots "N", no last run and server type "W".
        if (idEsperado == 0) {
            QVERIFY(r.MACADRESS.isEmpty());
            QCOMPARE(r.Slot(1).HORARIO, QTime(0, 0));
            QCOMPARE(r.Slot(3).ATIVO, QStringLiteral("N"));
            QVERIFY(!r.Slot(1).ULTIMO_BACKUP.isValid());
            QCOMPARE(r.TIPO_SERVIDOR, QStringLiteral("W"));
        } else {
            QCOMPARE(r.MACADRESS, macLinha);
            QCOMPARE(r.Slot(1).HORARIO, QTime(8, 30));
            QCOMPARE(r.Slot(2).ATIVO, QStringLiteral("N"));
            // The record keeps the spaces of the column. They are dropped on the way to
            // Configuracao, where carregaConfiguracaoDaLinha expects "/bkp/um".
            QCOMPARE(r.Slot(1).PASTA_BACKUP, QStringLiteral(" /bkp/um "));
            QCOMPARE(r.Slot(1).ULTIMO_BACKUP, QDateTime(QDate(2024, 1, 30), QTime(8, 31)));
            // A NULL timestamp becomes an invalid QDateTime, the mark of a slot that has never
            // run.
            QVERIFY(!r.Slot(2).ULTIMO_BACKUP.isValid());
            QCOMPARE(r.TIPO_SERVIDOR, QStringLiteral("L"));
            QCOMPARE(r.EMAILBACKUP, QStringLiteral("ti@exemplo.com.br"));
        }
        const QString log = FAmbiente->log();
        // Each search starts where the previous line was found, which enforces the order while
        // allowing other lines in between. The leading spaces and the line end bound the text, so
        // "= 7" cannot match "= 70".
        qsizetype desde = 0;
        for (const QString& linha : linhasLog) {
            desde = log.indexOf(QStringLiteral("  ") + linha + QStringLiteral("\r\n"), desde);
            QVERIFY2(desde >= 0, qPrintable(linha));
        }
    }

    // Covers the step from record to Configuracao: the time 08:30:00 becomes the text "08:30", "S"
    // and "N" become booleans, and the spaces around folder and drive are trimmed.
    void carregaConfiguracaoDaLinha() {
        banco().executa(linhaBackup(3, kMac, kNome, kLinhaCompleta));
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        QVERIFY(FAmbiente->motor().Configuracao.Habilitado);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).HORARIO, QStringLiteral("08:30"));
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(2).HORARIO, QStringLiteral("12:00"));
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(3).HORARIO, QStringLiteral("18:45"));
        QVERIFY(FAmbiente->motor().Configuracao.Slot(1).ATIVO &&
                !FAmbiente->motor().Configuracao.Slot(2).ATIVO &&
                FAmbiente->motor().Configuracao.Slot(3).ATIVO);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).PASTA_BACKUP, QStringLiteral("/bkp/um"));
        QCOMPARE(FAmbiente->motor().Configuracao.UNID_PASTA_LINUX, QStringLiteral("dados"));
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(3).ULTIMO_BACKUP,
                 QDateTime(QDate(2024, 1, 29), QTime(18, 46)));
        QCOMPARE(FAmbiente->motor().Configuracao.TIPO_SERVIDOR, QStringLiteral("L"));
        QCOMPARE(FAmbiente->motor().Configuracao.EMAILBACKUP, QStringLiteral("ti@exemplo.com.br"));
    }

    // A row whose slots are all unset still reads as enabled: its times read "00:00".
    void linhaSemHorariosContinuaHabilitada() {
        banco().executa(linhaBackup(3, kMac, kNome, kLinhaSemHorarios));
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        QVERIFY(FAmbiente->motor().Configuracao.Habilitado);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(2).HORARIO, QStringLiteral("00:00"));
        // The empty column of kLinhaSemHorarios reads as "W"; limpaConfiguracao had emptied the
        // field, so the load set it.
        QCOMPARE(FAmbiente->motor().Configuracao.TIPO_SERVIDOR, QStringLiteral("W"));
    }

    // Without a row the INI copy gives the settings, and only when its first time is filled.
    void semLinhaUsaCopiaIni_data() {
        QTest::addColumn<QString>("horario1");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("cópia com horário") << QStringLiteral("08:30:00") << true;
        QTest::newRow("cópia sem horário") << QString() << false;
        // "<sem arquivo>" is a marker for the test, never written anywhere: it leaves the INI file
        // uncreated.
        QTest::newRow("sem cópia") << QStringLiteral("<sem arquivo>") << false;
    }

    void semLinhaUsaCopiaIni() {
        QFETCH(QString, horario1);
        QFETCH(bool, habilitado);
        if (horario1 != QLatin1String("<sem arquivo>")) {
            TIniFile arquivo(FAmbiente->motor().ArquivoIni);
            const QString s = QStringLiteral("BACKUP");
            arquivo.WriteString(s, QStringLiteral("HORARIO_1"), horario1);
            // Slot 1 has a time but is not active, so the first row shows that the filled time
            // decides Habilitado and not the flag.
            arquivo.WriteString(s, QStringLiteral("ATIVO_1"), QStringLiteral("N"));
            arquivo.WriteString(s, QStringLiteral("PASTA_BACKUP_1"), QStringLiteral("/um"));
            arquivo.WriteString(s, QStringLiteral("HORARIO_2"), QStringLiteral("10:00:00"));
            arquivo.WriteString(s, QStringLiteral("ATIVO_2"), QStringLiteral("S"));
            arquivo.WriteString(s, QStringLiteral("PASTA_BACKUP_2"), QStringLiteral("/dois"));
            arquivo.WriteString(s, QStringLiteral("TIPO_SERVIDOR"), QStringLiteral("L"));
        }
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        QCOMPARE(FAmbiente->motor().Configuracao.Habilitado, habilitado);
        if (habilitado) {
            QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).HORARIO, QStringLiteral("08:30"));
            QVERIFY(!FAmbiente->motor().Configuracao.Slot(1).ATIVO);
            QVERIFY(FAmbiente->motor().Configuracao.Slot(2).ATIVO);
            QCOMPARE(FAmbiente->motor().Configuracao.Slot(2).PASTA_BACKUP, QStringLiteral("/dois"));
            QCOMPARE(FAmbiente->motor().Configuracao.TIPO_SERVIDOR, QStringLiteral("L"));
        } else {
            // In the "cópia sem horário" row the file does hold slot 2 as active with a folder.
            // None of it may be taken over once the first time is empty.
            QVERIFY(!FAmbiente->motor().Configuracao.Slot(1).ATIVO &&
                    !FAmbiente->motor().Configuracao.Slot(2).ATIVO &&
                    !FAmbiente->motor().Configuracao.Slot(3).ATIVO);
            QVERIFY(FAmbiente->motor().Configuracao.Slot(2).PASTA_BACKUP.isEmpty());
        }
    }

    // A new terminal gets a key from the generator; the INI copy follows a successful write.
    void gravaLinhaNovaECopiaIni() {
        // The next value of the generator is 42, the key expected below in the row, the record and
        // the INI copy.
        banco().executa(QStringLiteral("SET GENERATOR ID_UCBACKUP_GEN TO 41"));
        // With the table empty this leaves a record with ID 0, so the save has to insert a row
        // with a new key.
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        FAmbiente->motor().Configuracao.Habilitado = true;
        FAmbiente->motor().Configuracao.Slot(1).HORARIO = QStringLiteral("08:00");
        FAmbiente->motor().Configuracao.Slot(1).ATIVO = true;
        FAmbiente->motor().Configuracao.Slot(1).PASTA_BACKUP = QStringLiteral(" /bkp/d'Ávila ");
        // A time field with nothing typed but its colon. It counts as no time, so the save turns
        // the slot off and drops its folder, although both were set.
        FAmbiente->motor().Configuracao.Slot(2).HORARIO = QStringLiteral("  :  ");
        FAmbiente->motor().Configuracao.Slot(2).ATIVO = true;
        FAmbiente->motor().Configuracao.Slot(2).PASTA_BACKUP = QStringLiteral("/bkp/dois");
        // Filled but not a valid time: unlike slot 2 the slot stays active, and the column
        // receives 00:00.
        FAmbiente->motor().Configuracao.Slot(3).HORARIO = QStringLiteral("25:99");
        FAmbiente->motor().Configuracao.Slot(3).ATIVO = true;
        FAmbiente->motor().Configuracao.UNID_PASTA_LINUX = QStringLiteral(" dados ");
        FAmbiente->motor().Configuracao.TIPO_SERVIDOR = QStringLiteral("L");
        FAmbiente->motor().Configuracao.EMAILBACKUP = QStringLiteral(" ti@exemplo.com.br ");
        FAmbiente->motor().GravaConfigBackup(kMac, QStringLiteral("O'BRIEN"));

        // Saving also tidies Configuracao itself: slot 2 comes back inactive and with an empty
        // time, in line with what was stored.
        QVERIFY(FAmbiente->motor().Configuracao.Habilitado);
        QVERIFY(!FAmbiente->motor().Configuracao.Slot(2).ATIVO);
        QVERIFY(FAmbiente->motor().Configuracao.Slot(2).HORARIO.isEmpty());
        QCOMPARE(FAmbiente->motor().UC_BackupCTR().Registro().ID_UCBACKUP, 42);
        QCOMPARE(valor("SELECT COUNT(*) FROM UC_BACKUP").toInt(), 1);
        QCOMPARE(valor("SELECT COMPUTADOR FROM UC_BACKUP WHERE ID_UCBACKUP = 42").toString(),
                 QStringLiteral("O'BRIEN"));
        // The outer spaces are gone and the quote inside the folder name is kept.
        QCOMPARE(valor("SELECT PASTA_BACKUP_1 FROM UC_BACKUP").toString(),
                 QStringLiteral("/bkp/d'Ávila"));
        QCOMPARE(valor("SELECT HORARIO_3 FROM UC_BACKUP").toTime(), QTime(0, 0));
        QCOMPARE(valor("SELECT ATIVO_3 FROM UC_BACKUP").toString(), QStringLiteral("S"));
        QCOMPARE(valor("SELECT PASTA_BACKUP_2 FROM UC_BACKUP").toString(), QString());
        QCOMPARE(valor("SELECT EMAILBACKUP FROM UC_BACKUP").toString(),
                 QStringLiteral("ti@exemplo.com.br"));
        // A slot that has never run is stored as NULL, and the INI copy has no key for last runs
        // at all.
        QVERIFY(valor("SELECT ULTIMO_BACKUP_1 FROM UC_BACKUP").isNull());

        QCOMPARE(ini("ID_BACKUP"), QStringLiteral("42"));
        QCOMPARE(ini("HORARIO_1"), QStringLiteral("08:00:00"));
        QCOMPARE(ini("HORARIO_2"), QStringLiteral("00:00:00"));
        QCOMPARE(ini("ATIVO_2"), QStringLiteral("N"));
        QCOMPARE(ini("PASTA_BACKUP_1"), QStringLiteral("/bkp/d'Ávila"));
        QCOMPARE(ini("UNID_PASTA_LINUX"), QStringLiteral("dados"));
        QCOMPARE(ini("ULTIMO_BACKUP_1"), QStringLiteral("<ausente>"));
        // Compares the complete list of keys, order included, so a key added to the INI copy has
        // to be added here as well. The parentheses keep the commas of the list inside one macro
        // argument.
        QCOMPARE(TIniFile(FAmbiente->motor().ArquivoIni).ReadSection(QStringLiteral("BACKUP")),
                 (QStringList{"ID_BACKUP", "MACADRESS", "COMPUTADOR", "UNID_PASTA_LINUX",
                              "HORARIO_1", "ATIVO_1", "PASTA_BACKUP_1", "HORARIO_2", "ATIVO_2",
                              "PASTA_BACKUP_2", "HORARIO_3", "ATIVO_3", "PASTA_BACKUP_3",
                              "TIPO_SERVIDOR", "EMAILBACKUP"}));
        QVERIFY(FAmbiente->log().contains("GRAVAR INFORMAÇÕES BACKUP: RESULTADO = OK"));
    }

    // Quotes and the script separator are part of the values: the row holds them as typed and
    // is found again by either key.
    void valoresComAspasESeparador_data() {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("computador");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("email");
        // Asked from the code in use instead of written out, so the rows below keep containing the
        // real separator if it changes.
        const QString separador = SeparadorScript();
        QTest::newRow("aspas") << QStringLiteral("00-1A-2B-3C-4D-5E")
                               << QStringLiteral("SALA D'ÁVILA") << QStringLiteral("/bkp/d'Ávila")
                               << QStringLiteral("o'neil@exemplo.com.br");
        QTest::newRow("separador") << QStringLiteral("AA") + separador + QStringLiteral(" BB")
                                   << QStringLiteral("CAIXA") + separador
                                   << QStringLiteral("/bkp") + separador + QStringLiteral("/um")
                                   << QStringLiteral("ti@exemplo.com.br") + separador;
        // Placed in a condition without doubling its quotes, this MAC would read MACADRESS = '' OR
        // ''='' and match every row. The lookups must quote it just as the insert does.
        QTest::newRow("aspas e separador")
            << QStringLiteral("' OR ''='") << QStringLiteral("O'BRIEN") + separador + u'\''
            << QStringLiteral("/bkp/o'k") + separador + QStringLiteral(" x'")
            << QStringLiteral("a'b") + separador + QStringLiteral("@c");
    }

    void valoresComAspasESeparador() {
        QFETCH(QString, mac);
        QFETCH(QString, computador);
        QFETCH(QString, pasta);
        QFETCH(QString, email);
        // No row exists yet, so this only prepares an empty record for the save to insert.
        FAmbiente->motor().CarregaConfigBackup(mac, computador);
        TConfigBackup& config = FAmbiente->motor().Configuracao;
        config.Habilitado = true;
        config.Slot(1).HORARIO = QStringLiteral("08:00");
        config.Slot(1).ATIVO = true;
        config.Slot(1).PASTA_BACKUP = pasta;
        // Reuses the computer name to put the same quotes and separators through one more column.
        config.UNID_PASTA_LINUX = computador;
        config.TIPO_SERVIDOR = QStringLiteral("L");
        config.EMAILBACKUP = email;
        FAmbiente->motor().GravaConfigBackup(mac, computador);
        // The whole log is shown on failure, as it carries the error of the script.
        QVERIFY2(FAmbiente->log().contains("GRAVAR INFORMAÇÕES BACKUP: RESULTADO = OK"),
                 qPrintable(FAmbiente->log()));
        QCOMPARE(valor("SELECT COUNT(*) FROM UC_BACKUP").toInt(), 1);
        QCOMPARE(valor("SELECT MACADRESS FROM UC_BACKUP").toString(), mac);
        QCOMPARE(valor("SELECT COMPUTADOR FROM UC_BACKUP").toString(), computador);
        QCOMPARE(valor("SELECT UNID_PASTA_LINUX FROM UC_BACKUP").toString(), computador);
        QCOMPARE(valor("SELECT PASTA_BACKUP_1 FROM UC_BACKUP").toString(), pasta);
        QCOMPARE(valor("SELECT EMAILBACKUP FROM UC_BACKUP").toString(), email);
        QCOMPARE(ini("COMPUTADOR"), computador);
        QCOMPARE(ini("PASTA_BACKUP_1"), pasta);

        // Settings are emptied before each load, so the values compared cannot be left over from
        // the save. The first load can match only by MAC, the second only by computer name.
        limpaConfiguracao(FAmbiente->motor());
        FAmbiente->motor().CarregaConfigBackup(mac, QStringLiteral("OUTRO"));
        QCOMPARE(FAmbiente->motor().UC_BackupCTR().Registro().COMPUTADOR, computador);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).PASTA_BACKUP, pasta);
        QCOMPARE(FAmbiente->motor().Configuracao.EMAILBACKUP, email);
        limpaConfiguracao(FAmbiente->motor());
        FAmbiente->motor().CarregaConfigBackup(QStringLiteral("FF-FF-FF-FF-FF-FF"), computador);
        QCOMPARE(FAmbiente->motor().UC_BackupCTR().Registro().MACADRESS, mac);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).PASTA_BACKUP, pasta);
    }

    // Disabling clears every slot; the card change writes the new MAC into the same row.
    void desabilitarMantemChaveETrocaMac() {
        // The row holds another MAC and is found by name, as after a change of network card.
        banco().executa(linhaBackup(9, QStringLiteral("AA-AA-AA-AA-AA-AA"), kNome, kLinhaCompleta));
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        FAmbiente->motor().Configuracao.Habilitado = false;
        FAmbiente->motor().GravaConfigBackup(kMac, kNome);
        QVERIFY(!FAmbiente->motor().Configuracao.Habilitado);
        // Still one row, and under ID 9: the save updated the row it had loaded instead of
        // inserting a second one.
        QCOMPARE(valor("SELECT COUNT(*) FROM UC_BACKUP").toInt(), 1);
        QCOMPARE(valor("SELECT MACADRESS FROM UC_BACKUP WHERE ID_UCBACKUP = 9").toString(), kMac);
        // In SQL a NULL in any of the three would make the whole concatenation NULL, so "NNN" also
        // proves that each flag is filled.
        QCOMPARE(valor("SELECT ATIVO_1 || ATIVO_2 || ATIVO_3 FROM UC_BACKUP").toString(),
                 QStringLiteral("NNN"));
        for (const char* coluna : {"HORARIO_1", "HORARIO_2", "HORARIO_3"})
            QCOMPARE(valor(QStringLiteral("SELECT %1 FROM UC_BACKUP").arg(coluna)).toTime(),
                     QTime(0, 0));
        QCOMPARE(valor("SELECT PASTA_BACKUP_3 FROM UC_BACKUP").toString(), QString());
    }

    // Settings loaded before a run still hold the old last-run times when they are saved.
    void gravacaoNaoVoltaUltimoBackup_data() {
        // guardado is the time in the table when the save runs, noRegistro the one in memory, and
        // esperado the later of the two. An empty text means no time.
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("noRegistro");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("execução depois da carga") << "2024-02-01 08:00:05"
                                                  << "2024-01-31 08:00:00"
                                                  << "2024/02/01 08:00:05";
        QTest::newRow("carga sem execução")
            << "2024-02-01 08:00:05" << QString() << "2024/02/01 08:00:05";
        // The reverse case: the record is ahead of the table, so the save must write its time and
        // not simply leave the column alone.
        QTest::newRow("registro mais novo") << "2024-01-01 08:00:00"
                                            << "2024-02-01 09:00:00"
                                            << "2024/02/01 09:00:00";
        QTest::newRow("nunca executado") << QString() << QString() << QString();
    }

    void gravacaoNaoVoltaUltimoBackup() {
        QFETCH(QString, guardado);
        QFETCH(QString, noRegistro);
        QFETCH(QString, esperado);
        banco().executa(linhaBackup(5, kMac, kNome, kLinhaCompleta));
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        // Must follow the load, which would overwrite it. An empty noRegistro does not parse and
        // gives an invalid QDateTime.
        FAmbiente->motor().UC_BackupCTR().Registro().Slot(1).ULTIMO_BACKUP =
            QDateTime::fromString(noRegistro, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Changes the table after the load, as a backup run would, so record and row disagree when
        // the save comes. No WHERE is needed, since init() left room for this one row only.
        banco().executa(QStringLiteral("UPDATE UC_BACKUP SET ULTIMO_BACKUP_1 = ") +
                        (guardado.isEmpty() ? QStringLiteral("NULL") : TextoSQL(guardado)));
        FAmbiente->motor().GravaConfigBackup(kMac, kNome);
        QCOMPARE(FAmbiente->ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")), esperado);
    }

    // A write the database refuses leaves the INI copy as it was and answers false.
    void gravacaoRecusadaNaoTocaIni() {
        FAmbiente->motor().CarregaConfigBackup(kMac, kNome);
        FAmbiente->motor().Configuracao.Habilitado = true;
        FAmbiente->motor().Configuracao.Slot(1).HORARIO = QStringLiteral("08:00");
        FAmbiente->motor().Configuracao.Slot(1).ATIVO = true;
        // The 60-character folder is the value that makes the database refuse the write; the other
        // fields are ordinary.
        FAmbiente->motor().Configuracao.Slot(1).PASTA_BACKUP = QString(60, u'x');
        FAmbiente->motor().UC_BackupCTR().Registro().MACADRESS = kMac;
        // Confirms there is no INI file beforehand, so its absence after the save shows that the
        // refused write created none.
        QVERIFY(!QFile::exists(FAmbiente->motor().ArquivoIni));
        FAmbiente->motor().GravaConfigBackup(kMac, kNome);
        QVERIFY(!QFile::exists(FAmbiente->motor().ArquivoIni));
        QCOMPARE(valor("SELECT COUNT(*) FROM UC_BACKUP").toInt(), 0);
        QVERIFY(FAmbiente->log().contains("GRAVAR INFORMAÇÕES BACKUP: RESULTADO = Erro ao executar "
                                          "Script"));
        // The record still holds the refused values, so writing it again directly fails too and
        // shows the result as a return value.
        QVERIFY(!FAmbiente->motor().UC_BackupCTR().GravaDadosBackup());
    }

    // Only a capital "S" means separate folders; a missing row, "N" and a small "s" all read as
    // false.
    void pastasSeparadas_data() {
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("sem linha") << QString() << false;
        QTest::newRow("N") << "N" << false;
        QTest::newRow("s minúsculo") << "s" << false;
        QTest::newRow("S") << "S" << true;
    }

    void pastasSeparadas() {
        QFETCH(QString, conteudo);
        QFETCH(bool, esperado);
        // A neighbouring row that differs only in its third column and holds "S". A lookup that
        // ignored that column would answer true in the "sem linha" case.
        banco().executa(QStringLiteral("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', "
                                       "'PASTA_TABELIONATO', 'OUTRO', 'S')"));
        if (!conteudo.isEmpty())
            banco().executa(QStringLiteral("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', "
                                           "'PASTA_TABELIONATO', 'SEPARADAS', ") +
                            TextoSQL(conteudo) + u')');
        FAmbiente->motor().UC_BackupCTR().CarregaDadosBackup(kMac, kNome);
        QCOMPARE(FAmbiente->motor().UC_BackupCTR().Registro().PastasSeparadas, esperado);
    }

    // Start-up: the timer runs exactly when this terminal makes full backups; a loading that
    // could not end leaves it alone.
    void inicioLigaOTimer_data() {
        QTest::addColumn<bool>("comLinha");
        QTest::addColumn<bool>("carregou");
        QTest::newRow("terminal habilitado") << true << true;
        QTest::newRow("terminal sem configuração") << false << true;
        QTest::newRow("carga interrompida") << true << false;
    }

    void inicioLigaOTimer() {
        QFETCH(bool, comLinha);
        QFETCH(bool, carregou);
        // The row carries the real MAC address of this machine, because the loading function below
        // looks itself up with RetornaMacAddress().
        if (comLinha)
            banco().executa(linhaBackup(2, RetornaMacAddress(), kNome, kLinhaCompleta));
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(60000);
        // Started beforehand when there is no row, so finding it inactive later proves that the
        // start-up stopped it and not merely that it never ran.
        if (!comLinha)
            timer->start();
        // The loading function is passed in and does load the settings, then reports carregou.
        // IniciaBackupCompleto must hand that answer back to its caller.
        QCOMPARE(IniciaBackupCompleto(timer.get(), FAmbiente->motor(),
                                      [carregou](TBackUp& p_Motor) {
                                          p_Motor.CarregaConfigBackup(RetornaMacAddress(),
                                                                      RetornaNomeComputador());
                                          return carregou;
                                      }),
                 carregou);
        // In the interrupted case the settings say enabled, as the next check shows, yet the timer
        // stays off: the answer of the loading function counts before Habilitado does.
        QCOMPARE(timer->isActive(), comLinha && carregou);
        QCOMPARE(FAmbiente->motor().Configuracao.Habilitado, comLinha);
        QCOMPARE(FAmbiente->motor().Configuracao.Slot(1).HORARIO,
                 comLinha ? QStringLiteral("08:30") : QString());
    }

    // Reads the same generator twice to show that reading does not advance it. Had each call taken
    // a new number, the second would give 25001.
    void valorAtualDoGenerator() {
        banco().executa(QStringLiteral("SET GENERATOR CODESCRITURA_GEN TO 25000"));
        QCOMPARE(TUC_BackupCTR::RetornaGenerator(QStringLiteral("CODESCRITURA_GEN")), 25000);
        QCOMPARE(TUC_BackupCTR::RetornaGenerator(QStringLiteral("CODESCRITURA_GEN")), 25000);
        // An unknown generator raises the database error instead of returning a number such as 0,
        // which could pass for a real value.
        QVERIFY_THROWS_EXCEPTION(fb::ErroBanco,
                                 TUC_BackupCTR::RetornaGenerator(QStringLiteral("NAO_EXISTE_GEN")));
        // This name closes the call early and comments out the rest of the statement. It must be
        // refused as a name and not run as SQL.
        QVERIFY_THROWS_EXCEPTION(fb::ErroBanco, TUC_BackupCTR::RetornaGenerator(
                                                    QStringLiteral("X, 1) FROM CODIGOS --")));
        // A step of 0 reads the generator without moving it, so this confirms that the calls
        // above, failed ones included, left it at 25000.
        QCOMPARE(valor("SELECT GEN_ID(CODESCRITURA_GEN, 0) FROM RDB$DATABASE").toInt(), 25000);
    }
};

// The application object created here gives the thread the event dispatcher that the QTimer of
// inicioLigaOTimer needs to start.
QTEST_MAIN(TstBackupCTR)
#include "tst_BackupCTR.moc"
