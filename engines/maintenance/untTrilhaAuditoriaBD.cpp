/*
 * Installs the fixed database objects of an audit trail, leaves the per-table triggers to
 * FTriggers, and takes triggers and procedures away again. Activation runs generators, log tables,
 * view, procedure and triggers in that order and stops at the first step that answers false. The
 * scripts draw on shared column lists, so that table, view and procedure agree. An operation that
 * runs to its end reads the catalogue again into FTrilhaAtiva and FSituacao, so the getters tell
 * what the database holds, not what was attempted. AplicaTrilhaAuditoria runs either operation on
 * an attachment of its own. The check of the daily password stands apart from the rest.
 */
#include "engines/maintenance/untTrilhaAuditoriaBD.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "base/database/untAnexoProprio.h"
#include "base/database/untConexao.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untTransacoesBancoDados.h"

#include <algorithm>

namespace {
const QString kQuebra = QStringLiteral("\r\n");

// Tables and views share RDB$RELATIONS, and a null RDB$VIEW_BLR marks a table. The text ends in an
// open comparison, which existe() completes with the name.
const QString kExisteTabela = QStringLiteral(
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND (RDB$SYSTEM_FLAG "
    "= 0 OR RDB$SYSTEM_FLAG IS NULL)  AND RDB$RELATION_NAME = ");
const QString kExisteView = QStringLiteral(
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE (NOT RDB$VIEW_BLR IS NULL) AND "
    "RDB$RELATION_NAME = ");
const QString kExisteGenerator =
    QStringLiteral("SELECT RDB$GENERATOR_ID FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ");

// In creation order: the foreign key of IBLM$COLUMNLOG references IBLM$OPERATIONLOG, which must
// exist by then. A name added here needs its own branch in ScriptTabela, and the maximum of 4 in
// criaTabelas has to follow.
const QStringList kTabelas{QStringLiteral("IBLM$METADATA"), QStringLiteral("IBLM$COLUMNLOGDEF"),
                           QStringLiteral("IBLM$OPERATIONLOG"), QStringLiteral("IBLM$COLUMNLOG")};

// The last statement gets the separator too, and an empty list gives an empty script.
QString script(const QStringList& p_Comandos) {
    QString s;
    for (const QString& c : p_Comandos)
        s += c + SeparadorScript();
    return s;
}

// PKEY1, PKEY1_VALUE ... PKEY5_VALUE, each followed by what p_Tipo gives for name and value.
QStringList colunasChave(const QString& p_Prefixo, const QString& p_TipoNome,
                         const QString& p_TipoValor) {
    // The prefix goes before both names of a pair: "OPERATIONLOG_" with empty types gives
    // OPERATIONLOG_PKEY1, OPERATIONLOG_PKEY1_VALUE and so on, ten entries in all.
    QStringList colunas;
    // The bound of 5 shapes the log table, the view and the procedure at once. Raising it does not
    // widen a table that already exists, while the procedure, rewritten at each activation, would
    // name the new columns and fail to compile there.
    for (int n = 1; n <= 5; ++n)
        colunas << p_Prefixo + QStringLiteral("PKEY%1").arg(n) + p_TipoNome
                << p_Prefixo + QStringLiteral("PKEY%1_VALUE").arg(n) + p_TipoValor;
    return colunas;
}

// The 19 columns that the procedure receives as parameters. ID and DATETIME are left out because
// the procedure supplies them itself. The order must match the names in ScriptView, which are
// paired with these by position.
const QStringList kColunasOperacao =
    QStringList{QStringLiteral("USER_NAME"), QStringLiteral("TABLE_NAME"),
                QStringLiteral("OPERATION")}
    << colunasChave(QString(), QString(), QString())
    << QStringList{QStringLiteral("TRANSACTIONID"),  QStringLiteral("CONNECTIONID"),
                   QStringLiteral("CLIENT_ADDRESS"), QStringLiteral("NETWORK_PROTOCOL"),
                   QStringLiteral("DB_NAME"),        QStringLiteral("ISOLATION_LEVEL")};

// Turns USER_NAME into o.USER_NAME for the view or :USER_NAME for the procedure, keeping the order
// of the list.
QStringList comPrefixo(const QString& p_Prefixo, const QStringList& p_Nomes) {
    QStringList r;
    for (const QString& n : p_Nomes)
        r << p_Prefixo + n;
    return r;
}

// Label and bar shown around an operation and hidden again however it ends.
class TExibicaoPainel {
public:
    explicit TExibicaoPainel(TPainelTrilha& p_Painel) : FPainel(p_Painel) {
        FPainel.Texto(QString());
        FPainel.Posicao(0);
        FPainel.Visivel(true);
    }
    ~TExibicaoPainel() {
        FPainel.Texto(QString());
        FPainel.Posicao(0);
        FPainel.Visivel(false);
    }
    // A copy would hide the panel when destroyed, while the original operation is still running.
    TExibicaoPainel(const TExibicaoPainel&) = delete;
    TExibicaoPainel& operator=(const TExibicaoPainel&) = delete;

private:
    TPainelTrilha& FPainel;
};

void iniciaEtapa(TPainelTrilha& p_Painel, const QString& p_Texto, int p_Maximo) {
    p_Painel.Texto(p_Texto);
    // The position goes back before the maximum changes, so a bar left at 4 by the tables is not
    // beyond the maximum of 1 that the view sets.
    p_Painel.Posicao(0);
    p_Painel.Maximo(p_Maximo);
}

// The panel of the thread of the windows as a worker calls it: each call handed over, in order.
class TPainelNaJanela : public TPainelTrilha {
public:
    explicit TPainelNaJanela(TPainelTrilha& p_Painel) : FPainel(&p_Painel) {}
    void Texto(const QString& p_Texto) override {
        // The closure captures the panel's pointer and the text by value, not this adapter, so a
        // call that runs later does not depend on the adapter still existing. The real panel must
        // outlive the calls.
        Tarefa::NaJanelaDepois([painel = FPainel, p_Texto] { painel->Texto(p_Texto); });
    }
    void Maximo(int p_Maximo) override {
        Tarefa::NaJanelaDepois([painel = FPainel, p_Maximo] { painel->Maximo(p_Maximo); });
    }
    void Posicao(int p_Posicao) override {
        Tarefa::NaJanelaDepois([painel = FPainel, p_Posicao] { painel->Posicao(p_Posicao); });
    }
    void Visivel(bool p_Visivel) override {
        Tarefa::NaJanelaDepois([painel = FPainel, p_Visivel] { painel->Visivel(p_Visivel); });
    }

private:
    TPainelTrilha* FPainel;
};
} // namespace

QString SenhaTrilhaDoDia(const QDate& p_Data, const QString& p_Palavra) {
    // The format pads the day to two digits: on the 7th this is "07" and the password is "07", the
    // word, "70". The month and year play no part.
    const QString dia = p_Data.toString(QStringLiteral("dd/MM/yyyy")).left(2);
    QString inverso = dia;
    std::reverse(inverso.begin(), inverso.end());
    return dia + p_Palavra + inverso;
}

ConferenciaSenhaTrilha ConfereSenhaTrilha(const QString& p_Digitada, const QDate& p_Data,
                                          const QString& p_Palavra) {
    const QString digitada = p_Digitada.trimmed();
    if (digitada.isEmpty())
        return ConferenciaSenhaTrilha::Vazia;
    // The word is tested first: with an empty one the expected text would be just the digits of
    // the day and their reverse, such as "0770", and typing that would pass. The comparison is
    // case-sensitive.
    if (p_Palavra.isEmpty() || digitada != SenhaTrilhaDoDia(p_Data, p_Palavra))
        return ConferenciaSenhaTrilha::Incorreta;
    return ConferenciaSenhaTrilha::Correta;
}

ConferenciaSenhaTrilha ConfereSenhaTrilha(const QString& p_Digitada) {
    return ConfereSenhaTrilha(p_Digitada, Relogio::hoje(),
                              TConfiguracaoImplantacao::Atual().SenhaTrilhaAuditoria);
}

TTrilhaAuditoriaBD::TTrilhaAuditoriaBD()
    : TTrilhaAuditoriaBD(TDMLocal_Server::Instancia()->SQLCon_Local_Server) {}

// The connection is kept by reference, here and in FTriggers, so it must outlive this object.
// Construction already queries the catalogue, so a database error can come out of it.
TTrilhaAuditoriaBD::TTrilhaAuditoriaBD(TSQLConnection& p_Conexao)
    : FConexao(p_Conexao), FTriggers(p_Conexao) {
    TAberturaConexao abertura(FConexao);
    leSituacao();
}

// Needs the connection open, which the callers see to. The two answers differ: one trigger is
// enough for the trail to be active, while Situacao() names the tables still without theirs, so a
// trail can be active and incomplete.
void TTrilhaAuditoriaBD::leSituacao() {
    FTrilhaAtiva = FTriggers.TrilhaAtiva();
    FSituacao = FTriggers.Situacao();
}

QString TTrilhaAuditoriaBD::ScriptTabela(const QString& p_Tabela) {
    if (p_Tabela == QLatin1String("IBLM$METADATA"))
        return script({
            QStringLiteral("CREATE TABLE IBLM$METADATA (NOTATION VARCHAR(31) NOT NULL, "
                           "NOTATIONVALUE VARCHAR(31) NOT NULL)"),
            QStringLiteral("ALTER TABLE IBLM$METADATA ADD CONSTRAINT PK_IBLM$METADATA PRIMARY "
                           "KEY (NOTATION)"),
            QStringLiteral("GRANT SELECT ON IBLM$METADATA TO PUBLIC"),
        });
    if (p_Tabela == QLatin1String("IBLM$COLUMNLOGDEF"))
        return script({
            QStringLiteral("CREATE TABLE IBLM$COLUMNLOGDEF (TABLE_NAME VARCHAR(31) NOT NULL, "
                           "OPERATION VARCHAR(1) NOT NULL, COLUMN_NAME VARCHAR(31) NOT NULL)"),
            QStringLiteral("ALTER TABLE IBLM$COLUMNLOGDEF ADD CONSTRAINT PK_IBLM$COLUMNLOGDEF "
                           "PRIMARY KEY (TABLE_NAME, OPERATION, COLUMN_NAME)"),
            QStringLiteral("GRANT ALL ON IBLM$COLUMNLOGDEF TO PUBLIC"),
        });
    // The key columns come out as "PKEY1 VARCHAR(31), PKEY1_VALUE VARCHAR(40)" up to the fifth
    // pair and accept null, so a shorter key leaves the rest empty. DATETIME has two indexes
    // because Firebird walks an index in one direction. The trigger stands at the highest
    // position, after other insert triggers, and its event reaches listeners when the transaction
    // commits.
    if (p_Tabela == QLatin1String("IBLM$OPERATIONLOG"))
        return script({
            QStringLiteral("CREATE TABLE IBLM$OPERATIONLOG (ID INTEGER NOT NULL, DATETIME "
                           "TIMESTAMP NOT NULL, USER_NAME VARCHAR(60) NOT NULL, TABLE_NAME "
                           "VARCHAR(31) NOT NULL, OPERATION VARCHAR(6) NOT NULL, ") +
                colunasChave(QString(), QStringLiteral(" VARCHAR(31)"),
                             QStringLiteral(" VARCHAR(40)"))
                    .join(QStringLiteral(", ")) +
                QStringLiteral(", TRANSACTIONID INTEGER, CONNECTIONID INTEGER, CLIENT_ADDRESS "
                               "VARCHAR(255), NETWORK_PROTOCOL VARCHAR(255), DB_NAME "
                               "VARCHAR(255), ISOLATION_LEVEL VARCHAR(255))"),
            QStringLiteral("ALTER TABLE IBLM$OPERATIONLOG ADD CONSTRAINT PK_IBLM$OPERATIONLOG "
                           "PRIMARY KEY (ID)"),
            QStringLiteral("CREATE ASC INDEX IBLM$OPERATIONLOG_ASC_IDX ON IBLM$OPERATIONLOG "
                           "(DATETIME)"),
            QStringLiteral("CREATE DESC INDEX IBLM$OPERATIONLOG_DESC_IDX ON IBLM$OPERATIONLOG "
                           "(DATETIME)"),
            QStringLiteral("CREATE TRIGGER TRI_IBLM$OPERATIONLOG_AI FOR IBLM$OPERATIONLOG") +
                kQuebra + QStringLiteral("ACTIVE AFTER INSERT POSITION 32767") + kQuebra +
                QStringLiteral("AS") + kQuebra + QStringLiteral("BEGIN") + kQuebra +
                QStringLiteral("  POST_EVENT 'IBO$DMLCACHE';") + kQuebra + QStringLiteral("END"),
            QStringLiteral("GRANT ALL ON IBLM$OPERATIONLOG TO PUBLIC"),
        });
    // Reached by any name not matched above, not just IBLM$COLUMNLOG. Deleting an operation
    // deletes its column rows through the cascade, so clearing IBLM$OPERATIONLOG is enough to
    // clear both.
    return script({
        QStringLiteral("CREATE TABLE IBLM$COLUMNLOG (ID INTEGER NOT NULL, OPERATIONLOG_ID "
                       "INTEGER NOT NULL, COLUMN_NAME VARCHAR(31), OLD_VALUE VARCHAR(8000), "
                       "NEW_VALUE VARCHAR(8000), OLD_VALUE_BLOB BLOB SUB_TYPE 1 SEGMENT SIZE 80, "
                       "NEW_VALUE_BLOB BLOB SUB_TYPE 1 SEGMENT SIZE 80)"),
        QStringLiteral("ALTER TABLE IBLM$COLUMNLOG ADD CONSTRAINT PK_IBLM$COLUMNLOG PRIMARY KEY "
                       "(ID)"),
        QStringLiteral("ALTER TABLE IBLM$COLUMNLOG ADD CONSTRAINT FK_IBLM$COLUMNLOG FOREIGN KEY "
                       "(OPERATIONLOG_ID) REFERENCES IBLM$OPERATIONLOG (ID) ON DELETE CASCADE"),
        QStringLiteral("GRANT SELECT, INSERT ON IBLM$COLUMNLOG TO PUBLIC"),
    });
}

// The outer join keeps an operation that has no column rows: it appears once with the COLUMNLOG_
// fields null. One that logged three columns appears three times, with its operation fields
// repeated.
QString TTrilhaAuditoriaBD::ScriptView() {
    const QStringList nomesOperacao =
        QStringList{QStringLiteral("OPERATIONLOG_ID"), QStringLiteral("OPERATIONLOG_DATETIME"),
                    QStringLiteral("OPERATIONLOG_USERNAME"),
                    QStringLiteral("OPERATIONLOG_TABLENAME"),
                    QStringLiteral("OPERATIONLOG_OPERATION")}
        << colunasChave(QStringLiteral("OPERATIONLOG_"), QString(), QString())
        << QStringList{QStringLiteral("OPERATIONLOG_TRANSACTIONID"),
                       QStringLiteral("OPERATIONLOG_CONNECTIONID"),
                       QStringLiteral("OPERATIONLOG_CLIENT_ADDRESS"),
                       QStringLiteral("OPERATIONLOG_NETWORK_PROTOCOL"),
                       QStringLiteral("OPERATIONLOG_DB_NAME"),
                       QStringLiteral("OPERATIONLOG_ISOLATION_LEVEL")};
    const QStringList nomesColuna{
        QStringLiteral("COLUMNLOG_ID"),          QStringLiteral("COLUMNLOG_OPERATIONLOG_ID"),
        QStringLiteral("COLUMNLOG_COLUMNNAME"),  QStringLiteral("COLUMNLOG_OLDVALUE"),
        QStringLiteral("COLUMNLOG_NEWVALUE"),    QStringLiteral("COLUMNLOG_OLDBLOBVALUE"),
        QStringLiteral("COLUMNLOG_NEWBLOBVALUE")};
    // Paired by position with nomesOperacao followed by nomesColuna: 2 + 19 + 7 sources for 21 + 7
    // names. Moving an entry in one list alone would put values under the wrong name without an
    // error when the types agree.
    const QStringList origens =
        comPrefixo(QStringLiteral("o."),
                   QStringList{QStringLiteral("ID"), QStringLiteral("DATETIME")}
                       << kColunasOperacao) +
        comPrefixo(QStringLiteral("c."),
                   {QStringLiteral("ID"), QStringLiteral("OPERATIONLOG_ID"),
                    QStringLiteral("COLUMN_NAME"), QStringLiteral("OLD_VALUE"),
                    QStringLiteral("NEW_VALUE"), QStringLiteral("OLD_VALUE_BLOB"),
                    QStringLiteral("NEW_VALUE_BLOB")});
    return script({
        QStringLiteral("CREATE VIEW IBLM$LOGDATAVIEW (") +
            (nomesOperacao + nomesColuna).join(QStringLiteral(", ")) +
            QStringLiteral(") AS SELECT ") + origens.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM IBLM$OPERATIONLOG o LEFT OUTER JOIN IBLM$COLUMNLOG c ON o.ID = "
                           "c.OPERATIONLOG_ID"),
        QStringLiteral("GRANT SELECT ON IBLM$LOGDATAVIEW TO PUBLIC"),
    });
}

