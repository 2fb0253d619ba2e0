/*
 * Reads one parameter row, answering nullopt for a missing row or a NULL value, while an empty
 * text still comes back as a string.
 */
#include "engines/update/untTerminalAtualizacao.h"

#include "base/database/untConexao.h"

std::optional<QString> TerminalAtualizacao(TSQLConnection& p_Conexao) {
    TSQLQuery consulta(
        p_Conexao,
        QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 6"));
    consulta.Open();
    if (consulta.Eof())
        return std::nullopt;
    const QVariant valor = consulta.FieldByName(QStringLiteral("CAMPO_VAR"));
    if (valor.isNull())
        return std::nullopt;
    return valor.toString();
}
