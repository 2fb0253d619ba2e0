#include "engines/maintenance/untTriggersAuditoria.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/database/untComandoParametrizado.h"
#include "base/database/untTransacoesBancoDados.h"

namespace {
// Tables and views are both rows of RDB$RELATIONS; a null RDB$VIEW_BLR picks the tables. User
// objects may carry 0 or null as system flag, so both are accepted.
const QString kTabelasUsuario =
    QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                   "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL)");

// The catalogue pads its names with blanks at the end; anything else belongs to the name.
QString texto(const TSQLQuery& p_Consulta, const QString& p_Campo) {
    const QString valor = p_Consulta.FieldByName(p_Campo).toString();
    qsizetype fim = valor.size();
    while (fim > 0 && valor[fim - 1] == u' ')
        --fim;
    return valor.left(fim);
}

// The first column of every row.
QStringList coluna(TSQLConnection& p_Conexao, const QString& p_SQL, const QString& p_Campo) {
    // The values are copied out and the query is closed before returning, so callers can run
    // scripts while they go through the list. No rows give an empty list.
    TSQLQuery q(p_Conexao, p_SQL);
    QStringList valores;
    for (q.Open(); !q.Eof(); q.Next())
        valores << texto(q, p_Campo);
    q.Close();
    return valores;
}

// The comparison is exact and case-sensitive, so the name must be passed as the catalogue stores
// it, already trimmed.
bool exigeInsercao(const QString& p_Tabela) {
    return TTriggersAuditoria::TabelasComInsercao().contains(p_Tabela);
}

std::vector<TipoTriggerTrilha> tiposDa(const QString& p_Tabela) {
    if (exigeInsercao(p_Tabela))
        return {TipoTriggerTrilha::Delete, TipoTriggerTrilha::Insert, TipoTriggerTrilha::Update};
    return {TipoTriggerTrilha::Delete, TipoTriggerTrilha::Update};
}
} // namespace

// Only a reference is kept, so the connection must outlive this object.
TTriggersAuditoria::TTriggersAuditoria(TSQLConnection& p_Conexao) : FConexao(p_Conexao) {}

// The first four entries are the log tables themselves: a trigger on them would record the writing
// of the log. The list is built at the first call and lives until the program ends, so the
// returned reference stays valid.
const QStringList& TTriggersAuditoria::TabelasSemTrilha() {
    static const QStringList lista{
        QStringLiteral("IBLM$METADATA"),
        QStringLiteral("IBLM$COLUMNLOGDEF"),
        QStringLiteral("IBLM$OPERATIONLOG"),
        QStringLiteral("IBLM$COLUMNLOG"),
        QStringLiteral("AGENDA_CX"),
        QStringLiteral("ATEND_ATOS_AUX"),
        QStringLiteral("ATEND_CONFIG_TERM"),
        QStringLiteral("ATEND_SENHA"),
        QStringLiteral("TABRIM"),
        QStringLiteral("LIBERATRANSACAO"),
        QStringLiteral("ORCA_ESCRITURA"),
        QStringLiteral("ORCA_IMOVEIS"),
        QStringLiteral("ORCA_SERVICOS"),
        QStringLiteral("SEMAFORO"),
        QStringLiteral("TEXTOPADRAO"),
        QStringLiteral("TRANSACAO"),
        QStringLiteral("UC_MENSAGENS"),
        QStringLiteral("UC_RESTRICAO_IP"),
        QStringLiteral("UC_USERSLOGGED"),
        QStringLiteral("UC_VERSAO"),
        QStringLiteral("VERSAOBD"),
    };
    return lista;
}