QString TTrilhaAuditoriaBD::ScriptProcedure() {
    // The names must be those of kColunasOperacao, since the VALUES clause refers to the
    // parameters by putting a colon before that list. The sizes repeat those of the log table.
    const QStringList parametros =
        QStringList{QStringLiteral("USER_NAME varchar(60)"),
                    QStringLiteral("TABLE_NAME varchar(31)"),
                    QStringLiteral("OPERATION varchar(6)")}
        << colunasChave(QString(), QStringLiteral(" varchar(31)"), QStringLiteral(" varchar(40)"))
        << QStringList{QStringLiteral("TRANSACTIONID integer"),
                       QStringLiteral("CONNECTIONID integer"),
                       QStringLiteral("CLIENT_ADDRESS varchar(255)"),
                       QStringLiteral("NETWORK_PROTOCOL varchar(255)"),
                       QStringLiteral("DB_NAME varchar(255)"),
                       QStringLiteral("ISOLATION_LEVEL varchar(255)")};
    // The id is drawn before the insert so that it can be both stored and returned: with the
    // generator at 41, the row gets ID 42 and VAR_ID gives 42 back. There is no SUSPEND, so it is
    // called with EXECUTE PROCEDURE; a SELECT from it would give no row.
    const QStringList linhas{
        QStringLiteral("CREATE OR ALTER PROCEDURE SP_IBLM$INSERTOPERATIONLOG ("),
        QStringLiteral("    ") +
            parametros.join(QStringLiteral(",") + kQuebra + QStringLiteral("    ")),
        QStringLiteral(")"),
        QStringLiteral("RETURNS ("),
        QStringLiteral("    VAR_ID INTEGER)"),
        QStringLiteral("AS"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  VAR_ID = GEN_ID(IBLM$OPERATIONLOG_ID_GEN, 1);"),
        QStringLiteral("  INSERT INTO IBLM$OPERATIONLOG (ID, DATETIME, ") +
            kColunasOperacao.join(QStringLiteral(", ")) + QStringLiteral(")"),
        QStringLiteral("  VALUES (:VAR_ID, CURRENT_TIMESTAMP, ") +
            comPrefixo(QStringLiteral(":"), kColunasOperacao).join(QStringLiteral(", ")) +
            QStringLiteral(");"),
        QStringLiteral("END"),
    };
    // The INSERT right goes to the procedure itself, so a user needs just EXECUTE on it to log an
    // operation.
    return script({
        linhas.join(kQuebra),
        QStringLiteral("GRANT INSERT ON IBLM$OPERATIONLOG TO PROCEDURE SP_IBLM$INSERTOPERATIONLOG"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE SP_IBLM$INSERTOPERATIONLOG TO \"PUBLIC\""),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE SP_IBLM$INSERTOPERATIONLOG TO SYSDBA"),
    });
}

// One row is enough, so nothing is counted. Catalogue names are padded with blanks, which Firebird
// ignores in the comparison, so the plain name matches.
bool TTrilhaAuditoriaBD::existe(const QString& p_Consulta, const QString& p_Nome) {
    TSQLQuery q(FConexao, p_Consulta + TextoSQL(p_Nome));
    q.Open();
    const bool achou = !q.Eof();
    q.Close();
    return achou;
}

// The executor answers "OK" or the text of the problem; the text is shown here and becomes false,
// which ends the activation. A thrown fb::ErroBanco passes through to AtivaTrilhaAuditoria.
bool TTrilhaAuditoriaBD::rodaScript(const QString& p_Script) {
    const QString resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_Script, FConexao);
    if (resultado == QLatin1String("OK"))
        return true;
    MostraMensagem(0, resultado, 16);
    return false;
}

