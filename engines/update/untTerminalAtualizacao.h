#pragma once

#include <QString>
#include <optional>

class TSQLConnection;

// The terminal that applies the suite's updates: CAMPO_VAR of PARAMETRO_SISTEMA row 6 as the
// database records it (not trimmed), read on p_Conexao as it is; none without the row or when
// the value is NULL.
std::optional<QString> TerminalAtualizacao(TSQLConnection& p_Conexao);
