#pragma once

#include "base/database/untConexao.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

// Values bound to a statement's ":NOME" parameters.
using TParametrosSQL = std::vector<std::pair<QString, QVariant>>;

// Runs one statement with bound parameters as TDB_ExecutaScriptNoBanco runs a script: in one
// read-committed transaction of the open connection, committed when it ran and rolled back
// otherwise, so nothing is half-written. Answers "OK"; a failure raises ErroScript, whose
// resultado() is "Erro ao executar Script" + the statement + "\r\n" + the server's message, and
// p_Resultado, when given, receives the result text before anything is raised.
QString ExecutaComandoNoBanco(const QString& p_SQL, const TParametrosSQL& p_Parametros,
                              TSQLConnection& p_Conexao, QString* p_Resultado = nullptr);

// Times go to the database to the second, as their text form gave them.
QDateTime AoSegundo(const QDateTime& p_DataHora);
QTime AoSegundo(const QTime& p_Hora);
