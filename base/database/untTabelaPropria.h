#pragma once

#include <QString>

class TSQLConnection;

// Tables the program keeps in the suite's database for itself, created on first need.

// Whether the table exists, on the open connection.
bool ExisteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela);
// Creates the table by p_Criacao (one statement, so a creation is whole or absent) when it is
// missing. Terminals racing to create it all end with it there; a creation that fails for
// another reason raises ErroScript.
void GaranteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela, const QString& p_Criacao);