// A name missing from the database has no effect, because a run goes through the catalogue's
// tables and only looks names up here. A name put in both lists would get no trigger in a full
// run, as the exclusion is tested first.
const QStringList& TTriggersAuditoria::TabelasComInsercao() {
    static const QStringList lista{
        QStringLiteral("ATOS_TJ"),
        QStringLiteral("AROGOESCR"),
        QStringLiteral("AROGOPROC"),
        QStringLiteral("AVERBACASAMENTO"),
        QStringLiteral("AVERBALIVROE"),
        QStringLiteral("AVERBANASC"),
        QStringLiteral("AVERBAOBITOS"),
        QStringLiteral("CASAMENTO"),
        QStringLiteral("CLIENTE"),
        QStringLiteral("CLIENTEESCR"),
        QStringLiteral("CLIENTELIVROE"),
        QStringLiteral("CLIENTEPROC"),
        QStringLiteral("CLIENTE_FOTO"),
        QStringLiteral("CLIENTE_IMOVEL"),
        QStringLiteral("COMPARECIMENTO"),
        QStringLiteral("ESCRITURA"),
        QStringLiteral("ESCRITURA_BASECALC"),
        QStringLiteral("ETNIA"),
        QStringLiteral("FEITO"),
        QStringLiteral("FIRMA"),
        QStringLiteral("FIRMA_PJ"),
        QStringLiteral("FIRMA_PJ_RENOVACAO"),
        QStringLiteral("FIRMA_RENOVACAO"),
        QStringLiteral("GEMEO"),
        QStringLiteral("IMOVEL"),
        QStringLiteral("JUIZ"),
        QStringLiteral("LIVROE"),
        QStringLiteral("LIVRO_DEP_PREVIO"),
        QStringLiteral("LIVRO_DIARIO_AUX"),
        QStringLiteral("NASCIMENTO"),
        QStringLiteral("NASC_SOCIOAFETIVO"),
        QStringLiteral("NOIVA"),
        QStringLiteral("NOIVO"),
        QStringLiteral("OBITO"),
        QStringLiteral("PJ_AVERBACAO"),
        QStringLiteral("PJ_PROTOCOLO"),
        QStringLiteral("PJ_REGISTRO"),
        QStringLiteral("PR_CERT_TITULOS"),
        QStringLiteral("PR_CUSTAS_INTEGRACAO"),
        QStringLiteral("PR_INTIMACAO"),
        QStringLiteral("PR_PEDIDO_CERTIDAO"),
        QStringLiteral("PR_REQ_CANCELAMENTO"),
        QStringLiteral("PR_REQ_TITULOS"),
        QStringLiteral("PR_SUST_SUSP"),
        QStringLiteral("PROCURACAO"),
        QStringLiteral("RESTRICAO_DNV"),
        QStringLiteral("RESTRICAO_PESSOA"),
        QStringLiteral("SOCIOS_PJ"),
        QStringLiteral("TD_AVERBACAO"),
        QStringLiteral("TD_BENS"),
        QStringLiteral("TD_DOCUMENTOS"),
        QStringLiteral("TD_PROTOCOLO"),
        QStringLiteral("TD_REGISTRO"),
        QStringLiteral("UC_PERMISSOES"),
        QStringLiteral("UC_PERMISSOESEX"),
    };
    return lista;
}

// One trigger is enough, so a run that stopped halfway already counts as active; Situacao tells
// how far it got. COUNT answers one row even when nothing matches, which is why the value is read
// without an Eof test.
bool TTriggersAuditoria::TrilhaAtiva() {
    TSQLQuery q(FConexao, QStringLiteral("SELECT COUNT(*) AS TOT_TRIG FROM RDB$TRIGGERS WHERE "
                                         "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) AND "
                                         "(RDB$TRIGGER_NAME LIKE 'IBLM$TR%')"));
    q.Open();
    const bool ativa = q.FieldByName(QStringLiteral("TOT_TRIG")).toInt() > 0;
    q.Close();
    return ativa;
}

