#pragma once

#include "base/database/untConexao.h"

#include <QString>
#include <QStringList>
#include <functional>

// The text that ends every statement of a script: " |#|@|*|".
QString SeparadorScript();

// The statements of a script, in order: the pieces between separators that are not blank,
// each as it stands (blanks and line breaks before it included). A script without separator
// is one statement, even when blank.
QStringList DivideScript(const QString& p_Script);

// A script that failed: the database's error (mensagem() is the server's message) together
// with the runner's result text, so a caller that catches it can still show that text.
class ErroScript : public fb::ErroBanco {
public:
    ErroScript(const fb::ErroBanco& p_Erro, const QString& p_Resultado);
    const QString& resultado() const { return FResultado; }

private:
    QString FResultado;
};

class TTransacoesBancoDados {
public:
    // Runs the script's statements in one read-committed transaction of the open connection
    // and answers "OK" after the commit. A failure rolls everything back and raises ErroScript,
    // whose resultado() is "Erro ao executar Script" + the statement + "\r\n" + the server's
    // message; p_Resultado, when given, receives the result text before anything is raised.
    // A script with separators only runs nothing, is rolled back and answers
    // "Erro ao executar Script no banco de dados.\r\n" without raising.
    // p_AntesDoCommit, when given, runs in the script's last transaction once every statement
    // has run, so what it writes is committed with the script or not at all; a database error it
    // raises fails the script like one of its statements.
    static QString TDB_ExecutaScriptNoBanco(const QString& AScript,
                                            TSQLConnection& p_SQLConnnection,
                                            QString* p_Resultado = nullptr,
                                            const std::function<void()>& p_AntesDoCommit = {});

    // Runs one statement as it stands (no parameters, so PSQL ":VAR" stays) in the
    // connection's open transaction; on failure stores the server's message into
    // p_UltimoErroScript and raises the error again.
    static void ExecutaComando(const QString& p_Comando, TSQLConnection& p_SQLConnection,
                               QString& p_UltimoErroScript);
};
