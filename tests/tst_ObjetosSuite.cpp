/*
 * Drives real Firebird databases through the application's connection, query and script classes,
 * and compares what comes back with literal expected values. The colunas test reads the system
 * catalogue of two databases that last the whole run, while the tests that change data build a
 * database of their own, so no row or generator value carries over between them. Writes go mostly
 * through roda and reads through linhas, and these open separate connections, so a value read back
 * has also been committed. The deployment settings have to be in place before the first BancoTeste
 * is built, which is why initTestCase sets them first.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "base/database/untTransacoesBancoDados.h"
#include "tests/support/untBancoTeste.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

// The objects of the suite's databases that the program relies on, checked against the
// stand-in schema with the statements the program sends.
namespace {
// Appended to scripts passed to roda to end a statement. It is computed during static
// initialisation, before the generated main starts.
const QString S = SeparadorScript();
// Has no NOT NULL part, and colunas matches the whole declaration, so used alone it demands a
// nullable column: "VARCHAR(30)" passes and "VARCHAR(30) NOT NULL" does not.
const QString kTexto = QStringLiteral("(VAR)?CHAR\\(\\d+\\)");

// Configuration has to come before Open. The character set is the one the accented values in these
// tests travel in, such as JOSÉ-PC. The caller owns the connection and closes it.
void abre(TSQLConnection& p_Conexao, const BancoTeste& p_Banco) {
    TFirebird::ConfiguraConexao(p_Conexao, p_Banco.textoConexao(), QStringLiteral("ISO8859_1"));
    p_Conexao.Open();
}

// Runs a script on a connection of its own and hands back the result text. Callers compare that
// text with "OK", so on failure the test log shows the returned text instead of a bare false.
QString roda(const BancoTeste& p_Banco, const QString& p_Script) {
    TSQLConnection conexao;
    abre(conexao, p_Banco);
    const QString resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_Script, conexao);
    conexao.Close();
    return resultado;
}

// Every row of a query, each as its columns' texts joined by "|" (NULL as "<NULL>").
QStringList linhas(const BancoTeste& p_Banco, const QString& p_SQL) {
    // Declared before the query that uses it, so that on any early exit the query is destroyed
    // first.
    TSQLConnection conexao;
    abre(conexao, p_Banco);
    TSQLQuery q(conexao, p_SQL);
    q.Open();
    QStringList resultado;
    // A query without rows skips the loop and gives an empty list, which tests use to prove that a
    // table is empty.
    for (; !q.Eof(); q.Next()) {
        QStringList campos;
        for (const QString& nome : q.FieldNames()) {
            const QVariant v = q.FieldByName(nome);
            // NULL is tested before the conversion because a null QVariant also turns into an
            // empty string, and the tests must tell the two apart. Trimming removes the blanks
            // that pad CHAR columns, so spaces at either end of a value never show in a
            // comparison.
            campos << (v.isNull() ? QStringLiteral("<NULL>") : v.toString().trimmed());
        }
        // Callers that split the row on the bar again depend on no value containing one.
        resultado << campos.join(u'|');
    }
    q.Close();
    conexao.Close();
    return resultado;
}

// The column as its declaration reads: "VARCHAR(30) NOT NULL", "TIME", "BLOB SUB_TYPE 0".
QString declaracao(const BancoTeste& p_Banco, const QString& p_Tabela, const QString& p_Coluna) {
    // RDB$FIELD_SOURCE leads from the column to the domain that holds its type. The NOT NULL flag
    // is taken from the column first, then from the domain, and counts as 0 when both are NULL.
    // The length is in characters, not bytes, so it equals the number written in the declaration.
    const QStringList r =
        linhas(p_Banco, QStringLiteral(
                            "SELECT F.RDB$FIELD_TYPE AS TIPO, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS "
                            "SUBTIPO, COALESCE(F.RDB$CHARACTER_LENGTH, 0) AS TAMANHO, "
                            "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS OBRIGATORIA "
                            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                            "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = %1 AND RF.RDB$FIELD_NAME = %2")
                            .arg(TextoSQL(p_Tabela), TextoSQL(p_Coluna)));
    // No row means the table or column does not exist. The marker matches none of the patterns in
    // colunas_data, so the test fails and prints it.
    if (r.isEmpty())
        return QStringLiteral("<ausente>");
    // The parts follow the SELECT order: type code, subtype, length, NOT NULL flag. A row such as
    // "37|0|30|1" therefore becomes "VARCHAR(30) NOT NULL".
    const QStringList c = r.first().split(u'|');
    const int tipo = c[0].toInt();
    QString d;
    // The cases are Firebird's own type codes from RDB$FIELD_TYPE. Only the character types use
    // the length, and only BLOB uses the subtype.
    switch (tipo) {
    case 7:
        d = QStringLiteral("SMALLINT");
        break;
    case 8:
        d = QStringLiteral("INTEGER");
        break;
    case 16:
        d = QStringLiteral("BIGINT");
        break;
    case 12:
        d = QStringLiteral("DATE");
        break;
    case 13:
        d = QStringLiteral("TIME");
        break;
    case 35:
        d = QStringLiteral("TIMESTAMP");
        break;
    case 14:
        d = QStringLiteral("CHAR(%1)").arg(c[2]);
        break;
    case 37:
        d = QStringLiteral("VARCHAR(%1)").arg(c[2]);
        break;
    case 261:
        d = QStringLiteral("BLOB SUB_TYPE %1").arg(c[1]);
        break;
    // A type not listed keeps its code in the text, for example "TIPO 10" for code 10, so a
    // failing row shows what was found.
    default:
        d = QStringLiteral("TIPO %1").arg(tipo);
        break;
    }
    return c[3] == QLatin1String("1") ? d + QStringLiteral(" NOT NULL") : d;
}

// Bytes 0x00 to 0xFF over and over, from an offset so every size ends differently.
QByteArray bytes(int p_Tamanho) {
    // Leaving the buffer uninitialised is fine because the loop below writes every position.
    QByteArray b(p_Tamanho, Qt::Uninitialized);
    // The step of 7 has no common factor with 256, so 256 consecutive positions hit each byte
    // value once. The sequence starts 3, 10, 17, reaches 255 at position 36 and wraps to 6 at
    // position 37.
    for (int i = 0; i < p_Tamanho; ++i)
        b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return b;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TstObjetosSuite : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoTeste> FPrincipal;
    // Both databases serve only colunas, which reads the catalogue and changes nothing, so one
    // instance of each is enough for all of its rows. A test that writes must create its own
    // BancoTeste instead.
    std::unique_ptr<BancoTeste> FUsuario;

private slots:
    // Qt Test calls this once before the first test. The order matters: the configuration call
    // comes before either database is constructed.
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        FPrincipal = std::make_unique<BancoTeste>();
        FUsuario = std::make_unique<BancoTeste>(BancoTeste::Esquema::Usuario);
    }

    // Runs once after the last test and destroys both databases there, not later with the test
    // object itself.
    void cleanupTestCase() {
        FPrincipal.reset();
        FUsuario.reset();
    }

    // Columns the program reads or writes; where the type is given exactly, exactly.
    void colunas_data() {
        QTest::addColumn<bool>("usuario");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("padrao");
        const QString inteiroChave = QStringLiteral("INTEGER NOT NULL");
        const QString textoNulo = kTexto;
        // The optional suffix accepts the column whether or not it is nullable, for places where
        // the test does not depend on it.
        const QString textoQualquer = kTexto + QStringLiteral("( NOT NULL)?");
        // Names the row "TABLE.COLUMN", which is how it appears in the log and how it can be
        // picked on the command line. The names are copied into QString, so callers may pass
        // pointers to short-lived buffers.
        auto coluna = [](bool usuario, const char* tabela, const char* nome, const QString& p) {
            QTest::addRow("%s.%s", tabela, nome)
                << usuario << QString::fromLatin1(tabela) << QString::fromLatin1(nome) << p;
        };
        coluna(false, "PARAMETRO_SISTEMA", "ID_PARAMETRO", inteiroChave);
        // Must accept NULL because parametrosDoSistema clears the value that way.
        coluna(false, "PARAMETRO_SISTEMA", "CAMPO_VAR", textoNulo);

        coluna(false, "UC_BACKUP", "ID_UCBACKUP", inteiroChave);
        coluna(false, "UC_BACKUP", "MACADRESS", QStringLiteral("VARCHAR\\(30\\) NOT NULL"));
        coluna(false, "UC_BACKUP", "COMPUTADOR", QStringLiteral("VARCHAR\\(30\\) NOT NULL"));
        coluna(false, "UC_BACKUP", "UNID_PASTA_LINUX", QStringLiteral("VARCHAR\\(30\\)"));
        // Covers the three numbered groups of the backup record: "1" produces HORARIO_1, ATIVO_1,
        // PASTA_BACKUP_1 and ULTIMO_BACKUP_1. The byte arrays are named variables so that
        // constData stays valid for the calls below.
        for (const char* n : {"1", "2", "3"}) {
            const QByteArray h = QByteArray("HORARIO_") + n, a = QByteArray("ATIVO_") + n,
                             p = QByteArray("PASTA_BACKUP_") + n,
                             u = QByteArray("ULTIMO_BACKUP_") + n;
            coluna(false, "UC_BACKUP", h.constData(), QStringLiteral("TIME NOT NULL"));
            coluna(false, "UC_BACKUP", a.constData(), QStringLiteral("CHAR\\(1\\) NOT NULL"));
            coluna(false, "UC_BACKUP", p.constData(), QStringLiteral("VARCHAR\\(50\\) NOT NULL"));
            // Nullable, unlike the other three columns of the group, since a record can be stored
            // with NULL here, as backupAtualizaOuInsere does.
            coluna(false, "UC_BACKUP", u.constData(), QStringLiteral("TIMESTAMP"));
        }
        coluna(false, "UC_BACKUP", "PASTA_BACKUP_AVULSO", QStringLiteral("VARCHAR\\(50\\)"));
        coluna(false, "UC_BACKUP", "ULTIMO_BACKUP_AVULSO", QStringLiteral("TIMESTAMP"));
        coluna(false, "UC_BACKUP", "TIPO_SERVIDOR", textoQualquer);
        coluna(false, "UC_BACKUP", "EMAILBACKUP", textoQualquer);

        for (const char* n : {"MAQUINA", "IDENTIFICADOR", "PARAMETRO", "CONTEUDO"})
            coluna(false, "CONFIGURACAO", n, textoQualquer);

        coluna(false, "VERSAOBD", "VERSAOBANCO", textoNulo);

        coluna(false, "UC_MODULOS", "UC_IDMODULO", inteiroChave);
        coluna(false, "UC_MODULOS", "NOMEMODULO", textoQualquer);
        coluna(false, "UC_MODULOS", "NOMEEXECUTAVEL", textoQualquer);
        coluna(false, "UC_MODULOS", "STATUS", textoQualquer);
        coluna(false, "UC_VERSAO", "ID_VERSAO", inteiroChave);
        coluna(false, "UC_VERSAO", "UC_IDMODULO", QStringLiteral("INTEGER( NOT NULL)?"));
        coluna(false, "UC_VERSAO", "VERSAO", textoNulo);
        // Subtype 0 is binary, so the server applies no character set conversion to the content.
        // The byte-for-byte comparison in arquivoDaVersao depends on this.
        coluna(false, "UC_VERSAO", "ARQUIVO", QStringLiteral("BLOB SUB_TYPE 0"));

        coluna(false, "UC_RESTRICAO_IP", "IDUC_RESTRICAO_IP", inteiroChave);
        coluna(false, "UC_RESTRICAO_IP", "IP", textoQualquer);
        coluna(false, "UC_RESTRICAO_IP", "SITUACAO", textoQualquer);

        coluna(false, "UC_USERSLOGGED", "UCCOMPUTADOR", textoNulo);
        // The exact pattern also requires the column to be nullable, and excluiConexoesVencidas
        // inserts sessions without giving it a value.
        coluna(false, "UC_USERSLOGGED", "UCIDUSER", QStringLiteral("INTEGER"));
        coluna(false, "UC_USERSLOGGED", "UCDATA", QStringLiteral("TIMESTAMP"));
        coluna(false, "UC_USERSLOGGED", "UCDATAMARCACAO", QStringLiteral("TIMESTAMP"));
        coluna(false, "UC_USERSLOGGED", "UCMODULOID", textoNulo);
        coluna(false, "UC_USERSLOGGED", "UCSERVIDOR_APLICACAO", textoNulo);
        coluna(false, "UC_USUARIOS", "UCIDUSER", inteiroChave);
        coluna(false, "UC_USUARIOS", "UCLOGIN", textoQualquer);
        coluna(false, "UC_USUARIOS", "UCUSERNAME", textoQualquer);

        // The true flag sends these rows to the user database instead of the main one.
        coluna(true, "MODULO", "NOMEMODULO", textoQualquer);
        coluna(true, "MODULO", "NOMEEXECUTAVEL", textoQualquer);
    }

    void colunas() {
        QFETCH(bool, usuario);
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QFETCH(QString, padrao);
        const QString d = declaracao(usuario ? *FUsuario : *FPrincipal, tabela, coluna);
        // Anchoring makes the pattern cover the whole declaration. Without it "VARCHAR\(30\)"
        // would also be found inside "VARCHAR(30) NOT NULL", and the nullable checks would prove
        // nothing. The declaration found is printed on failure.
        QVERIFY2(
            QRegularExpression(QRegularExpression::anchoredPattern(padrao)).match(d).hasMatch(),
            qPrintable(d));
    }

    // Rows 6 and 12 are written by the settings save (and 12 cleared with NULL); 8 is read.
    void parametrosDoSistema_data() {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("valor");
        QTest::newRow("6 terminal de atualizações") << 6 << "00-1A-2B-3C-4D-5E : COMPUTADOR-12";
        QTest::newRow("8 pasta na rede") << 8 << "\\\\SERVIDOR\\MIRAX\\";
        QTest::newRow("12 terminal incremental") << 12 << "00-1A-2B-3C-4D-5E : COMPUTADOR-12";
    }

    void parametrosDoSistema() {
        QFETCH(int, linha);
        QFETCH(QString, valor);
        BancoTeste banco;
        const QString consulta =
            QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = %1")
                .arg(linha);
        // The row has to exist already. An UPDATE that matches no row is not an SQL error, so the
        // "OK" below would not reveal a missing one.
        QCOMPARE(linhas(banco, consulta).size(), 1);
        QCOMPARE(roda(banco, QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = ") +
                                 TextoSQL(valor) +
                                 QStringLiteral(" WHERE ID_PARAMETRO = %1").arg(linha)),
                 QStringLiteral("OK"));
        QCOMPARE(linhas(banco, consulta), QStringList{valor});
        // NULL is written here as a keyword, not through TextoSQL, and linhas reports it as
        // "<NULL>", so an empty string left in the column would fail the check.
        QCOMPARE(roda(banco, QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = NULL  "
                                            "WHERE ID_PARAMETRO = %1")
                                 .arg(linha)),
                 QStringLiteral("OK"));
        QCOMPARE(linhas(banco, consulta), QStringList{QStringLiteral("<NULL>")});
    }

    // The backup record's write: inserted under a new key, then updated in place.
    void backupAtualizaOuInsere() {
        BancoTeste banco;
        // The generator call and both writes share this object's connection, which must be
        // configured and open before the key is requested.
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        dm.SQLCon_Local_Server.Open();
        // Advancing by 1 in a fresh database must give 1, which means the schema leaves the
        // generator at 0.
        const qint64 chave = dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 1);
        QCOMPARE(chave, qint64(1));
        const QString ultimo =
            TextoSQL(FormataDataHoraBanco(QDateTime(QDate(2024, 1, 31), QTime(8, 30, 15))));
        // Builds the statement from 18 values that must stay in the order of the column list
        // below. The key is the same on both calls, so MATCHING finds the first row on the second
        // call. ultimo1 goes in as raw SQL, so the caller passes either the word NULL or an
        // already quoted timestamp. The apostrophe in D'Ávila checks that TextoSQL escapes quotes.
        auto grava = [&](const QString& mac, const QString& ultimo1, const QString& email) {
            const QStringList valores{QString::number(chave),
                                      TextoSQL(mac),
                                      TextoSQL(QStringLiteral("JOSÉ-PC")),
                                      TextoSQL(QStringLiteral("D:")),
                                      TextoSQL(QStringLiteral("08:30:00")),
                                      TextoSQL(QStringLiteral("S")),
                                      TextoSQL(QStringLiteral("/backup/um")),
                                      ultimo1,
                                      TextoSQL(QStringLiteral("00:00:00")),
                                      TextoSQL(QStringLiteral("N")),
                                      TextoSQL(QString()),
                                      QStringLiteral("NULL"),
                                      TextoSQL(QStringLiteral("18:00:00")),
                                      TextoSQL(QStringLiteral("S")),
                                      TextoSQL(QStringLiteral("D'Ávila")),
                                      QStringLiteral("NULL"),
                                      TextoSQL(QStringLiteral("W")),
                                      TextoSQL(email.trimmed())};
            return QStringLiteral(
                       "UPDATE OR INSERT INTO UC_BACKUP (ID_UCBACKUP, MACADRESS, COMPUTADOR, "
                       "UNID_PASTA_LINUX, HORARIO_1, ATIVO_1, PASTA_BACKUP_1, ULTIMO_BACKUP_1, "
                       "HORARIO_2, ATIVO_2, PASTA_BACKUP_2, ULTIMO_BACKUP_2, HORARIO_3, ATIVO_3, "
                       "PASTA_BACKUP_3, ULTIMO_BACKUP_3, TIPO_SERVIDOR, EMAILBACKUP) VALUES (") +
                   valores.join(QStringLiteral(", ")) + QStringLiteral(") MATCHING (ID_UCBACKUP)");
        };
        // The select order differs from the insert order: UNID_PASTA_LINUX comes after the three
        // groups, so "D:" is third from last in the expected list. The accented name in the WHERE
        // clause finds the row only if it is encoded the same way as when it was written.
        const QString consulta = QStringLiteral(
            "SELECT ID_UCBACKUP, MACADRESS, COMPUTADOR, HORARIO_1, ATIVO_1, PASTA_BACKUP_1, "
            "ULTIMO_BACKUP_1, HORARIO_2, ATIVO_2, PASTA_BACKUP_2, ULTIMO_BACKUP_2, HORARIO_3, "
            "ATIVO_3, PASTA_BACKUP_3, ULTIMO_BACKUP_3, UNID_PASTA_LINUX, TIPO_SERVIDOR, "
            "EMAILBACKUP FROM UC_BACKUP WHERE COMPUTADOR = 'JOSÉ-PC'");

        QCOMPARE(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                     grava(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("NULL"),
                           QStringLiteral(" a@b.com.br ")),
                     dm.SQLCon_Local_Server),
                 QStringLiteral("OK"));
        // The second write changes the address, replaces the NULL timestamp and empties the
        // e-mail, so the final row shows that existing values were overwritten.
        QCOMPARE(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                     grava(QStringLiteral("66-77-88-99-AA-BB"), ultimo, QString()),
                     dm.SQLCon_Local_Server),
                 QStringLiteral("OK"));
        dm.SQLCon_Local_Server.Close();

        const QStringList r = linhas(banco, consulta);
        // A single row proves that the second statement updated the record instead of adding
        // another.
        QCOMPARE(r.size(), 1);
        // Times and timestamps appear in the ISO form with milliseconds that QVariant produces.
        // Empty strings and "<NULL>" are kept apart: the unused second folder is an empty text,
        // while its last backup is NULL.
        QCOMPARE(
            r.first().split(u'|'),
            QStringList({"1", "66-77-88-99-AA-BB", QStringLiteral("JOSÉ-PC"), "08:30:00.000", "S",
                         "/backup/um", "2024-01-31T08:30:15.000", "00:00:00.000", "N", "", "<NULL>",
                         "18:00:00.000", "S", QStringLiteral("D'Ávila"), "<NULL>", "D:", "W", ""}));
    }

    void separadasEmConfiguracao() {
        BancoTeste banco;
        QCOMPARE(roda(banco, QStringLiteral("INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, "
                                            "PARAMETRO, CONTEUDO) VALUES ('#CONFIG_SISTEMA#', "
                                            "'PASTA_TABELIONATO', 'SEPARADAS', 'S')")),
                 QStringLiteral("OK"));
        // The setting is addressed by its three text columns together. Comparing with a one-item
        // list also fails if the schema already holds a row with the same three values.
        QCOMPARE(linhas(banco, QStringLiteral("SELECT CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = "
                                              "'#CONFIG_SISTEMA#' AND IDENTIFICADOR = "
                                              "'PASTA_TABELIONATO' AND PARAMETRO = 'SEPARADAS'")),
                 QStringList{QStringLiteral("S")});
    }

    void versaoDoBanco() {
        BancoTeste banco;
        const QString consulta = QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD");
        const QStringList antes = linhas(banco, consulta);
        // The UPDATE below has no WHERE clause, so the table must hold exactly one row for the
        // final comparison to work.
        QCOMPARE(antes.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                     .match(antes.first())
                     .hasMatch(),
                 qPrintable(antes.first()));
        // The separator stands before the statement as well as after it, so the script begins with
        // an empty piece that must not keep the result from being "OK".
        QCOMPARE(roda(banco, S + QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.0.1'") + S),
                 QStringLiteral("OK"));
        QCOMPARE(linhas(banco, consulta), QStringList{QStringLiteral("1.0.1")});
    }

    // The module archive: written as a binary parameter, read back byte for byte.
    void arquivoDaVersao_data() {
        QTest::addColumn<QByteArray>("arquivo");
        // Built from an empty literal, so the array is empty but not null, a difference QByteArray
        // keeps.
        QTest::newRow("vazio") << QByteArray("");
        QTest::newRow("um byte zero") << QByteArray(1, '\0');
        QTest::newRow("um byte FF") << QByteArray(1, '\xff');
        QTest::newRow("todos os bytes") << bytes(256);
        QTest::newRow("um segmento") << bytes(32768);
        // Comes to 196615 bytes, more than a 16-bit length can hold. The extra 7 bytes leave a
        // partly filled last piece if the data is moved in 64 KiB blocks.
        QTest::newRow("acima de 64 KiB") << bytes(3 * 65536 + 7);
        // The explicit length of 12 is needed because the header contains zero bytes: without it
        // the constructor would stop after the first four. With the filler the content is 70012
        // bytes long.
        QTest::newRow("zip com texto e zeros")
            << QByteArray("PK\x03\x04\0\0\r\n\x1a\n\xff\xfe", 12) + bytes(70000);
    }

    void arquivoDaVersao() {
        QFETCH(QByteArray, arquivo);
        BancoTeste banco;
        // Leaves ARQUIVO unset so that the UPDATE has to supply it. The module with key 1 is not
        // inserted here: the join below finds it only if the schema already has it as
        // MIRAX_DIDUVU.
        banco.executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) "
                                     "VALUES (7, 1, '1.0.0.0')"));
        TSQLConnection conexao;
        abre(conexao, banco);
        // The content is bound as a parameter because zero bytes and arbitrary binary values
        // cannot be placed in the SQL text.
        TSQLQuery grava(conexao, QStringLiteral("UPDATE UC_VERSAO SET VERSAO = :VERSAO, "
                                                "ARQUIVO = :ARQUIVO WHERE ID_VERSAO = 7"));
        grava.ParamByName(QStringLiteral("VERSAO"), QStringLiteral("1.0.0.2"));
        grava.ParamByName(QStringLiteral("ARQUIVO"), arquivo);
        grava.ExecSQL();

        // OCTET_LENGTH is worked out by the server, so a wrong size there points to the write,
        // while a right size with different bytes points to the read.
        TSQLQuery le(conexao, QStringLiteral("SELECT ARQUIVO, OCTET_LENGTH(ARQUIVO) AS TAMANHO, "
                                             "V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M  ON "
                                             "(V.UC_IDMODULO = M.UC_IDMODULO) WHERE "
                                             "M.NOMEEXECUTAVEL = 'MIRAX_DIDUVU'"));
        le.Open();
        QVERIFY(!le.Eof());
        const QVariant lido = le.FieldByName(QStringLiteral("ARQUIVO"));
        // The type is checked first because toByteArray would also convert a string, hiding a
        // column that was delivered as text.
        QCOMPARE(lido.typeId(), int(QMetaType::QByteArray));
        QCOMPARE(le.FieldByName(QStringLiteral("TAMANHO")).toLongLong(), qint64(arquivo.size()));
        QCOMPARE(lido.toByteArray(), arquivo);
        QCOMPARE(le.FieldByName(QStringLiteral("VERSAO")).toString(), QStringLiteral("1.0.0.2"));
        le.Close();
        conexao.Close();
    }

    // The registered modules' discovery query: the program's own row and the others.
    void modulosRegistrados() {
        BancoTeste banco;
        banco.executa(QStringLiteral("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, "
                                     "NOMEEXECUTAVEL, STATUS) VALUES (2, 'CAIXA', 'CAIXA.EXE', "
                                     "'A')"));
        // Refers to module 1, which this test does not insert: the schema has to provide it with
        // the name DIDUVU and status A.
        banco.executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) "
                                     "VALUES (1, 1, '1.0.0.0')"));
        // The empty version checks that a module without a version number is still listed. It
        // shows as nothing between two bars in the expected "CAIXA||2".
        banco.executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) "
                                     "VALUES (2, 2, '')"));
        // The placeholder takes the comparison operator, so one text serves both searches: "=" for
        // the program's own row and "<>" for the remaining modules.
        const QString consulta = QStringLiteral(
            "SELECT M.NOMEEXECUTAVEL, M.NOMEMODULO, V.VERSAO, V.ID_VERSAO FROM UC_MODULOS M "
            "JOIN UC_VERSAO V ON (M.UC_IDMODULO = V.UC_IDMODULO) WHERE (M.NOMEMODULO %1 "
            "'DIDUVU') AND (M.STATUS = 'A')");
        QCOMPARE(linhas(banco, consulta.arg(QStringLiteral("="))),
                 QStringList{QStringLiteral("MIRAX_DIDUVU|DIDUVU|1.0.0.0|1")});
        QCOMPARE(linhas(banco, consulta.arg(QStringLiteral("<>"))),
                 QStringList{QStringLiteral("CAIXA.EXE|CAIXA||2")});
    }

    void modulosDoBancoUsuario() {
        // A local database is used, not FUsuario, because this test inserts. The final query has
        // no filter, so MODULO must start out empty.
        BancoTeste usuario(BancoTeste::Esquema::Usuario);
        QCOMPARE(roda(usuario, QStringLiteral("INSERT INTO MODULO (IDMODULO, NOMEMODULO, "
                                              "NOMEEXECUTAVEL) VALUES (1, 'ESCRITURA', "
                                              "'ESCRITURA.EXE')") +
                                   S),
                 QStringLiteral("OK"));
        QCOMPARE(linhas(usuario, QStringLiteral("SELECT NOMEMODULO, NOMEEXECUTAVEL FROM MODULO")),
                 QStringList{QStringLiteral("ESCRITURA|ESCRITURA.EXE")});
    }

    // Blocking twice leaves one row; releasing leaves none.
    void restricaoDeAcesso() {
        BancoTeste banco;
        const QString apaga = QStringLiteral("DELETE FROM UC_RESTRICAO_IP;") + S;
        // Blocking deletes before it inserts, in the same script, which is what keeps a repeated
        // block from adding a second row.
        const QString bloqueia = apaga + QStringLiteral("\r\n") +
                                 QStringLiteral("INSERT INTO UC_RESTRICAO_IP (IDUC_RESTRICAO_IP, "
                                                "IP, SITUACAO)  VALUES (GEN_ID("
                                                "IDUC_RESTRICAO_IP_GEN, 1), '123.456.789.000', "
                                                "'L');") +
                                 S;
        const QString consulta =
            QStringLiteral("SELECT IDUC_RESTRICAO_IP, IP, SITUACAO FROM UC_RESTRICAO_IP");
        QCOMPARE(roda(banco, bloqueia), QStringLiteral("OK"));
        QCOMPARE(roda(banco, bloqueia), QStringLiteral("OK"));
        // The key is 2, not 1: each run of the script advances the generator, and deleting the
        // first row does not set it back.
        QCOMPARE(linhas(banco, consulta), QStringList{QStringLiteral("2|123.456.789.000|L")});
        QCOMPARE(roda(banco, apaga), QStringLiteral("OK"));
        QCOMPARE(linhas(banco, consulta), QStringList{});
    }

    void geradores_data() {
        QTest::addColumn<QString>("nome");
        // False limits the check to the generator existing and standing at 0; true also advances
        // it through RetornaValorGenerator.
        QTest::addColumn<bool>("avanca");
        QTest::newRow("ID_UCBACKUP_GEN") << "ID_UCBACKUP_GEN" << true;
        QTest::newRow("IDUC_RESTRICAO_IP_GEN") << "IDUC_RESTRICAO_IP_GEN" << true;
        QTest::newRow("CODESCRITURA_GEN") << "CODESCRITURA_GEN" << false;
        QTest::newRow("CODPROCURACAO_GEN") << "CODPROCURACAO_GEN" << false;
    }

    void geradores() {
        QFETCH(QString, nome);
        QFETCH(bool, avanca);
        BancoTeste banco;
        // A step of 0 reads the current value without changing it. The name is inserted as an
        // identifier without quotes, and a missing generator makes the query itself fail.
        const QString atual = QStringLiteral("SELECT GEN_ID(%1, 0) AS NOVO FROM RDB$DATABASE");
        QCOMPARE(linhas(banco, atual.arg(nome)), QStringList{QStringLiteral("0")});
        if (!avanca)
            return;
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        dm.SQLCon_Local_Server.Open();
        QCOMPARE(dm.RetornaValorGenerator(nome, 1), qint64(1));
        QCOMPARE(dm.RetornaValorGenerator(nome, 1), qint64(2));
        dm.SQLCon_Local_Server.Close();
        // Read on a new connection after two advances, so the value must have been kept in the
        // database, not just counted on the client.
        QCOMPARE(linhas(banco, atual.arg(nome)), QStringList{QStringLiteral("2")});
    }

    // Rebuilding an index recomputes its selectivity: made on an empty table it reads 0 until
    // the procedure runs over the rows added since.
    void indexar() {
        BancoTeste banco;
        // Created before the rows exist, so the stored selectivity starts at 0 and the inserts
        // alone do not refresh it.
        banco.executa(QStringLiteral("CREATE INDEX IX_CONFIGURACAO_MAQUINA ON CONFIGURACAO "
                                     "(MAQUINA)"));
        // Inserts 500 rows whose MAQUINA is the counter as text, "0" to "499". The values are all
        // different, so the recomputed selectivity should be 1/500, or 0.002, provided the table
        // held nothing before.
        banco.executa(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 500) DO BEGIN "
            "INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO) VALUES (:I, 'I', "
            "'P'); I = I + 1; END END"));
        const QString indice = QStringLiteral(
            "SELECT %1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CONFIGURACAO_MAQUINA'");
        const QString seletividade = indice.arg(QStringLiteral("RDB$STATISTICS"));
        const QString inativo = indice.arg(QStringLiteral("COALESCE(RDB$INDEX_INACTIVE, 0)"));
        QCOMPARE(banco.valor(seletividade).toDouble(), 0.0);
        // The suite stays in use meanwhile: another attachment reads the table.
        TSQLConnection outro;
        abre(outro, banco);
        TSQLQuery leitura(outro, QStringLiteral("SELECT MAQUINA FROM CONFIGURACAO"));
        // Has to stay open until the procedure has finished, otherwise the call would no longer
        // run beside an attachment that is using the table.
        leitura.Open();

        QCOMPARE(roda(banco, QStringLiteral("EXECUTE PROCEDURE SP_INDEXAR;") + S),
                 QStringLiteral("OK"));

        leitura.Close();
        outro.Close();
        // Compared as float, with a relative tolerance, because 1/500 has no exact binary form and
        // the stored statistic may be rounded.
        QVERIFY(qFuzzyCompare(banco.valor(seletividade).toFloat(), 1.0f / 500));
        // Confirms that the index is active after the rebuild. COALESCE is there because Firebird
        // may store NULL for an index that was never deactivated.
        QCOMPARE(banco.valor(inativo).toInt(), 0);
        QCOMPARE(banco
                     .valor(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACAO WHERE "
                                           "MAQUINA = '42'"))
                     .toInt(),
                 1);
    }

    // Sessions silent for longer than the limit go; the last refresh counts, else the login.
    void excluiConexoesVencidas_data() {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QStringList>("restantes");
        // R10 and RM5 logged in 100 minutes ago but stay because their last refresh is recent. V30
        // and VL40 are past the 25-minute limit. The names are listed in sorted order to agree
        // with the ORDER BY in the test.
        QTest::newRow("25 minutos") << 25 << QStringList{"AGORA", "R10", "RL5", "RM5"};
        QTest::newRow("60 minutos")
            << 60 << QStringList{"AGORA", "R10", "RL5", "RM5", "V30", "VL40"};
        QTest::newRow("1 minuto") << 1 << QStringList{"AGORA"};
    }

    void excluiConexoesVencidas() {
        QFETCH(int, minutos);
        QFETCH(QStringList, restantes);
        BancoTeste banco;
        // The two times are inserted as raw SQL expressions, so NULL and date functions can be
        // passed, while the id is quoted by the statement. The parameters take the refresh before
        // the login, but the columns go the other way round, hence the swapped order in arg.
        auto sessao = [&](const char* id, const char* marcacao, const char* login) {
            banco.executa(
                QStringLiteral("INSERT INTO UC_USERSLOGGED (UCIDLOGON, UCCOMPUTADOR, "
                               "UCDATA, UCDATAMARCACAO) VALUES ('%1', 'PC', %2, %3)")
                    .arg(QLatin1String(id), QLatin1String(login), QLatin1String(marcacao)));
        };
        const char* menos = "DATEADD(-%1 MINUTE TO CURRENT_TIMESTAMP)";
        // Turns 10 into "DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP)", so ages are measured by the
        // server's clock, not the client's. The returned array is a temporary that lives until the
        // sessao call ends, which keeps constData valid there.
        auto ha = [&](int m) { return QString::fromLatin1(menos).arg(m).toLatin1(); };
        sessao("AGORA", "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP");
        sessao("R10", ha(10).constData(), ha(100).constData());
        sessao("RM5", ha(5).constData(), ha(100).constData());
        // Has no refresh time, so its age must be taken from the login. VL40 tests the same
        // fallback with a login old enough to expire at 25 minutes.
        sessao("RL5", "NULL", ha(5).constData());
        sessao("V30", ha(30).constData(), ha(30).constData());
        sessao("VL40", "NULL", ha(40).constData());

        QCOMPARE(
            roda(banco,
                 QStringLiteral("EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(%1)").arg(minutos)),
            QStringLiteral("OK"));
        QCOMPARE(linhas(banco, QStringLiteral("SELECT UCIDLOGON FROM UC_USERSLOGGED ORDER BY "
                                              "UCIDLOGON")),
                 restantes);
    }

    void computadoresEmUso() {
        BancoTeste banco;
        QCOMPARE(linhas(banco, QStringLiteral("SELECT COUNT(*) FROM SP_COMPUTADORES_EM_USO")),
                 QStringList{QStringLiteral("0")});
        banco.executa(QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCUSERNAME) "
                                     "VALUES (1, 'ANA', 'Ana Souza')"));
        int n = 0;
        // The names carry their own SQL quotes so that the bare word NULL can go through the same
        // placeholder. The sessions become S1 to S4: two on PC-A, one on PC-B and one without a
        // computer.
        for (const char* pc : {"'PC-A'", "'PC-A'", "'PC-B'", "NULL"})
            banco.executa(QStringLiteral("INSERT INTO UC_USERSLOGGED (UCIDLOGON, UCIDUSER, "
                                         "UCCOMPUTADOR, UCDATA, UCDATAMARCACAO, UCMODULOID, "
                                         "UCSERVIDOR_APLICACAO) VALUES ('S%1', 1, %2, "
                                         "'2024-01-31 08:00:00', '2024-01-31 08:20:00', "
                                         "'CAIXA', 'SRV')")
                              .arg(++n)
                              .arg(QLatin1String(pc)));

        // Four sessions give 2: the repeated PC-A counts once and the session with a NULL computer
        // is left out.
        QCOMPARE(linhas(banco, QStringLiteral("SELECT COUNT(*) FROM SP_COMPUTADORES_EM_USO")),
                 QStringList{QStringLiteral("2")});
        QStringList computadores =
            linhas(banco, QStringLiteral("SELECT COMPUTADOR FROM SP_COMPUTADORES_EM_USO"));
        // The query asks for no order, so the names are sorted here before they are compared.
        computadores.sort();
        QCOMPARE(computadores, QStringList({"PC-A", "PC-B"}));
        // PC-B has a single session, so the join to the user table must return exactly one row.
        // The two timestamps appear in the same ISO form as in the backup test.
        QCOMPARE(
            linhas(banco, QStringLiteral("SELECT U.UCLOGIN AS USUARIO, L.UCDATA AS LOGIN, "
                                         "L.UCDATAMARCACAO AS DATA_ATUALIZADA, L.UCMODULOID AS "
                                         "MODULO, L.UCSERVIDOR_APLICACAO, U.UCUSERNAME FROM "
                                         "UC_USERSLOGGED L JOIN UC_USUARIOS U ON (L.UCIDUSER = "
                                         "U.UCIDUSER) WHERE L.UCCOMPUTADOR = 'PC-B'")),
            QStringList{QStringLiteral("ANA|2024-01-31T08:00:00.000|2024-01-31T08:20:00.000|"
                                       "CAIXA|SRV|Ana Souza")});
    }
};

// Generates a main with a QCoreApplication and no graphical interface. The moc include after it is
// needed because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TstObjetosSuite)
#include "tst_ObjetosSuite.moc"