// Read once per object and then kept, since the text of each trigger needs it. The flag is set
// even when the query finds no row; the initial values of FConjunto then stand.
const TConjuntoLog& TTriggersAuditoria::conjuntoLog() {
    if (FConjuntoLido)
        return FConjunto;
    // The log tables and the procedure declare no character set: they take the database's.
    TSQLQuery q(FConexao, QStringLiteral("SELECT C.RDB$CHARACTER_SET_ID AS ID, "
                                         "C.RDB$BYTES_PER_CHARACTER AS BYTES FROM RDB$DATABASE D "
                                         "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_NAME = "
                                         "COALESCE(D.RDB$CHARACTER_SET_NAME, 'NONE')"));
    q.Open();
    if (!q.Eof()) {
        FConjunto.id = q.FieldByName(QStringLiteral("ID")).toInt();
        // WIN1252 takes 1 byte per character and gives true; UTF8 is catalogued with 4 and gives
        // false.
        FConjunto.umByte = q.FieldByName(QStringLiteral("BYTES")).toInt() == 1;
    }
    q.Close();
    FConjuntoLido = true;
    return FConjunto;
}

// Covers the whole database, not one table: Firebird trigger names are unique across tables, so a
// clash can come from another table.
std::map<QString, QString> TTriggersAuditoria::triggersDaTrilha() {
    TSQLQuery q(FConexao, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME FROM "
                                         "RDB$TRIGGERS WHERE RDB$TRIGGER_NAME LIKE 'IBLM$TR%'"));
    std::map<QString, QString> triggers;
    for (q.Open(); !q.Eof(); q.Next())
        triggers[texto(q, QStringLiteral("RDB$TRIGGER_NAME"))] =
            texto(q, QStringLiteral("RDB$RELATION_NAME"));
    q.Close();
    return triggers;
}

TTabelaAuditada TTriggersAuditoria::LeTabela(const QString& p_Tabela) {
    TTabelaAuditada tabela;
    tabela.nome = p_Tabela;
    TSQLQuery q(FConexao,
                QStringLiteral("SELECT A.RDB$FIELD_NAME AS NOME_DO_CAMPO, C.RDB$TYPE_NAME AS TIPO, "
                               "B.RDB$FIELD_SUB_TYPE AS SUBTIPO, B.RDB$CHARACTER_SET_ID AS "
                               "CONJUNTO, B.RDB$CHARACTER_LENGTH AS TAMANHO, B.RDB$FIELD_LENGTH "
                               "AS BYTES FROM RDB$RELATION_FIELDS A, RDB$FIELDS B, RDB$TYPES C "
                               "WHERE (A.RDB$RELATION_NAME = ") +
                    TextoSQL(p_Tabela) +
                    QStringLiteral(") AND (B.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE) AND "
                                   "(C.RDB$TYPE = B.RDB$FIELD_TYPE) AND "
                                   "(C.RDB$FIELD_NAME = 'RDB$FIELD_TYPE') "));
    // The braces fill TColunaAuditada by position, so this order must follow its fields. Length is
    // kept both in characters and in bytes: a VARCHAR(10) in UTF8 gives 10 and 40.
    for (q.Open(); !q.Eof(); q.Next())
        tabela.colunas.push_back(
            {texto(q, QStringLiteral("NOME_DO_CAMPO")), texto(q, QStringLiteral("TIPO")).toUpper(),
             texto(q, QStringLiteral("SUBTIPO")), q.FieldByName(QStringLiteral("CONJUNTO")).toInt(),
             q.FieldByName(QStringLiteral("TAMANHO")).toInt(),
             q.FieldByName(QStringLiteral("BYTES")).toInt()});
    q.Close();
    // The key columns are the segments of the index behind the primary key constraint. A table
    // without a primary key leaves chave empty.
    tabela.chave = coluna(FConexao,
                          QStringLiteral("SELECT RDB$FIELD_NAME AS CHAVE FROM "
                                         "RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS S WHERE "
                                         "(C.RDB$RELATION_NAME = ") +
                              TextoSQL(p_Tabela) +
                              QStringLiteral(") AND (C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') AND "
                                             "S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "),
                          QStringLiteral("CHAVE"));
    return tabela;
}

