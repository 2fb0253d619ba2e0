/*
 * Runs the audit trail against a Firebird database and reads back what it leaves there.
 * initTestCase makes the database with its business tables and activates the trail once; later
 * slots share that database, its connection and the results kept from the activation. The slots
 * depend on their declared order: desativacao drops the triggers and the procedure that earlier
 * slots rely on, and the two slots after it use databases of their own. Logged rows are compared
 * as text, with the columns joined by a bar, and registrosDe is the usual way to get the rows of a
 * single operation.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untFirebird.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"
#include "tests/support/untBancoTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

// The audit trail against a real server: the fixed objects, the generated triggers and what
// they write, and the suite's own writes with the trail on.
namespace {
// Stands for SQL NULL in the joined rows, so that NULL and an empty string remain different when
// compared. registros also uses it to recognize unused key columns.
const QString kNulo = QStringLiteral("<NULL>");

// Label and bar as the page would draw them, recorded call by call.
class PainelGravado : public TPainelTrilha {
public:
    // Repeated calls with the same text are kept once, so the list shows the sequence of phases
    // and not the number of updates. A, A, B, A is kept as A, B, A.
    void Texto(const QString& p_Texto) override {
        if (textos.isEmpty() || textos.last() != p_Texto)
            textos << p_Texto;
    }
    void Maximo(int p_Maximo) override { maximo = p_Maximo; }
    // Once a position passes the maximum, excedeu stays true, even if the bar goes back
    // afterwards. With a maximum of 5, the positions 6 and then 0 still leave it set, so a test
    // can ask once at the end.
    void Posicao(int p_Posicao) override {
        posicao = p_Posicao;
        excedeu = excedeu || posicao > maximo;
    }
    void Visivel(bool p_Visivel) override { visivel = p_Visivel; }

    QStringList textos;
    // Starts at zero, so a position above zero that arrives before any call to Maximo is also
    // marked as exceeding.
    int maximo = 0;
    int posicao = 0;
    bool excedeu = false;
    // Holds only the last call; a check after the run therefore tells whether the bar was left
    // hidden, not whether it was ever shown.
    bool visivel = false;
};

// Turns a database value into comparable text. NULL is tested first, because a null QVariant would
// otherwise convert to an empty string and be lost among the real empty ones.
QString textoDe(const QVariant& p_Valor) {
    if (p_Valor.isNull())
        return kNulo;
    // Latin-1 maps each byte to exactly one character, so binary content of any kind arrives
    // without loss and can be compared byte by byte.
    if (p_Valor.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(p_Valor.toByteArray());
    // Trimming takes away the blanks that pad fixed-length columns, such as the names in the
    // system tables. Blanks at the ends of ordinary values are lost too, so no expected text may
    // depend on them.
    return p_Valor.toString().trimmed();
}

// The connection's character set is fixed to ISO8859_1 before it is opened. Expected texts with
// characters beyond ASCII are written for that set.
void abre(TSQLConnection& p_Conexao, const BancoTeste& p_Banco) {
    TFirebird::ConfiguraConexao(p_Conexao, p_Banco.textoConexao(), QStringLiteral("ISO8859_1"));
    p_Conexao.Open();
}

// Every row of a query, its columns' texts joined by "|".
QStringList linhas(const BancoTeste& p_Banco, const QString& p_SQL) {
    // Each call uses a connection of its own, so it sees only what others have committed. The
    // query is declared after the connection and is therefore destroyed before it.
    TSQLConnection conexao;
    abre(conexao, p_Banco);
    TSQLQuery q(conexao, p_SQL);
    QStringList resultado;
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList campos;
        for (const QString& nome : q.FieldNames())
            campos << textoDe(q.FieldByName(nome));
        // Callers split the line at the bar again to reach single columns. A value that contained
        // a bar would shift every column after it, so test data read that way must not hold one.
        resultado << campos.join(u'|');
    }
    q.Close();
    return resultado;
}

// Statements run in one attachment whose session names the application user, as the suite's
// programs do; an empty user sets nothing.
void executaComo(const BancoTeste& p_Banco, const QString& p_Usuario, const QStringList& p_SQL) {
    // The context variable belongs to the attachment, so the statements must run in the very
    // attachment that set it; a second one would not see the user's name.
    auto anexo = p_Banco.anexa();
    fb::Transacao t(*anexo);
    // RDB$SET_CONTEXT is a function that returns a number, so the block assigns its result to a
    // variable that nobody reads. The placeholder has no quotes around it because TextoSQL
    // supplies the literal complete.
    if (!p_Usuario.isEmpty())
        anexo->executaDireto(t, QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN X = "
                                               "RDB$SET_CONTEXT('USER_SESSION', 'USUARIO', %1); "
                                               "END")
                                    .arg(TextoSQL(p_Usuario)));
    for (const QString& sql : p_SQL)
        anexo->executaDireto(t, sql);
    // All statements share one transaction, and this commit makes their log rows visible to the
    // separate connection that linhas opens. If a statement throws, the commit is not reached.
    t.commit();
}

// The trail's triggers: name -> table.
std::map<QString, QString> triggersDaTrilha(const BancoTeste& p_Banco) {
    // The pattern finds only names that begin with IBLM$TR. The log table's own trigger begins
    // with TRI_ and is left out, so it counts neither as part of the generated set nor as a
    // leftover.
    std::map<QString, QString> r;
    for (const QString& l :
         linhas(p_Banco, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME FROM "
                                        "RDB$TRIGGERS WHERE RDB$TRIGGER_NAME LIKE "
                                        "'IBLM$TR%'")))
        r[l.section(u'|', 0, 0)] = l.section(u'|', 1, 1);
    return r;
}

// What the view holds, one line per column row: operation, user, table, keys, then the
// column's name, old and new values and old and new BLOB texts.
QStringList registros(const BancoTeste& p_Banco) {
    // The order makes lists comparable: first by operation, then by column name. A deletion from
    // CLIENTE thus gives ID, NASC, NOME and OBS, whatever order the trigger wrote them in.
    QStringList r;
    for (const QString& l : linhas(
             p_Banco, QStringLiteral(
                          "SELECT OPERATIONLOG_OPERATION, OPERATIONLOG_USERNAME, "
                          "OPERATIONLOG_TABLENAME, OPERATIONLOG_PKEY1, OPERATIONLOG_PKEY1_VALUE, "
                          "OPERATIONLOG_PKEY2, OPERATIONLOG_PKEY2_VALUE, OPERATIONLOG_PKEY3, "
                          "OPERATIONLOG_PKEY3_VALUE, OPERATIONLOG_PKEY4, OPERATIONLOG_PKEY4_VALUE, "
                          "OPERATIONLOG_PKEY5, OPERATIONLOG_PKEY5_VALUE, COLUMNLOG_COLUMNNAME, "
                          "COLUMNLOG_OLDVALUE, COLUMNLOG_NEWVALUE, COLUMNLOG_OLDBLOBVALUE, "
                          "COLUMNLOG_NEWBLOBVALUE FROM IBLM$LOGDATAVIEW ORDER BY "
                          "OPERATIONLOG_ID, COLUMNLOG_COLUMNNAME"))) {
        const QStringList c = l.split(u'|');
        QStringList chaves;
        // The five key pairs start at index 3: name n is at 3 + 2n and its value at 4 + 2n, so
        // they fill 3 to 12 and the column part starts at 13. Unused pairs are skipped; a table
        // without a key leaves the field empty.
        for (int n = 0; n < 5; ++n)
            if (c[3 + 2 * n] != kNulo)
                chaves << c[3 + 2 * n] + u'=' + c[4 + 2 * n];
        // Leaves nine fields: operation, user, table, keys and five for the column. An insertion
        // becomes, for example, INSERT|MARIA|CLIENTE|ID=1|ID|<NULL>|1|<NULL>|<NULL>. The fixed
        // count lets tests pick a field by number.
        r << (c.mid(0, 3) << chaves.join(u',') << c.mid(13)).join(u'|');
    }
    return r;
}

// Each table brings one case that the generator must handle. COLUNA_ASPAS and TabelaMista need
// quoted names and SEMAFORO is exempt, so none of the three appears among the tables expected to
// get triggers; a table added here needs a matching decision there.
const QStringList kTabelasNegocio{
    // in the insert list: a one-column key, text and binary BLOBs, a date
    QStringLiteral("CREATE TABLE CLIENTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
                   "OBS BLOB SUB_TYPE 1, FOTO BLOB SUB_TYPE 0, NASC DATE)"),
    // in the list of tables without trail
    QStringLiteral("CREATE TABLE SEMAFORO (ID INTEGER NOT NULL PRIMARY KEY)"),
    QStringLiteral("CREATE TABLE SEM_CHAVE (A VARCHAR(10), B INTEGER)"),
    QStringLiteral("CREATE TABLE CHAVE_SEIS (K1 INTEGER NOT NULL, K2 INTEGER NOT NULL, K3 "
                   "INTEGER NOT NULL, K4 INTEGER NOT NULL, K5 INTEGER NOT NULL, K6 INTEGER NOT "
                   "NULL, V VARCHAR(10), PRIMARY KEY (K1, K2, K3, K4, K5, K6))"),
    // two names longer than the trigger names allow, equal in their first 22 characters
    QStringLiteral("CREATE TABLE TABELA_COM_NOME_MUITO_LONGO_X (ID INTEGER NOT NULL PRIMARY KEY, "
                   "V VARCHAR(10))"),
    QStringLiteral("CREATE TABLE TABELA_COM_NOME_MUITO_LONGO_Y (ID INTEGER NOT NULL PRIMARY KEY, "
                   "V VARCHAR(10))"),
    QStringLiteral("CREATE TABLE COLUNA_ASPAS (ID INTEGER NOT NULL PRIMARY KEY, \"NomeMisto\" "
                   "VARCHAR(10))"),
    QStringLiteral("CREATE TABLE \"TabelaMista\" (ID INTEGER NOT NULL PRIMARY KEY)"),
    // in the insert list: a long key, a text longer than the log column, other character sets
    QStringLiteral("CREATE TABLE FIRMA (CODIGO VARCHAR(60) NOT NULL PRIMARY KEY, TEXTO "
                   "VARCHAR(10000), UTF VARCHAR(20) CHARACTER SET UTF8, WIN VARCHAR(20) "
                   "CHARACTER SET WIN1252, BU BLOB SUB_TYPE 1 CHARACTER SET UTF8)"),
};

// Tables that get triggers, with the kinds they get.
const std::map<QString, QString> kTriggersEsperadas{
    {QStringLiteral("PARAMETRO_SISTEMA"), QStringLiteral("DU")},
    {QStringLiteral("UC_BACKUP"), QStringLiteral("DU")},
    {QStringLiteral("CONFIGURACAO"), QStringLiteral("DU")},
    {QStringLiteral("UC_MODULOS"), QStringLiteral("DU")},
    {QStringLiteral("UC_USUARIOS"), QStringLiteral("DU")},
    {QStringLiteral("CODIGOS"), QStringLiteral("DU")},
    {QStringLiteral("CONTADORES"), QStringLiteral("DU")},
    {QStringLiteral("SEM_CHAVE"), QStringLiteral("DU")},
    {QStringLiteral("CHAVE_SEIS"), QStringLiteral("DU")},
    {QStringLiteral("TABELA_COM_NOME_MUITO_LONGO_X"), QStringLiteral("DU")},
    {QStringLiteral("TABELA_COM_NOME_MUITO_LONGO_Y"), QStringLiteral("DU")},
    {QStringLiteral("CLIENTE"), QStringLiteral("DIU")},
    {QStringLiteral("FIRMA"), QStringLiteral("DIU")},
};

TipoTriggerTrilha tipoDe(QChar p_Letra) {
    if (p_Letra == u'D')
        return TipoTriggerTrilha::Delete;
    return p_Letra == u'I' ? TipoTriggerTrilha::Insert : TipoTriggerTrilha::Update;
}

// FIRMA's triggers as the trail generated them when each audited row called
// SP_IBLM$INSERTOPERATIONLOG: what they logged is what the triggers of today must log.
// Statements separated by "^" lines.
const char* const kTriggersFirmaComProcedimento =
    R"(CREATE OR ALTER TRIGGER IBLM$TRFIRMA_D FOR FIRMA ACTIVE AFTER DELETE POSITION 32767
AS
DECLARE VARIABLE VAR_ID INTEGER;
DECLARE VARIABLE USER_NAME VARCHAR(60);
BEGIN
   USER_NAME = LEFT(RDB$GET_CONTEXT('USER_SESSION', 'USUARIO'), 60);
   IF (USER_NAME IS NULL) THEN USER_NAME = USER;
   EXECUTE PROCEDURE SP_IBLM$INSERTOPERATIONLOG (:USER_NAME, 'FIRMA', 'DELETE', 'CODIGO', LEFT(OLD.CODIGO, 40), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, CURRENT_TRANSACTION, CURRENT_CONNECTION, rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'), rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL'), rdb$get_context('SYSTEM', 'DB_NAME'), rdb$get_context('SYSTEM', 'ISOLATION_LEVEL')) RETURNING_VALUES :VAR_ID;
   IF (OLD.CODIGO IS NOT NULL) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'CODIGO', OLD.CODIGO, NULL, NULL, NULL);
   END
   IF (OLD.TEXTO IS NOT NULL) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'TEXTO', LEFT(OLD.TEXTO, 8000), NULL, NULL, NULL);
   END
   IF (OLD.UTF IS NOT NULL) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'UTF', CAST(OLD.UTF AS VARCHAR(80) CHARACTER SET NONE), NULL, NULL, NULL);
   END
   IF (OLD.WIN IS NOT NULL) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'WIN', CAST(OLD.WIN AS VARCHAR(20) CHARACTER SET NONE), NULL, NULL, NULL);
   END
   IF (OLD.BU IS NOT NULL) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'BU', NULL, NULL, CAST(OLD.BU AS BLOB SUB_TYPE 1 CHARACTER SET NONE), NULL);
   END
END
^
CREATE OR ALTER TRIGGER IBLM$TRFIRMA_I FOR FIRMA ACTIVE AFTER INSERT POSITION 32767
AS
DECLARE VARIABLE VAR_ID INTEGER;
DECLARE VARIABLE USER_NAME VARCHAR(60);
BEGIN
   USER_NAME = LEFT(RDB$GET_CONTEXT('USER_SESSION', 'USUARIO'), 60);
   IF (USER_NAME IS NULL) THEN USER_NAME = USER;
   EXECUTE PROCEDURE SP_IBLM$INSERTOPERATIONLOG (:USER_NAME, 'FIRMA', 'INSERT', 'CODIGO', LEFT(NEW.CODIGO, 40), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, CURRENT_TRANSACTION, CURRENT_CONNECTION, rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'), rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL'), rdb$get_context('SYSTEM', 'DB_NAME'), rdb$get_context('SYSTEM', 'ISOLATION_LEVEL')) RETURNING_VALUES :VAR_ID;
  IF (NEW.CODIGO IS NOT NULL) THEN
  BEGIN
     INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE,   OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'CODIGO', NULL, NEW.CODIGO, NULL, NULL);
  END
END
^
CREATE OR ALTER TRIGGER IBLM$TRFIRMA_U FOR FIRMA ACTIVE AFTER UPDATE POSITION 32767
AS
DECLARE VARIABLE VAR_ID INTEGER;
DECLARE VARIABLE USER_NAME VARCHAR(60);
BEGIN
   USER_NAME = LEFT(RDB$GET_CONTEXT('USER_SESSION', 'USUARIO'), 60);
   IF (USER_NAME IS NULL) THEN USER_NAME = USER;
   EXECUTE PROCEDURE SP_IBLM$INSERTOPERATIONLOG (:USER_NAME, 'FIRMA', 'UPDATE', 'CODIGO', LEFT(OLD.CODIGO, 40), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, CURRENT_TRANSACTION, CURRENT_CONNECTION, rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'), rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL'), rdb$get_context('SYSTEM', 'DB_NAME'), rdb$get_context('SYSTEM', 'ISOLATION_LEVEL')) RETURNING_VALUES :VAR_ID;
   IF (OLD.CODIGO IS DISTINCT FROM NEW.CODIGO) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'CODIGO', OLD.CODIGO, NEW.CODIGO, NULL, NULL);
   END
   IF (OLD.TEXTO IS DISTINCT FROM NEW.TEXTO) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'TEXTO', LEFT(OLD.TEXTO, 8000), LEFT(NEW.TEXTO, 8000), NULL, NULL);
   END
   IF (OLD.UTF IS DISTINCT FROM NEW.UTF) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'UTF', CAST(OLD.UTF AS VARCHAR(80) CHARACTER SET NONE), CAST(NEW.UTF AS VARCHAR(80) CHARACTER SET NONE), NULL, NULL);
   END
   IF (OLD.WIN IS DISTINCT FROM NEW.WIN) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'WIN', CAST(OLD.WIN AS VARCHAR(20) CHARACTER SET NONE), CAST(NEW.WIN AS VARCHAR(20) CHARACTER SET NONE), NULL, NULL);
   END
   IF (OLD.BU IS DISTINCT FROM NEW.BU) THEN
   BEGIN
      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, 'BU', NULL, NULL, CAST(OLD.BU AS BLOB SUB_TYPE 1 CHARACTER SET NONE), NULL);
   END
END)";

// Every column of the view a trigger writes, in order, except the ids and the timestamp; the
// transaction and the connection as whether they were given, the client's address without
// the port of its attachment.
QStringList registrosCompletos(const BancoTeste& p_Banco) {
    return linhas(
        p_Banco,
        QStringLiteral("SELECT OPERATIONLOG_USERNAME, OPERATIONLOG_TABLENAME, "
                       "OPERATIONLOG_OPERATION, OPERATIONLOG_PKEY1, "
                       "OPERATIONLOG_PKEY1_VALUE, OPERATIONLOG_PKEY2, "
                       "OPERATIONLOG_PKEY2_VALUE, OPERATIONLOG_PKEY3, "
                       "OPERATIONLOG_PKEY3_VALUE, OPERATIONLOG_PKEY4, "
                       "OPERATIONLOG_PKEY4_VALUE, OPERATIONLOG_PKEY5, "
                       "OPERATIONLOG_PKEY5_VALUE, OPERATIONLOG_TRANSACTIONID IS NOT NULL, "
                       "OPERATIONLOG_CONNECTIONID IS NOT NULL, "
                       "OPERATIONLOG_DATETIME IS NOT NULL, SUBSTRING(OPERATIONLOG_CLIENT_ADDRESS "
                       "FROM 1 FOR POSITION('/', OPERATIONLOG_CLIENT_ADDRESS || '/') - 1), "
                       "OPERATIONLOG_NETWORK_PROTOCOL, OPERATIONLOG_DB_NAME, "
                       "OPERATIONLOG_ISOLATION_LEVEL, COLUMNLOG_COLUMNNAME, "
                       "COLUMNLOG_OLDVALUE, COLUMNLOG_NEWVALUE, COLUMNLOG_OLDBLOBVALUE, "
                       "COLUMNLOG_NEWBLOBVALUE FROM IBLM$LOGDATAVIEW ORDER BY "
                       "OPERATIONLOG_ID, COLUMNLOG_COLUMNNAME"));
}

// Objects of the fixed schema with something that changes when they are made again.
QStringList catalogoFixo(const BancoTeste& p_Banco) {
    // Relations, generators and indices are listed with their numeric ids, so equal lists before
    // and after an activation mean that those objects were kept and not dropped and made again.
    // The trigger has a constant in that place, so only its presence is compared. The final order
    // makes the lists comparable.
    return linhas(p_Banco,
                  QStringLiteral("SELECT 'R', RDB$RELATION_NAME, RDB$RELATION_ID FROM "
                                 "RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'IBLM$' "
                                 "UNION ALL SELECT 'G', RDB$GENERATOR_NAME, RDB$GENERATOR_ID FROM "
                                 "RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING WITH 'IBLM$' "
                                 "UNION ALL SELECT 'I', RDB$INDEX_NAME, RDB$INDEX_ID FROM "
                                 "RDB$INDICES WHERE RDB$RELATION_NAME STARTING WITH 'IBLM$' "
                                 "UNION ALL SELECT 'T', RDB$TRIGGER_NAME, 0 FROM RDB$TRIGGERS "
                                 "WHERE RDB$TRIGGER_NAME = 'TRI_IBLM$OPERATIONLOG_AI' "
                                 "UNION ALL SELECT 'P', RDB$USER, RDB$PRIVILEGE FROM "
                                 "RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME STARTING WITH "
                                 "'IBLM$' ORDER BY 1, 2, 3"));
}
} // namespace

class TstTrilhaAuditoria : public QObject {
    Q_OBJECT

    std::unique_ptr<BancoTeste> FBanco;
    // Declared after the database, so that it is destroyed first; cleanupTestCase releases the two
    // in the same order.
    std::unique_ptr<TSQLConnection> FConexao;
    // The recorder lives only inside initTestCase, so its texts are copied here for the ativacao
    // slot to check.
    QStringList FMensagensAtivacao;
    // Receives the calls of the first activation only. Later activations and deactivations use
    // local panels, so that ativacao can still check this one's sequence of texts.
    PainelGravado FPainel;
    // Kept instead of being checked in initTestCase: a failure there would make Qt Test skip all
    // the slots, while here it fails only where the activation is checked.
    bool FAtivou = false;

    // The order matters. The preparation runs first with no application user, then the log is
    // cleared, and only then does the operation run, so the result holds that operation's rows
    // alone. Clearing the operation table also clears the column rows through the cascading key.
    // The business rows are not removed, so cases on the same table need different keys.
    QStringList registrosDe(const QStringList& p_Preparo, const QString& p_Usuario,
                            const QString& p_Operacao) {
        executaComo(*FBanco, QString(), p_Preparo);
        FBanco->executa(QStringLiteral("DELETE FROM IBLM$OPERATIONLOG"));
        executaComo(*FBanco, p_Usuario, {p_Operacao});
        return registros(*FBanco);
    }

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        FBanco = std::make_unique<BancoTeste>();
        // The tables must exist before the activation, because the triggers are generated for the
        // tables found at that moment.
        for (const QString& sql : kTabelasNegocio)
            FBanco->executa(sql);
        FConexao = std::make_unique<TSQLConnection>();
        TFirebird::ConfiguraConexao(*FConexao, FBanco->textoConexao(), QStringLiteral("ISO8859_1"));
        // Made before the activation so that the notice about names that need quotes is recorded
        // and can be checked later.
        GravadorMensagens gravador;
        TTrilhaAuditoriaBD trilha(*FConexao);
        // Fixes the starting point: without these two checks, a database that already carried a
        // trail would let the later checks pass without proving that the activation did anything.
        QVERIFY(!trilha.TrilhaAtiva());
        QVERIFY(!trilha.Situacao().completa());
        FAtivou = trilha.AtivaTrilhaAuditoria(FPainel);
        FMensagensAtivacao = gravador.textos();
    }

    void cleanupTestCase() {
        // The connection goes before the database it points to.
        FConexao.reset();
        FBanco.reset();
    }

    // Pure text: trigger names, names that need quotes, values cut to the log columns.
    void nomesEValores_data() {
        QTest::addColumn<QString>("obtido");
        QTest::addColumn<QString>("esperado");
        const TConjuntoLog latin1;
        // The two numbers at the end are the length in characters and in bytes. They differ for
        // UTF8, where 20 characters are declared with 80 bytes, and the rows below show which of
        // the two each rule uses.
        auto coluna = [](const char* tipo, int conjunto, int tamanho, int bytes) {
            return TColunaAuditada{QStringLiteral("C"),
                                   QString::fromLatin1(tipo),
                                   QStringLiteral("0"),
                                   conjunto,
                                   tamanho,
                                   bytes};
        };
        QTest::newRow("nome curto")
            << NomeTriggerTrilha(QStringLiteral("CLIENTE"), TipoTriggerTrilha::Update)
            << QStringLiteral("IBLM$TRCLIENTE_U");
        // 22 is the longest table name that fits unchanged: 7 characters of prefix, 22 of name and
        // 2 of suffix make 31, the limit that nomesLongos checks.
        QTest::newRow("22 caracteres cabem")
            << NomeTriggerTrilha(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"),
                                 TipoTriggerTrilha::Delete)
            << QStringLiteral("IBLM$TRABCDEFGHIJKLMNOPQRSTUV_D");
        // Numbers pass without a cut although the log column is text: a four-byte integer needs at
        // most 11 characters, sign included, and the limit here is 40.
        QTest::newRow("inteiro curto")
            << ValorRegistrado(coluna("LONG", 0, 0, 4), QStringLiteral("OLD."), 40, latin1)
            << QStringLiteral("OLD.C");
        QTest::newRow("texto que cabe")
            << ValorRegistrado(coluna("VARYING", 21, 40, 40), QStringLiteral("NEW."), 40, latin1)
            << QStringLiteral("NEW.C");
        // The cut is added only above the limit. The previous row has exactly 40 and is written
        // plainly; 60 against 40 needs LEFT.
        QTest::newRow("texto maior que a coluna")
            << ValorRegistrado(coluna("VARYING", 21, 60, 60), QStringLiteral("NEW."), 40, latin1)
            << QStringLiteral("LEFT(NEW.C, 40)");
        // The cast to NONE hands over the bytes as they are, so a character that the log's set
        // lacks cannot make the write fail. The length becomes 80 because NONE counts bytes; 80 is
        // below 8000, so nothing is cut.
        QTest::newRow("UTF8 passa por NONE")
            << ValorRegistrado(coluna("VARYING", 4, 20, 80), QStringLiteral("OLD."), 8000, latin1)
            << QStringLiteral("CAST(OLD.C AS VARCHAR(80) CHARACTER SET NONE)");
        // The cut is placed outside the cast and therefore counts bytes: 80 bytes are reduced to
        // 40. With LEFT inside, 40 would be counted in characters and the result could still be
        // too long.
        QTest::newRow("UTF8 cortado em bytes")
            << ValorRegistrado(coluna("TEXT", 4, 20, 80), QStringLiteral("OLD."), 40, latin1)
            << QStringLiteral("LEFT(CAST(OLD.C AS VARCHAR(80) CHARACTER SET NONE), 40)");
        QTest::newRow("NONE e OCTETS como estão")
            << ValorRegistrado(coluna("VARYING", 1, 20, 20), QStringLiteral("OLD."), 40, latin1)
            << QStringLiteral("OLD.C");
        // When the log itself is Unicode the detour through NONE is dropped: the server can
        // convert the text, since Unicode has a place for every character of the column's set.
        QTest::newRow("log Unicode translitera")
            << ValorRegistrado(coluna("VARYING", 21, 20, 20), QStringLiteral("OLD."), 40,
                               TConjuntoLog{4, false})
            << QStringLiteral("OLD.C");
        TColunaAuditada blob = coluna("BLOB", 4, 0, 8);
        // Makes the BLOB a text one. The result is cast to the neutral set but not cut, although
        // the same limit of 8000 is passed, because BLOB text goes to a log column of its own
        // kind.
        blob.subtipo = QStringLiteral("1");
        QTest::newRow("BLOB UTF8")
            << ValorRegistrado(blob, QStringLiteral("OLD."), 8000, latin1)
            << QStringLiteral("CAST(OLD.C AS BLOB SUB_TYPE 1 CHARACTER SET NONE)");
    }
    // Both texts are computed while the table is being built, so this slot only compares them and
    // any failure is reported under the name of its row.
    void nomesEValores() {
        QFETCH(QString, obtido);
        QFETCH(QString, esperado);
        QCOMPARE(obtido, esperado);
    }

    void nomesLongos() {
        const QString x = QStringLiteral("TABELA_COM_NOME_MUITO_LONGO_X");
        const QString y = QStringLiteral("TABELA_COM_NOME_MUITO_LONGO_Y");
        // Both names have 29 characters, so prefix and suffix would bring them to 38, above 31.
        // Cutting each to its first 22 would give the same trigger name twice, and the second
        // table's trigger would take the place of the first's. Six different names for two tables
        // and three kinds show that this does not happen.
        std::set<QString> nomes;
        for (const QString& t : {x, y})
            for (TipoTriggerTrilha tipo : {TipoTriggerTrilha::Delete, TipoTriggerTrilha::Insert,
                                           TipoTriggerTrilha::Update}) {
                const QString nome = NomeTriggerTrilha(t, tipo);
                // Measured in UTF-8 bytes and not in characters, so an accented table name would
                // also be held to the limit.
                QVERIFY2(nome.toUtf8().size() <= 31, qPrintable(nome));
                QVERIFY(nome.startsWith(QLatin1String("IBLM$TR")));
                QCOMPARE(NomeTriggerTrilha(t, tipo), nome); // the same on every activation
                nomes.insert(nome);
            }
        QCOMPARE(nomes.size(), std::size_t(6));
    }

    // A name can go without quotes only if SQL would read it back unchanged. Small letters would
    // be raised to capitals and so name another object, while blanks, a leading digit and accented
    // letters are not allowed in a plain identifier.
    void nomesComAspas_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("semAspas");
        QTest::newRow("maiúsculas") << QStringLiteral("IBLM$TR_A1") << true;
        QTest::newRow("mista") << QStringLiteral("NomeMisto") << false;
        QTest::newRow("espaço") << QStringLiteral("DOIS NOMES") << false;
        QTest::newRow("dígito primeiro") << QStringLiteral("1A") << false;
        QTest::newRow("acento") << QStringLiteral("AÇÃO") << false;
    }
    void nomesComAspas() {
        QFETCH(QString, nome);
        QFETCH(bool, semAspas);
        QCOMPARE(NomeSemAspas(nome), semAspas);
    }

    void senhaDoDia_data() {
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<int>("esperado");
        const QString palavra = QStringLiteral("ABCDEFGH");
        // The results are compared as plain integers, which a test column can hold and print
        // without registering the enumeration with Qt.
        const auto vazia = static_cast<int>(ConferenciaSenhaTrilha::Vazia);
        const auto incorreta = static_cast<int>(ConferenciaSenhaTrilha::Incorreta);
        const auto correta = static_cast<int>(ConferenciaSenhaTrilha::Correta);
        QTest::newRow("vazia") << QString() << palavra << vazia;
        // Blanks alone count as nothing typed, and blanks around a right answer are ignored, as a
        // row below shows. The check therefore trims before it compares.
        QTest::newRow("brancos") << QStringLiteral("   ") << palavra << vazia;
        QTest::newRow("errada") << QStringLiteral("07XXXXXXXX70") << palavra << incorreta;
        QTest::newRow("de hoje") << QStringLiteral("07ABCDEFGH70") << palavra << correta;
        QTest::newRow("de hoje entre brancos")
            << QStringLiteral(" 07ABCDEFGH70 ") << palavra << correta;
        // The day is part of the text: the date used is the 7th, so an answer built for the 6th is
        // refused although its word is right.
        QTest::newRow("de ontem") << QStringLiteral("06ABCDEFGH60") << palavra << incorreta;
        QTest::newRow("implantação sem palavra")
            << QStringLiteral("0770") << QString() << incorreta;
    }
    void senhaDoDia() {
        QFETCH(QString, digitada);
        QFETCH(QString, palavra);
        QFETCH(int, esperado);
        // A fixed date keeps the result independent of the day of the run. The two-digit day
        // stands before the word and the same digits reversed stand after it, and a day below 10
        // keeps its zero: 07 in front, 70 behind.
        const QDate hoje(2024, 3, 7);
        QCOMPARE(SenhaTrilhaDoDia(hoje, QStringLiteral("ABCDEFGH")),
                 QStringLiteral("07ABCDEFGH70"));
        QCOMPARE(static_cast<int>(ConfereSenhaTrilha(digitada, hoje, palavra)), esperado);
    }

    // The clock and the deployment setting; the password never reaches the log.
    void senhaDoRelogio() {
        QTemporaryDir pasta;
        // Points the application's folder at a temporary one before anything is checked, so that
        // files written below it during the test can be searched at the end.
        DefinePastaAplicacao(pasta.path() + u'/');
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.SenhaTrilhaAuditoria = QStringLiteral("QWERTYUI");
        TConfiguracaoImplantacao::Define(c);
        Relogio::define(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(ConfereSenhaTrilha(QStringLiteral("31QWERTYUI13")),
                 ConferenciaSenhaTrilha::Correta);
        // Two seconds after the first check the day has changed from 31 to 1, and the same answer
        // must be refused. The pair shows that the date is read at each check and not kept from
        // the first one.
        Relogio::define(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
        QCOMPARE(ConfereSenhaTrilha(QStringLiteral("31QWERTYUI13")),
                 ConferenciaSenhaTrilha::Incorreta);
        Relogio::define(QDateTime());
        // Looks through the files of the folder and its subfolders, since a log may be written at
        // any depth.
        QDirIterator arquivos(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
        while (arquivos.hasNext()) {
            QFile f(arquivos.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("QWERTYUI"));
        }
    }

    void ativacao() {
        QVERIFY(FAtivou);
        // A new object on the shared connection, and not the one that activated the trail: what it
        // reports has to come from the database.
        TTrilhaAuditoriaBD trilha(*FConexao);
        QVERIFY(trilha.TrilhaAtiva());
        QVERIFY(trilha.Situacao().completa());
        // Counts tables, not triggers: 13 here, whether a table has two triggers or three.
        QCOMPARE(trilha.Situacao().tabelasComTriggers, int(kTriggersEsperadas.size()));
        // The empty text at both ends shows that the label is cleared before and after the work.
        // PainelGravado joins equal neighbours, so any number of updates within a phase appears as
        // one entry.
        QCOMPARE(FPainel.textos, (QStringList{QString(), QStringLiteral("Criando Generators"),
                                              QStringLiteral("Criando tabelas de auditoria"),
                                              QStringLiteral("Criando View"),
                                              QStringLiteral("Criando Stored Procedures"),
                                              QStringLiteral("Criando Triggers"), QString()}));
        QVERIFY(!FPainel.visivel);
        QVERIFY(!FPainel.excedeu);
        // The names that need quotes are reported, once, by name.
        QCOMPARE(FMensagensAtivacao.size(), 1);
        QVERIFY(FMensagensAtivacao.first().contains(QLatin1String("COLUNA_ASPAS")));
        QVERIFY(FMensagensAtivacao.first().contains(QLatin1String("NomeMisto")));
        QVERIFY(FMensagensAtivacao.first().contains(QLatin1String("TabelaMista")));
        // The one message names three things but only two tables are reported: COLUNA_ASPAS
        // because of its column NomeMisto, and TabelaMista for its own name. They do not keep the
        // trail from being complete, as the check above shows.
        QCOMPARE(trilha.Situacao().tabelasRelatadas.size(), std::size_t(2));
    }

    // Expands the expected kinds into full trigger names: 11 tables with two and 2 tables with
    // three make 28. Comparing whole maps also catches a trigger too many, for example one on the
    // exempt SEMAFORO.
    void triggersPorLista() {
        std::map<QString, QString> esperadas;
        for (const auto& [tabela, tipos] : kTriggersEsperadas)
            for (QChar letra : tipos)
                esperadas[NomeTriggerTrilha(tabela, tipoDe(letra))] = tabela;
        QCOMPARE(triggersDaTrilha(*FBanco), esperadas);
    }

    void objetosFixos_data() {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("generators")
            << QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN "
                              "('IBLM$COLUMNLOG_ID_GEN', 'IBLM$OPERATIONLOG_ID_GEN')")
            << QStringLiteral("2");
        QTest::newRow("tabelas")
            << QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                              "RDB$RELATION_NAME IN ('IBLM$METADATA', 'IBLM$COLUMNLOGDEF', "
                              "'IBLM$OPERATIONLOG', 'IBLM$COLUMNLOG')")
            << QStringLiteral("4");
        // The names are sorted in the inner query before LIST joins them, so that the text to
        // compare has a stable order. Other rows use the same form.
        QTest::newRow("chaves")
            << QStringLiteral("SELECT LIST(TRIM(RDB$CONSTRAINT_NAME), ',') FROM (SELECT "
                              "RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                              "RDB$RELATION_NAME STARTING WITH 'IBLM$' AND RDB$CONSTRAINT_TYPE "
                              "IN ('PRIMARY KEY', 'FOREIGN KEY') ORDER BY 1)")
            << QStringLiteral("FK_IBLM$COLUMNLOG,PK_IBLM$COLUMNLOG,PK_IBLM$COLUMNLOGDEF,"
                              "PK_IBLM$METADATA,PK_IBLM$OPERATIONLOG");
        QTest::newRow("exclusão em cascata")
            << QStringLiteral("SELECT TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS WHERE "
                              "RDB$CONSTRAINT_NAME = 'FK_IBLM$COLUMNLOG'")
            << QStringLiteral("CASCADE");
        // The index type may be NULL for an ascending index, so COALESCE turns it into 0; 1 marks
        // the descending one.
        QTest::newRow("índices de data")
            << QStringLiteral("SELECT LIST(TRIM(RDB$INDEX_NAME) || ':' || "
                              "COALESCE(RDB$INDEX_TYPE, 0), ',') FROM (SELECT RDB$INDEX_NAME, "
                              "RDB$INDEX_TYPE FROM RDB$INDICES WHERE RDB$INDEX_NAME LIKE "
                              "'IBLM$OPERATIONLOG%' ORDER BY 1)")
            << QStringLiteral("IBLM$OPERATIONLOG_ASC_IDX:0,IBLM$OPERATIONLOG_DESC_IDX:1");
        // The three parts are type, position and inactive flag: 2 is a trigger after insertion,
        // 32767 is the highest position, so it runs behind others on the same event, and 0 means
        // active.
        QTest::newRow("trigger do log")
            << QStringLiteral("SELECT RDB$TRIGGER_TYPE || ':' || RDB$TRIGGER_SEQUENCE || ':' || "
                              "RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                              "'TRI_IBLM$OPERATIONLOG_AI'")
            << QStringLiteral("2:32767:0");
        QTest::newRow("colunas da view")
            << QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME "
                              "= 'IBLM$LOGDATAVIEW'")
            << QStringLiteral("28");
        QTest::newRow("procedure")
            << QStringLiteral("SELECT RDB$PROCEDURE_INPUTS || ':' || RDB$PROCEDURE_OUTPUTS FROM "
                              "RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                              "'SP_IBLM$INSERTOPERATIONLOG'")
            << QStringLiteral("19:1");
        // Only the rights to select, insert and execute are listed, and the rows of SYSDBA are
        // left out. PUBLIC can insert into both log tables, so writes by ordinary database users
        // can leave their log rows.
        QTest::newRow("concessões")
            << QStringLiteral(
                   "SELECT LIST(P, ',') FROM (SELECT DISTINCT TRIM(RDB$RELATION_NAME) || '>' || "
                   "TRIM(RDB$USER) || ':' || TRIM(RDB$PRIVILEGE) AS P FROM RDB$USER_PRIVILEGES "
                   "WHERE (RDB$RELATION_NAME STARTING WITH 'IBLM$' OR RDB$RELATION_NAME = "
                   "'SP_IBLM$INSERTOPERATIONLOG') AND RDB$USER <> 'SYSDBA' AND RDB$PRIVILEGE IN "
                   "('S', 'I', 'X') ORDER BY 1)")
            << QStringLiteral("IBLM$COLUMNLOG>PUBLIC:I,IBLM$COLUMNLOG>PUBLIC:S,"
                              "IBLM$COLUMNLOGDEF>PUBLIC:I,IBLM$COLUMNLOGDEF>PUBLIC:S,"
                              "IBLM$LOGDATAVIEW>PUBLIC:S,IBLM$METADATA>PUBLIC:S,"
                              "IBLM$OPERATIONLOG>PUBLIC:I,IBLM$OPERATIONLOG>PUBLIC:S,"
                              "IBLM$OPERATIONLOG>SP_IBLM$INSERTOPERATIONLOG:I,"
                              "SP_IBLM$INSERTOPERATIONLOG>PUBLIC:X");
    }
    // Each query yields a single value, compared as text, so that one pair of columns serves
    // counts and lists of names alike.
    void objetosFixos() {
        QFETCH(QString, consulta);
        QFETCH(QString, esperado);
        QCOMPARE(textoDe(FBanco->valor(consulta)), esperado);
    }

    // What an operation leaves in the view, after the rows the preparation made are cleared.
    void registrosDaOperacao_data() {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QStringList>("esperado");
        const QString n = kNulo;
        // Each expected line is written as the nine fields that registros returns, in the same
        // order: operation, user, table, keys, column, old and new value, old and new BLOB text.
        auto linha = [](const QStringList& campos) { return campos.join(u'|'); };
        // Only the key column is logged for an insertion. NOME is filled as well but has no line,
        // since the row itself still holds its value.
        QTest::newRow("inserção registra a primeira chave")
            << QStringList() << QStringLiteral("MARIA")
            << QStringLiteral("INSERT INTO CLIENTE (ID, NOME) VALUES (1, 'ANA')")
            << QStringList{linha({"INSERT", "MARIA", "CLIENTE", "ID=1", "ID", n, "1", n, n})};
        QTest::newRow("sem trigger de inserção fora da lista")
            << QStringList() << QStringLiteral("MARIA")
            << QStringLiteral("INSERT INTO SEM_CHAVE (A) VALUES ('x')") << QStringList();
        QTest::newRow("tabela sem trilha")
            << QStringList() << QStringLiteral("MARIA")
            << QStringLiteral("INSERT INTO SEMAFORO VALUES (1)") << QStringList();
        // No application user is set here, so the trigger falls back to the database user of the
        // attachment, SYSDBA.
        QTest::newRow("usuário do banco sem contexto")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID) VALUES (2)")} << QString()
            << QStringLiteral("UPDATE CLIENTE SET NOME = 'BIA' WHERE ID = 2")
            << QStringList{linha({"UPDATE", "SYSDBA", "CLIENTE", "ID=2", "NOME", n, "BIA", n, n})};
        QTest::newRow("valor para NULL")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID, NOME) VALUES (3, 'CAIO')")}
            << QStringLiteral("MARIA")
            << QStringLiteral("UPDATE CLIENTE SET NOME = NULL WHERE ID = 3")
            << QStringList{linha({"UPDATE", "MARIA", "CLIENTE", "ID=3", "NOME", "CAIO", n, n, n})};
        // Only the old text of a BLOB is kept; the last field stays NULL even though the update
        // wrote a new text.
        QTest::newRow("BLOB de texto registra o antigo")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID, OBS) VALUES (4, 'velho')")}
            << QStringLiteral("MARIA")
            << QStringLiteral("UPDATE CLIENTE SET OBS = 'novo' WHERE ID = 4")
            << QStringList{linha({"UPDATE", "MARIA", "CLIENTE", "ID=4", "OBS", n, n, "velho", n})};
        // The change of a binary BLOB still leaves the operation's row, but no column row. The
        // view shows such an operation with NULL in all five column fields instead of hiding it.
        QTest::newRow("BLOB binário não é registrado")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID, FOTO) VALUES (5, x'0102')")}
            << QStringLiteral("MARIA")
            << QStringLiteral("UPDATE CLIENTE SET FOTO = x'0304' WHERE ID = 5")
            << QStringList{linha({"UPDATE", "MARIA", "CLIENTE", "ID=5", n, n, n, n, n})};
        // FOTO is filled too but has no line because it is binary. The four others come sorted by
        // column name, and the text BLOB has its value in the BLOB field and not in the plain one.
        QTest::newRow("exclusão registra os valores não nulos")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID, NOME, OBS, FOTO, NASC) VALUES "
                                          "(6, 'DAVI', 'nota', x'01', DATE '2001-02-03')")}
            << QStringLiteral("MARIA") << QStringLiteral("DELETE FROM CLIENTE WHERE ID = 6")
            << QStringList{
                   linha({"DELETE", "MARIA", "CLIENTE", "ID=6", "ID", "6", n, n, n}),
                   linha({"DELETE", "MARIA", "CLIENTE", "ID=6", "NASC", "2001-02-03", n, n, n}),
                   linha({"DELETE", "MARIA", "CLIENTE", "ID=6", "NOME", "DAVI", n, n, n}),
                   linha({"DELETE", "MARIA", "CLIENTE", "ID=6", "OBS", n, n, "nota", n})};
        // Without a primary key the keys field is empty, and the logged values are all that
        // identifies the row. B was NULL and therefore has no line.
        QTest::newRow("tabela sem chave")
            << QStringList{QStringLiteral("INSERT INTO SEM_CHAVE (A, B) VALUES ('y', NULL)")}
            << QStringLiteral("MARIA") << QStringLiteral("DELETE FROM SEM_CHAVE WHERE A = 'y'")
            << QStringList{linha({"DELETE", "MARIA", "SEM_CHAVE", "", "A", "y", n, n, n})};
        // The log has room for five key pairs, so K6 is left out; the operation is logged all the
        // same.
        QTest::newRow("chave de seis colunas registra cinco")
            << QStringList{QStringLiteral("INSERT INTO CHAVE_SEIS VALUES (1, 2, 3, 4, 5, 6, 'a')")}
            << QStringLiteral("MARIA") << QStringLiteral("UPDATE CHAVE_SEIS SET V = 'b'")
            << QStringList{linha({"UPDATE", "MARIA", "CHAVE_SEIS", "K1=1,K2=2,K3=3,K4=4,K5=5", "V",
                                  "a", "b", n, n})};
        QTest::newRow("nome longo de tabela")
            << QStringList{QStringLiteral(
                   "INSERT INTO TABELA_COM_NOME_MUITO_LONGO_Y VALUES (7, 'a')")}
            << QStringLiteral("MARIA")
            << QStringLiteral("UPDATE TABELA_COM_NOME_MUITO_LONGO_Y SET V = 'b'")
            << QStringList{linha({"UPDATE", "MARIA", "TABELA_COM_NOME_MUITO_LONGO_Y", "ID=7", "V",
                                  "a", "b", n, n})};
        // The new value equals the old, so no column is logged, but the update itself is: the
        // trigger writes the operation before it compares the columns.
        QTest::newRow("sem mudança, só a operação")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID, NOME) VALUES (8, 'EVA')")}
            << QStringLiteral("MARIA")
            << QStringLiteral("UPDATE CLIENTE SET NOME = 'EVA' WHERE ID = 8")
            << QStringList{linha({"UPDATE", "MARIA", "CLIENTE", "ID=8", n, n, n, n, n})};
        // The name has 70 characters and the log keeps 60. The deletion must succeed with the name
        // cut and not fail because of it.
        QTest::newRow("usuário mais longo que a coluna")
            << QStringList{QStringLiteral("INSERT INTO CLIENTE (ID) VALUES (9)")}
            << QString(70, u'U') << QStringLiteral("DELETE FROM CLIENTE WHERE ID = 9")
            << QStringList{
                   linha({"DELETE", QString(60, u'U'), "CLIENTE", "ID=9", "ID", "9", n, n, n})};
    }
    void registrosDaOperacao() {
        QFETCH(QStringList, preparo);
        QFETCH(QString, usuario);
        QFETCH(QString, operacao);
        QFETCH(QStringList, esperado);
        QCOMPARE(registrosDe(preparo, usuario, operacao), esperado);
    }

    // The trail never makes the suite's own writes fail: long keys and texts are cut to the
    // log columns, characters the log cannot hold keep their bytes.
    void escritasDaSuite() {
        // 55 + 5 makes 60 characters, the full size of CODIGO. The key field of the log keeps the
        // first 40, all of them K, while the column's value keeps all 60, so the final digits show
        // which of the two was cut.
        const QString chave = QString(55, u'K') + QStringLiteral("12345");
        QStringList r = registrosDe(
            {}, QStringLiteral("MARIA"),
            QStringLiteral("INSERT INTO FIRMA (CODIGO) VALUES (%1)").arg(TextoSQL(chave)));
        QCOMPARE(r, QStringList{QStringLiteral("INSERT|MARIA|FIRMA|CODIGO=%1|CODIGO|<NULL>|%2|"
                                               "<NULL>|<NULL>")
                                    .arg(chave.left(40), chave)});

        // 9000 characters fit in the table's column of 10000 but not in the log's 8000. The log
        // gets the cut text and the table keeps the whole, which the length query below confirms.
        const QString longo = QString(9000, u'x');
        r = registrosDe({}, QStringLiteral("MARIA"),
                        QStringLiteral("UPDATE FIRMA SET TEXTO = '%1'").arg(longo));
        QCOMPARE(r.size(), 1);
        // In the nine-field line, index 4 is the column's name and 6 its new value. The old value
        // at 5 is NULL, because the row was inserted without a text.
        QCOMPARE(r.first().section(u'|', 4, 4), QStringLiteral("TEXTO"));
        QCOMPARE(r.first().section(u'|', 6, 6), QString(8000, u'x'));
        QCOMPARE(textoDe(FBanco->valor(QStringLiteral("SELECT CHAR_LENGTH(TEXTO) FROM FIRMA"))),
                 QStringLiteral("9000"));

        // "€A" in UTF-8 and in WIN1252: neither fits ISO8859_1, both arrive as their bytes.
        r = registrosDe({}, QStringLiteral("MARIA"),
                        QStringLiteral("UPDATE FIRMA SET UTF = _UTF8 x'E282AC41', WIN = "
                                       "_WIN1252 x'8041', BU = _UTF8 x'E282AC42'"));
        // The three lines come sorted by column name: BU, UTF, WIN. BU was empty before and only
        // the old BLOB text is logged, so its line holds nothing but NULL.
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].section(u'|', 4), QStringLiteral("BU|<NULL>|<NULL>|<NULL>|<NULL>"));
        QCOMPARE(r[1].section(u'|', 4),
                 QStringLiteral("UTF|<NULL>|\u00E2\u0082\u00ACA|<NULL>|<NULL>"));
        QCOMPARE(r[2].section(u'|', 4), QStringLiteral("WIN|<NULL>|\u0080A|<NULL>|<NULL>"));
        r = registrosDe({}, QStringLiteral("MARIA"), QStringLiteral("DELETE FROM FIRMA"));
        // The deletion logs the old text of the BLOB, so the bytes written by the update before it
        // appear only now. The lines of the other columns are not checked here.
        QVERIFY(r.contains(QStringLiteral("DELETE|MARIA|FIRMA|CODIGO=%1|BU|<NULL>|<NULL>|"
                                          "\u00E2\u0082\u00ACB|<NULL>")
                               .arg(chave.left(40))));
    }

    // The triggers write the operation's row themselves instead of calling the procedure for
    // every audited row: the rows logged for a set of statements are the ones the triggers that
    // called it logged, column for column (cut keys and texts, other character sets, a text
    // BLOB, the user cut to its column, the connection's facts).
    void mesmosRegistrosQueComProcedimento() {
        const QString chave = QString(55, u'K') + QStringLiteral("12345");
        // The statements are chosen so that each trigger meets keys and texts above the limits,
        // foreign character sets, values that become NULL and a changed key. The last one empties
        // the table, so the same keys can be inserted again for the second user.
        const QStringList operacoes{
            QStringLiteral("INSERT INTO FIRMA (CODIGO, TEXTO) VALUES (%1, 'a')")
                .arg(TextoSQL(chave)),
            QStringLiteral("INSERT INTO FIRMA (CODIGO) VALUES ('B')"),
            QStringLiteral("UPDATE FIRMA SET TEXTO = '%1' WHERE CODIGO = 'B'")
                .arg(QString(9000, u'x')),
            QStringLiteral("UPDATE FIRMA SET UTF = _UTF8 x'E282AC41', WIN = _WIN1252 x'8041', "
                           "BU = _UTF8 x'E282AC42'"),
            QStringLiteral("UPDATE FIRMA SET TEXTO = NULL, BU = 'outro' WHERE CODIGO = 'B'"),
            QStringLiteral("UPDATE FIRMA SET CODIGO = 'C' WHERE CODIGO = 'B'"),
            QStringLiteral("DELETE FROM FIRMA")};
        // FIRMA is emptied first, because that deletion is itself logged; clearing the log
        // afterwards removes those lines. In the other order they would stand in front of the rows
        // to compare.
        const auto registrosDasOperacoes = [&] {
            FBanco->executa(QStringLiteral("DELETE FROM FIRMA"));
            FBanco->executa(QStringLiteral("DELETE FROM IBLM$OPERATIONLOG"));
            for (const QString& usuario : {QString(70, u'U'), QStringLiteral("MARIA")})
                executaComo(*FBanco, usuario, operacoes);
            return registrosCompletos(*FBanco);
        };
        // The old text is split into its three statements at the lines holding only "^". Each is a
        // CREATE OR ALTER, so it takes the place of the current trigger of the same name.
        for (const QString& trigger :
             QString::fromLatin1(kTriggersFirmaComProcedimento).split(QStringLiteral("\n^\n")))
            FBanco->executa(trigger);
        const QStringList comProcedimento = registrosDasOperacoes();
        {
            const TAberturaConexao aberta(*FConexao);
            // Generates the triggers of FIRMA again over the older ones, so the second round runs
            // the current text. It also leaves the table as later slots expect it.
            QVERIFY(TTriggersAuditoria(*FConexao).CriaTriggersTabela(QStringLiteral("FIRMA")));
        }
        // Makes sure that the replacement really took place. Otherwise the comparison below would
        // set the older triggers against themselves and succeed without meaning.
        QVERIFY(!FBanco
                     ->valor(QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                                            "RDB$TRIGGER_NAME = 'IBLM$TRFIRMA_U'"))
                     .toString()
                     .contains(QLatin1String("EXECUTE PROCEDURE")));

        QCOMPARE(registrosDasOperacoes(), comProcedimento);
        // Rules out that two empty lists were found equal. Seven statements log 21 column rows for
        // each user, 42 in all, so the count must be above the number of statements.
        QVERIFY(comProcedimento.size() > operacoes.size());
    }

    // Deleting log rows cascades and logs nothing.
    void logNaoSeAudita() {
        // Gives the log something to delete: CLIENTE has an insertion trigger, so this leaves one
        // operation with one column row.
        FBanco->executa(QStringLiteral("INSERT INTO CLIENTE (ID) VALUES (20)"));
        FBanco->executa(QStringLiteral("DELETE FROM IBLM$OPERATIONLOG"));
        // Only the operation table was deleted from; the column rows are gone through the
        // cascading foreign key. The second count shows that the deletion left no operation of its
        // own.
        QCOMPARE(textoDe(FBanco->valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$COLUMNLOG"))),
                 QStringLiteral("0"));
        QCOMPARE(textoDe(FBanco->valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$OPERATIONLOG"))),
                 QStringLiteral("0"));
    }

    void segundaAtivacaoSoAltera() {
        // Both lists are taken before the second activation. Since the catalogue list holds the
        // internal ids, equality afterwards shows that the log tables were not made again, which
        // would have lost their rows.
        const QStringList antes = catalogoFixo(*FBanco);
        const auto triggersAntes = triggersDaTrilha(*FBanco);
        GravadorMensagens gravador;
        TTrilhaAuditoriaBD trilha(*FConexao);
        PainelGravado painel;
        QVERIFY(trilha.AtivaTrilhaAuditoria(painel));
        QCOMPARE(catalogoFixo(*FBanco), antes);
        QCOMPARE(triggersDaTrilha(*FBanco), triggersAntes);
        // The activation opens the shared connection by itself and must leave it closed, as it
        // found it.
        QVERIFY(!FConexao->Connected());
    }

    void desativacao() {
        FBanco->executa(QStringLiteral("INSERT INTO CLIENTE (ID) VALUES (30)"));
        // The count is taken before the deactivation and compared at the end. It has to be above
        // zero, or the check that logged rows survive would prove nothing.
        const QString linhasLog =
            textoDe(FBanco->valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$LOGDATAVIEW")));
        QVERIFY(linhasLog.toInt() > 0);
        const QStringList fixos = catalogoFixo(*FBanco);
        // A procedure that the unescaped pattern 'SP_IBLM$%' would also match.
        FBanco->executa(QStringLiteral("CREATE PROCEDURE SPXIBLM$DA_SUITE AS BEGIN END"));
        GravadorMensagens gravador;
        PainelGravado painel;
        TTrilhaAuditoriaBD trilha(*FConexao);
        QVERIFY(trilha.DesativaTrilhaAuditoria(painel));
        QCOMPARE(painel.textos, (QStringList{QString(), QStringLiteral("Excluindo Triggers"),
                                             QStringLiteral("Excluindo Procedures"), QString()}));
        QVERIFY(!trilha.TrilhaAtiva());
        QVERIFY(triggersDaTrilha(*FBanco).empty());
        // Lists all the procedures by name, so it shows at once that the trail's own is gone and
        // that the others stayed, including SPXIBLM$DA_SUITE: in a LIKE pattern an unescaped "_"
        // stands for any character and so would match its X.
        QCOMPARE(
            textoDe(FBanco->valor(QStringLiteral(
                "SELECT LIST(N) FROM (SELECT TRIM(RDB$PROCEDURE_NAME) AS N FROM RDB$PROCEDURES "
                "ORDER BY 1)"))),
            QStringLiteral("GERACODIGO,SPXIBLM$DA_SUITE,SP_COMPUTADORES_EM_USO,"
                           "SP_EXCLUI_CON_TEMPO_EXCEDIDO,SP_INDEXAR"));
        // Tables, rows, view, generators and the log's own trigger stay; only the grants of
        // the dropped procedure go with it.
        auto semProcedure = [](const QStringList& objetos) {
            // Filters the lines that mention the dropped procedure out of both lists, since its
            // rights vanish with it. Everything else has to be equal, ids included.
            QStringList r;
            for (const QString& l : objetos)
                if (!l.contains(QLatin1String("SP_IBLM$INSERTOPERATIONLOG")))
                    r << l;
            return r;
        };
        QCOMPARE(semProcedure(catalogoFixo(*FBanco)), semProcedure(fixos));
        QCOMPARE(textoDe(FBanco->valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$LOGDATAVIEW"))),
                 linhasLog);
        // With nothing left to drop: no script, success.
        QVERIFY(trilha.DesativaTrilhaAuditoria(painel));
        // The recorder has been alive since before the first deactivation, so this covers both
        // calls: neither the real one nor the one with nothing to do shows a message.
        QVERIFY(gravador.textos().isEmpty());
    }

    // Names the catalogue holds as they are, whatever their case or characters: each is dropped
    // by itself, none is split into other statements, and one that cannot go is named while
    // the others go.
    void exclusaoPorNome_data() {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QStringList>("restantes");
        QTest::addColumn<QString>("falha");
        const QString tabela = QStringLiteral("CREATE TABLE T (ID INTEGER)");
        // The name is put into the statement as given, so rows that need quotes bring them along.
        // In SQL a quote inside a quoted name is written twice.
        auto trigger = [](const char* nome) {
            return QStringLiteral("CREATE TRIGGER %1 FOR T ACTIVE AFTER INSERT AS BEGIN END")
                .arg(QString::fromUtf8(nome));
        };
        auto procedure = [](const char* nome) {
            return QStringLiteral("CREATE PROCEDURE %1 AS BEGIN END").arg(QString::fromUtf8(nome));
        };
        QTest::newRow("trigger em caixa mista")
            << QStringList{tabela, trigger("\"IBLM$TRt_lower\""), trigger("IBLM$TRT_U")} << true
            << QStringList{"R:T"} << QString();
        // The second trigger's name contains what could be read as a separator followed by a DROP
        // statement. If names were joined into one script and split again, table V would
        // disappear; its presence in the result shows that the name stayed whole.
        QTest::newRow("separador do script no nome")
            << QStringList{tabela, QStringLiteral("CREATE TABLE V (ID INTEGER)"),
                           trigger("IBLM$TR"), trigger("\"IBLM$TR |#|@|*|DROP TABLE V\"")}
            << true << QStringList{"R:T", "R:V"} << QString();
        // The name ends in a tab, which is part of it. Only the padding blanks may be removed from
        // a catalogue name; a general trim would also take the tab and then look for a trigger
        // that does not exist.
        QTest::newRow("tabulação no fim do nome")
            << QStringList{tabela, trigger("\"IBLM$TR fim\t\"")} << true << QStringList{"R:T"}
            << QString();
        QTest::newRow("aspas no nome") << QStringList{tabela, trigger("\"IBLM$TR\"\"Q\"\"\"")}
                                       << true << QStringList{"R:T"} << QString();
        QTest::newRow("procedure com espaço")
            << QStringList{procedure("\"SP_IBLM$x y\""), procedure("SP_IBLM$INSERTOPERATIONLOG")}
            << true << QStringList() << QString();
        // USA_A calls SP_IBLM$USADA, so the server refuses to drop it. One free procedure is made
        // before it and one after, to show that the refusal neither undoes earlier drops nor stops
        // later ones. The overall result is still false.
        QTest::newRow("procedure em uso fica, as outras saem")
            << QStringList{procedure("\"SP_IBLM$antes\""), procedure("SP_IBLM$USADA"),
                           QStringLiteral("CREATE PROCEDURE USA_A AS BEGIN EXECUTE PROCEDURE "
                                          "SP_IBLM$USADA; END"),
                           procedure("SP_IBLM$DEPOIS")}
            << false << QStringList{"P:SP_IBLM$USADA"} << "SP_IBLM$USADA";
    }
    void exclusaoPorNome() {
        QFETCH(QStringList, preparo);
        QFETCH(bool, resultado);
        QFETCH(QStringList, restantes);
        QFETCH(QString, falha);
        // Each row gets an empty database of its own, so what is left over can be listed
        // completely and no name carries over to the next row.
        BancoTeste banco(BancoTeste::Esquema::Vazio);
        for (const QString& sql : preparo)
            banco.executa(sql);
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        GravadorMensagens gravador;
        PainelGravado painel;
        TTrilhaAuditoriaBD trilha(conexao);
        QCOMPARE(trilha.DesativaTrilhaAuditoria(painel), resultado);
        QVERIFY(!painel.excedeu);
        // One sorted list with a letter for the kind: P for procedures, R for tables, T for
        // triggers. The underscore is escaped so that it matches only itself, and the backslash is
        // doubled for C++. USA_A does not begin with the prefix and is therefore not listed.
        QCOMPARE(linhas(banco, QStringLiteral(
                                   "SELECT 'T:' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                   "RDB$TRIGGER_NAME LIKE 'IBLM$TR%' UNION ALL SELECT 'P:' || "
                                   "TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                                   "RDB$PROCEDURE_NAME LIKE 'SP\\_IBLM$%' ESCAPE '\\' UNION ALL "
                                   "SELECT 'R:' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
                 restantes);
        // False also in the row where a procedure stays behind: without triggers nothing is
        // recorded, so the trail does not count as active.
        QCOMPARE(trilha.TrilhaAtiva(), false);
        if (falha.isEmpty()) {
            QVERIFY(gravador.textos().isEmpty());
            return;
        }
        // One message for the whole run, not one for each name. It must contain the procedure that
        // stayed and, as checked below, neither of the two that were dropped.
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 16);
        const QString texto = gravador.textos().first();
        QVERIFY2(texto.contains(falha), qPrintable(texto));
        QVERIFY2(!texto.contains(QLatin1String("DEPOIS")) &&
                     !texto.contains(QLatin1String("antes")),
                 qPrintable(texto));
    }

    // An activation that stops half-way says so; applying again completes it.
    void ativacaoIncompleta() {
        // A separate database, because the shared one has already had its trail removed and this
        // slot needs a table on which the activation fails.
        BancoTeste banco;
        banco.executa(
            QStringLiteral("CREATE TABLE AAA_PRIMEIRA (ID INTEGER NOT NULL PRIMARY KEY)"));
        // A reserved word as column name: the server refuses the generated text.
        banco.executa(QStringLiteral("CREATE TABLE ZZZ_QUEBRA (\"DATE\" DATE)"));
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        GravadorMensagens gravador;
        PainelGravado painel;
        {
            TTrilhaAuditoriaBD trilha(conexao);
            // The server's error reaches the caller, and the panel must be hidden all the same, so
            // the activation has to tidy up on the way out.
            QVERIFY_THROWS_EXCEPTION(fb::ErroBanco, trilha.AtivaTrilhaAuditoria(painel));
            QVERIFY(!painel.visivel);
            // Active and complete are different questions: triggers already made before the
            // failure keep recording, so the trail is active, while the table that failed is
            // listed as pending.
            QVERIFY(trilha.TrilhaAtiva());
            QVERIFY(!trilha.Situacao().completa());
            QVERIFY(trilha.Situacao().tabelasPendentes.contains(QLatin1String("ZZZ_QUEBRA")));
        }
        {
            // A second object, which saw nothing of the failure, must reach the same answer. The
            // incomplete state is therefore read from the database and would also be noticed after
            // a restart.
            TTrilhaAuditoriaBD trilha(conexao);
            QVERIFY(trilha.TrilhaAtiva());
            QVERIFY(!trilha.Situacao().completa());
        }
        // With the table that caused the failure gone, an activation over the half-made trail has
        // to fill in what is missing, without a deactivation first.
        banco.executa(QStringLiteral("DROP TABLE ZZZ_QUEBRA"));
        TTrilhaAuditoriaBD trilha(conexao);
        QVERIFY(trilha.AtivaTrilhaAuditoria(painel));
        QVERIFY(trilha.Situacao().completa());
        // Checked after a failed and a successful activation on the same connection: neither may
        // leave it open.
        QVERIFY(!conexao.Connected());
    }
};

QTEST_MAIN(TstTrilhaAuditoria)
#include "tst_TrilhaAuditoria.moc"