bool TTrilhaAuditoriaBD::criaGenerators(TPainelTrilha& p_Painel) {
    iniciaEtapa(p_Painel, QStringLiteral("Criando Generators"), 2);
    int posicao = 0;
    for (const QString& nome :
         {QStringLiteral("IBLM$COLUMNLOG_ID_GEN"), QStringLiteral("IBLM$OPERATIONLOG_ID_GEN")}) {
        // An existing generator is kept with its value. Starting it again from zero would hand out
        // ids already present in the log and break its primary key.
        if (!existe(kExisteGenerator, nome) &&
            !rodaScript(QStringLiteral("CREATE GENERATOR ") + nome + QStringLiteral(";")))
            return false;
        p_Painel.Posicao(++posicao);
    }
    return true;
}

bool TTrilhaAuditoriaBD::criaTabelas(TPainelTrilha& p_Painel) {
    iniciaEtapa(p_Painel, QStringLiteral("Criando tabelas de auditoria"), 4);
    int posicao = 0;
    for (const QString& tabela : kTabelas) {
        // A table found by name is left as it is, whatever its columns, so a change in
        // ScriptTabela does not reach databases that already have it.
        if (!existe(kExisteTabela, tabela) && !rodaScript(ScriptTabela(tabela)))
            return false;
        p_Painel.Posicao(++posicao);
    }
    return true;
}

