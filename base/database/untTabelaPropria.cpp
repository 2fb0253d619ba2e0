/*
 * Checks for a table in Firebird's catalogue and creates it when missing, allowing for another
 * terminal doing the same at that moment.
 */
#include "base/database/untTabelaPropria.h"

#include "base/app/untTarefa.h"
#include "base/database/untComandoParametrizado.h"
#include "base/database/untConexao.h"
#include "base/database/untTransacoesBancoDados.h"

namespace {
// A creation that lost a race is tried again after the winner's commit had time to land.
constexpr int kTentativasCriacao = 4;
constexpr int kPausaCriacaoMs = 150;
} // namespace

bool ExisteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela) {
    TSQLQuery consulta(
        p_Conexao, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"));
    // Compared as the catalogue stores it: a table created with an unquoted name must be given in
    // upper case.
    consulta.ParamByName(QStringLiteral("NOME"), p_Tabela);
    consulta.Open();
    return !consulta.Eof();
}

void GaranteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela, const QString& p_Criacao) {
    for (int tentativa = 1;; ++tentativa) {
        if (ExisteTabela(p_Conexao, p_Tabela))
            return;
        try {
            ExecutaComandoNoBanco(p_Criacao, {}, p_Conexao);
            return;
        } catch (const ErroScript&) {
            if (tentativa == kTentativasCriacao) {
                // One last look, since the other terminal's creation may have landed; otherwise
                // the creation error goes to the caller.
                if (ExisteTabela(p_Conexao, p_Tabela))
                    return;
                throw;
            }
            // The pause grows with each attempt: 150, 300 and 450 ms.
            Tarefa::Pausa(kPausaCriacaoMs * tentativa);
        }
    }
}
