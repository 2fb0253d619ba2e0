#pragma once

#include "base/app/untTarefa.h"
#include "base/database/untConexao.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The suite's two long-lived connections, as the update steps use them. On the thread of a run
// (TRodada) they are the run's own.
namespace ConexoesAtualizacao {
// The main database's connection. Raises std::logic_error before its data module exists.
TSQLConnection& Principal();
// The user database's connection; null for a suite without one.
TSQLConnection* Usuario();

// What a run's own connections are made from, taken on the thread of the windows from the
// program's connections as they are now.
struct TParametros {
    // None before the main database's data module exists.
    std::optional<QStringList> Principal;
    // None for a suite without a user database.
    std::optional<QStringList> Usuario;

    static TParametros Atuais();
};

// The connections of one run of an update step on a worker, made there: while it lives,
// Principal() and Usuario() answer them on that thread, so no attachment of the windows'
// thread is used by two threads. Closed when it ends.
class TRodada {
public:
    explicit TRodada(const TParametros& p_Parametros);
    ~TRodada();
    TRodada(const TRodada&) = delete;
    TRodada& operator=(const TRodada&) = delete;

    TSQLConnection* Principal() { return FPrincipal.get(); }
    TSQLConnection* Usuario() { return FUsuario.get(); }

private:
    std::unique_ptr<TSQLConnection> FPrincipal;
    std::unique_ptr<TSQLConnection> FUsuario;
    TRodada* FAnterior;
};

// Runs p_Trabalho on a worker with connections of its own, made from the program's as they are
// now, and answers its result (or raises its error) here; the thread of the windows serves its
// events meanwhile.
template <typename F> auto NumaRodada(F&& p_Trabalho) {
    return Tarefa::Aguarda([parametros = TParametros::Atuais(), &p_Trabalho] {
        const TRodada rodada(parametros);
        return p_Trabalho();
    });
}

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