// The first obstacle found is the one answered: table name, then column names, then trigger names.
// It only compares what it is given, which lets creation and the coverage report share it and use
// the same reasons.
QString
TTriggersAuditoria::impedimento(const TTabelaAuditada& p_Tabela,
                                const std::map<QString, QString>& p_TriggersExistentes) const {
    if (!NomeSemAspas(p_Tabela.nome))
        return QStringLiteral("o nome da tabela exige aspas");
    for (const TColunaAuditada& c : p_Tabela.colunas)
        if (!NomeSemAspas(c.nome))
            return QStringLiteral("o nome da coluna \"%1\" exige aspas").arg(c.nome);
    for (TipoTriggerTrilha tipo : tiposDa(p_Tabela.nome)) {
        const QString nome = NomeTriggerTrilha(p_Tabela.nome, tipo);
        const auto existente = p_TriggersExistentes.find(nome);
        // A trigger of this name on the same table is no obstacle. On another table it is, since
        // the name cannot serve both.
        if (existente != p_TriggersExistentes.end() && existente->second != p_Tabela.nome)
            return QStringLiteral("a trigger %1 já pertence à tabela %2")
                .arg(nome, existente->second);
    }
    return QString();
}

// The runner's text is shown here when it is not "OK", so a caller that gets false only has to
// stop.
bool TTriggersAuditoria::rodaScript(const QString& p_Script) {
    const QString resultado =
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_Script + SeparadorScript(), FConexao);
    if (resultado == QLatin1String("OK"))
        return true;
    MostraMensagem(0, resultado, 16);
    return false;
}

// True covers both a table that got its triggers and one left out with a reason; false means that
// a script failed. The exclusion list is not consulted here, so a direct call must not pass an
// excluded table.
bool TTriggersAuditoria::CriaTriggersTabela(const QString& p_Tabela) {
    // Serves direct calls, as CriaTriggers has just loaded the map. While the database has no
    // trail trigger the map stays empty and is read again, at the cost of one query.
    if (FTriggersExistentes.empty())
        FTriggersExistentes = triggersDaTrilha();
    const TTabelaAuditada tabela = LeTabela(p_Tabela);
    const QString motivo = impedimento(tabela, FTriggersExistentes);
    if (!motivo.isEmpty()) {
        FRelatadas.push_back({p_Tabela, motivo});
        return true;
    }
    // Delete first, then insert, then update: the update trigger marks a finished table.
    for (TipoTriggerTrilha tipo : tiposDa(p_Tabela)) {
        if (!rodaScript(TextoTriggerTrilha(tabela, tipo, conjuntoLog())))
            return false;
        // Recorded at once, so that a later table of the same run that needs this name is reported
        // instead of colliding with it.
        FTriggersExistentes[NomeTriggerTrilha(p_Tabela, tipo)] = p_Tabela;
    }
    return true;
}

bool TTriggersAuditoria::CriaTriggers(TPainelTrilha& p_Painel) {
    FRelatadas.clear();
    FTriggersExistentes = triggersDaTrilha();
    const QStringList tabelas =
        coluna(FConexao, kTabelasUsuario, QStringLiteral("RDB$RELATION_NAME"));
    p_Painel.Maximo(static_cast<int>(tabelas.size()));
    int posicao = 0;
    for (const QString& tabela : tabelas) {
        p_Painel.Posicao(++posicao);
        if (TabelasSemTrilha().contains(tabela))
            continue;
        if (!CriaTriggersTabela(tabela))
            return false;
    }
    if (!FRelatadas.empty()) {
        QStringList linhas;
        for (const TTabelaRelatada& r : FRelatadas)
            linhas << r.tabela + QStringLiteral(": ") + r.motivo;
        MostraMensagem(0,
                       QStringLiteral("Tabelas que ficaram sem trilha de auditoria:\r\n") +
                           linhas.join(QStringLiteral("\r\n")),
                       48);
    }
    return true;
}

