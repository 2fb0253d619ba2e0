#pragma once

#include "base/database/untConexao.h"

#include <functional>

// The suite's two long-lived connections, as the update steps use them.
namespace ConexoesAtualizacao {
// The main database's connection. Raises std::logic_error before its data module exists.
TSQLConnection& Principal();
// The user database's connection; null for a suite without one.
TSQLConnection* Usuario();

// Runs p_Trabalho in one read-committed transaction of the open connection: committed when it
// returns, rolled back when it raises (the error passes on).
void EmTransacao(TSQLConnection& p_Conexao, const std::function<void()>& p_Trabalho);

// Closes the main connection, and with p_ComUsuario also the user connection, when the scope
// ends, also when an error leaves it.
class TFechamento {
public:
    explicit TFechamento(bool p_ComUsuario) : FComUsuario(p_ComUsuario) {}
    ~TFechamento();
    TFechamento(const TFechamento&) = delete;
    TFechamento& operator=(const TFechamento&) = delete;

private:
    bool FComUsuario;
};
} // namespace ConexoesAtualizacao