bool TTrilhaAuditoriaBD::criaView(TPainelTrilha& p_Painel) {
    iniciaEtapa(p_Painel, QStringLiteral("Criando View"), 1);
    // Both log tables must exist by now, because the server resolves their columns when it creates
    // the view.
    if (!existe(kExisteView, QStringLiteral("IBLM$LOGDATAVIEW")) && !rodaScript(ScriptView()))
        return false;
    p_Painel.Posicao(1);
    return true;
}

bool TTrilhaAuditoriaBD::criaProcedure(TPainelTrilha& p_Painel) {
    iniciaEtapa(p_Painel, QStringLiteral("Criando Stored Procedures"), 2);
    p_Painel.Posicao(1);
    // No catalogue check here: CREATE OR ALTER replaces the procedure at each activation, so a
    // changed text reaches existing databases. It needs the generator and IBLM$OPERATIONLOG in
    // place to compile.
    if (!rodaScript(ScriptProcedure()))
        return false;
    p_Painel.Posicao(2);
    return true;
}

bool TTrilhaAuditoriaBD::criaTriggers(TPainelTrilha& p_Painel) {
    // Sets no maximum, unlike the other steps: the panel goes on to FTriggers still carrying the 2
    // of the procedure step.
    p_Painel.Texto(QStringLiteral("Criando Triggers"));
    p_Painel.Posicao(0);
    return FTriggers.CriaTriggers(p_Painel);
}