// One query brings the columns of all the tables, instead of one LeTabela per table. Only the
// column names are filled in, as impedimento looks at nothing else of a column.
TSituacaoTrilha TTriggersAuditoria::Situacao() {
    std::map<QString, TTabelaAuditada> tabelas;
    for (const QString& nome :
         coluna(FConexao, kTabelasUsuario, QStringLiteral("RDB$RELATION_NAME")))
        if (!TabelasSemTrilha().contains(nome))
            tabelas[nome].nome = nome;
    TSQLQuery q(FConexao, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM "
                                         "RDB$RELATION_FIELDS"));
    for (q.Open(); !q.Eof(); q.Next()) {
        // Columns of views, system tables and excluded tables find no entry here and are passed
        // over.
        const auto tabela = tabelas.find(texto(q, QStringLiteral("RDB$RELATION_NAME")));
        if (tabela == tabelas.end())
            continue;
        TColunaAuditada c;
        c.nome = texto(q, QStringLiteral("RDB$FIELD_NAME"));
        tabela->second.colunas.push_back(c);
    }
    q.Close();
    const std::map<QString, QString> triggers = triggersDaTrilha();
    TSituacaoTrilha situacao;
    for (const auto& [nome, tabela] : tabelas) {
        const QString motivo = impedimento(tabela, triggers);
        const auto atualizacao = triggers.find(NomeTriggerTrilha(nome, TipoTriggerTrilha::Update));
        // Each table lands in one group, and an obstacle outranks existing triggers. Of 10 tables,
        // 2 with an obstacle and 5 others with their update trigger leave 3 pending.
        if (!motivo.isEmpty())
            situacao.tabelasRelatadas.push_back({nome, motivo});
        else if (atualizacao != triggers.end() && atualizacao->second == nome)
            ++situacao.tabelasComTriggers;
        else
            situacao.tabelasPendentes << nome;
    }
    return situacao;
}

// Each name is dropped by a statement of its own, quoted as the catalogue holds it: a name in
// mixed case, with blanks or with the script separator inside is still that one object, and one
// that cannot be dropped leaves the others to go.
bool TTriggersAuditoria::excluiObjetos(TPainelTrilha& p_Painel, const QString& p_Texto,
                                       const QString& p_SQL, const QString& p_Comando) {
    p_Painel.Texto(p_Texto);
    p_Painel.Posicao(0);
    const QStringList nomes = coluna(FConexao, p_SQL, QStringLiteral("NOME"));
    p_Painel.Maximo(static_cast<int>(nomes.size()));
    QStringList falhas;
    int posicao = 0;
    for (const QString& nome : nomes) {
        p_Painel.Posicao(++posicao);
        try {
            ExecutaComandoNoBanco(p_Comando + IdentificadorSQL(nome), {}, FConexao);
        } catch (const ErroScript& erro) {
            falhas << nome + QStringLiteral(": ") + erro.mensagem();
        }
    }
    if (falhas.isEmpty())
        return true;
    MostraMensagem(0,
                   QStringLiteral("Não foi possível excluir da trilha de auditoria:\r\n") +
                       falhas.join(QStringLiteral("\r\n")),
                   16);
    return false;
}

// The filter is the one TrilhaAtiva counts with, so that test turns false once these drops
// succeed. TRI_IBLM$OPERATIONLOG_AI, the log table's own trigger, does not begin with the prefix
// and stays.
bool TTriggersAuditoria::ExcluiTriggers(TPainelTrilha& p_Painel) {
    return excluiObjetos(p_Painel, QStringLiteral("Excluindo Triggers"),
                         QStringLiteral("SELECT RDB$TRIGGER_NAME AS NOME FROM RDB$TRIGGERS WHERE "
                                        "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) AND "
                                        "(RDB$TRIGGER_NAME LIKE 'IBLM$TR%')"),
                         QStringLiteral("DROP TRIGGER "));
}

// SP_IBLM$INSERTOPERATIONLOG is among the names this finds. Each doubled backslash is a single one
// by the time the database reads the pattern.
bool TTriggersAuditoria::ExcluiProcedures(TPainelTrilha& p_Painel) {
    // "_" is a LIKE wildcard: escaped, so only the trail's own procedures match.
    return excluiObjetos(p_Painel, QStringLiteral("Excluindo Procedures"),
                         QStringLiteral("SELECT RDB$PROCEDURE_NAME AS NOME FROM RDB$PROCEDURES "
                                        "WHERE (RDB$PROCEDURE_NAME LIKE 'SP\\_IBLM$%' ESCAPE "
                                        "'\\')"),
                         QStringLiteral("DROP PROCEDURE "));
}
