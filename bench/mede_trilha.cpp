// Times the audit trail's activation, for bench/trilha.
//   mede_trilha ativa <database>          the whole activation, as the page runs it
//   mede_trilha ddl <database> <file>     writes the same DDL as an isql-fb script
// The Firebird password comes from ISC_PASSWORD, never from the command line.

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/database/untFirebird.h"
#include "base/database/untTransacoesBancoDados.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {
// The activation reports its progress to a panel; this one discards it, so no display work enters
// the time.
class TPainelMudo : public TPainelTrilha {
public:
    void Texto(const QString&) override {}
    void Maximo(int) override {}
    void Posicao(int) override {}
    void Visivel(bool) override {}
};

// Only the connection's parameters are handed over; p_Conexao itself is not opened here, unlike in
// ddl.
int ativa(TSQLConnection& p_Conexao) {
    QElapsedTimer tempo;
    tempo.start();
    TPainelMudo painel;
    const TResultadoTrilha resultado = AplicaTrilhaAuditoria(true, p_Conexao.Params, painel);
    if (!resultado.sucesso) {
        std::fprintf(stderr, "ativação incompleta %s\n",
                     qPrintable(resultado.erro.value_or(QString())));
        return 1;
    }
    std::printf("programa_ativacao_ms=%lld\n", tempo.elapsed());
    return 0;
}

// Every statement the activation runs over a database without the trail, terminated by "^".
int ddl(TSQLConnection& p_Conexao, const QString& p_Arquivo) {
    // The list order is the script's execution order: generators, tables, view, procedure, then
    // triggers. Firebird resolves the names used in a view or a trigger body when it creates them,
    // so what they refer to has to come earlier.
    QStringList comandos{QStringLiteral("CREATE GENERATOR IBLM$COLUMNLOG_ID_GEN"),
                         QStringLiteral("CREATE GENERATOR IBLM$OPERATIONLOG_ID_GEN")};
    for (const char* tabela :
         {"IBLM$METADATA", "IBLM$COLUMNLOGDEF", "IBLM$OPERATIONLOG", "IBLM$COLUMNLOG"})
        comandos << DivideScript(TTrilhaAuditoriaBD::ScriptTabela(QString::fromLatin1(tabela)));
    comandos << DivideScript(TTrilhaAuditoriaBD::ScriptView())
             << DivideScript(TTrilhaAuditoriaBD::ScriptProcedure());
    p_Conexao.Open();
    TTriggersAuditoria triggers(p_Conexao);
    // Views have a VIEW_BLR and system tables a nonzero flag, so only user tables remain; a null
    // flag counts as a user table.
    TSQLQuery q(p_Conexao, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                          "RDB$VIEW_BLR IS NULL AND (RDB$SYSTEM_FLAG = 0 OR "
                                          "RDB$SYSTEM_FLAG IS NULL)"));
    // Names from the system tables can come padded with blanks, so they are trimmed; a padded name
    // would not match the lists of table names below. All are gathered and the query closed before
    // LeTabela uses the same connection.
    QStringList tabelas;
    for (q.Open(); !q.Eof(); q.Next())
        tabelas << q.FieldByName(QStringLiteral("RDB$RELATION_NAME")).toString().trimmed();
    q.Close();
    for (const QString& nome : tabelas) {
        if (TTriggersAuditoria::TabelasSemTrilha().contains(nome))
            continue;
        const TTabelaAuditada tabela = triggers.LeTabela(nome);
        // A table listed in TabelasComInsercao gets three triggers, in the order delete, insert,
        // update; the others get two, without the insert.
        std::vector<TipoTriggerTrilha> tipos{TipoTriggerTrilha::Delete};
        if (TTriggersAuditoria::TabelasComInsercao().contains(nome))
            tipos.push_back(TipoTriggerTrilha::Insert);
        tipos.push_back(TipoTriggerTrilha::Update);
        for (TipoTriggerTrilha tipo : tipos)
            comandos << TextoTriggerTrilha(tabela, tipo, TConjuntoLog());
    }
    p_Conexao.Close();
    QFile saida(p_Arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        return 1;
    // Trigger and procedure bodies contain semicolons, so the script needs another terminator or
    // isql would cut them at the first one.
    saida.write("SET TERM ^ ;\n");
    // One final semicolon is dropped before the new terminator is added: "CREATE VIEW ... ;" ends
    // as "CREATE VIEW ... ^". Trimming first puts that semicolon at the very end, where the
    // pattern looks for it. Latin-1 matches the character set main gives the connection.
    for (const QString& c : comandos)
        saida.write(
            (c.trimmed().remove(QRegularExpression(QStringLiteral(";$"))) + QStringLiteral("^\n"))
                .toLatin1());
    saida.write("SET TERM ; ^\n");
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The ddl form also needs the output file, which is read as args[2] below; this check keeps
    // that index valid.
    if (args.size() < 2 || (args[0] == QLatin1String("ddl") && args.size() != 3)) {
        std::fprintf(stderr, "uso: mede_trilha ativa|ddl <banco> [arquivo]\n");
        return 2;
    }
    // ConfiguraConexao is passed only the database and character set, so the password is placed in
    // the shared configuration beforehand.
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = qEnvironmentVariable("ISC_PASSWORD");
    TConfiguracaoImplantacao::Define(c);
    TSQLConnection conexao;
    TFirebird::ConfiguraConexao(conexao, args[1], QStringLiteral("ISO8859_1"));
    return args[0] == QLatin1String("ddl") ? ddl(conexao, args[2]) : ativa(conexao);
}