bool TTrilhaAuditoriaBD::AtivaTrilhaAuditoria(TPainelTrilha& p_Painel) {
    TAberturaConexao abertura(FConexao);
    bool resultado = false;
    {
        TExibicaoPainel exibicao(p_Painel);
        try {
            // The order follows the dependencies, and && skips the steps after a failure. If the
            // view fails, the generators and tables stay, and the next attempt finds them and goes
            // on from there.
            resultado = criaGenerators(p_Painel) && criaTabelas(p_Painel) && criaView(p_Painel) &&
                        criaProcedure(p_Painel) && criaTriggers(p_Painel);
        } catch (const fb::ErroBanco&) {
            // What stays in place counts as it is: the state is read again before raising.
            try {
                leSituacao();
            } catch (const fb::ErroBanco&) {
                // The first error is the one to report.
            }
            // Raises the first error again even when the second reading failed too, as that one
            // was handled inside its own block. In that case the state may still be the earlier
            // one.
            throw;
        }
    }
    leSituacao();
    // Steps that all answered true are not enough: one name left in tabelasPendentes makes this
    // false. The tables in tabelasRelatadas do not count against it.
    return resultado && FSituacao.completa();
}

bool TTrilhaAuditoriaBD::DesativaTrilhaAuditoria(TPainelTrilha& p_Painel) {
    TAberturaConexao abertura(FConexao);
    bool resultado = false;
    {
        TExibicaoPainel exibicao(p_Painel);
        // If a trigger could not be dropped, the procedures are not tried. The log tables, view
        // and generators are not touched, so the recorded history stays and a later activation
        // finds them.
        resultado = FTriggers.ExcluiTriggers(p_Painel) && FTriggers.ExcluiProcedures(p_Painel);
    }
    leSituacao();
    return resultado;
}

