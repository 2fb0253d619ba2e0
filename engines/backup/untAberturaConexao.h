#pragma once

#include "database/untConexao.h"

#include <exception>

// Opens a connection that is closed and closes it again at the end of the scope, also when an
// error leaves it; a connection that was open stays open.
class TAberturaConexao {
public:
    explicit TAberturaConexao(TSQLConnection& p_Conexao)
        : FConexao(p_Conexao), FEstavaAberta(p_Conexao.Connected()) {
        if (!FEstavaAberta)
            FConexao.Open();
    }
    ~TAberturaConexao() {
        if (FEstavaAberta)
            return;
        try {
            FConexao.Close();
        } catch (const std::exception&) {
            // The attachment of a lost server is already gone; the connection reads closed.
        }
    }
    TAberturaConexao(const TAberturaConexao&) = delete;
    TAberturaConexao& operator=(const TAberturaConexao&) = delete;

private:
    TSQLConnection& FConexao;
    bool FEstavaAberta;
};
