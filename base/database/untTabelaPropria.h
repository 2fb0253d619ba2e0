#pragma once

#include <QString>

class TSQLConnection;

// Tables of the program's own in the suite's database, made by it when missing. Every call
// works on an open connection; database errors reach the caller.

bool ExisteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela);

// Creates the table by p_Criacao (one statement, so that a creation is whole or absent) when it
// is missing, in a transaction of its own: once this returns, any later transaction sees it.
// Two terminals may try at the same moment: the one whose creation loses finds the other's
// table and goes on.
void GaranteTabela(TSQLConnection& p_Conexao, const QString& p_Tabela, const QString& p_Criacao);