TResultadoTrilha AplicaTrilhaAuditoria(bool p_Ativar, const QStringList& p_Parametros,
                                       TPainelTrilha& p_Painel) {
    return NumAnexoProprio(p_Parametros, [&](TSQLConnection& p_Conexao) {
        TPainelNaJanela painel(p_Painel);
        TResultadoTrilha resultado;
        // Empty until the constructor succeeds. If it throws, ativa stays false and situacao stays
        // empty, for which completa() answers true, so sucesso and erro are what tell the outcome.
        std::optional<TTrilhaAuditoriaBD> trilha;
        try {
            trilha.emplace(p_Conexao);
            resultado.sucesso = p_Ativar ? trilha->AtivaTrilhaAuditoria(painel)
                                         : trilha->DesativaTrilhaAuditoria(painel);
        } catch (const std::exception& e) {
            // The error leaves the worker as text. The assignment to sucesso was not reached, so
            // it is still false.
            resultado.erro = QString::fromStdString(e.what());
        }
        // What an error left in place counts as it is: the operation read it again.
        if (trilha) {
            resultado.ativa = trilha->TrilhaAtiva();
            // Copied, since the getter returns a reference into trilha, which ends with this
            // function.
            resultado.situacao = trilha->Situacao();
        }
        return resultado;
    });
}
