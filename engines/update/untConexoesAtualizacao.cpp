#include "engines/update/untConexoesAtualizacao.h"

#include "base/database/untDMLocal_Server.h"

#include <QScopeGuard>
#include <stdexcept>

namespace {
void fecha(TSQLConnection* p_Conexao) {
    if (!p_Conexao)
        return;
    try {
        p_Conexao->Close();
    } catch (const std::exception&) {
        // The attachment of a lost server is already gone; the connection reads closed.
    }
}
} // namespace

namespace ConexoesAtualizacao {
TSQLConnection& Principal() {
    TDMLocal_Server* servidor = TDMLocal_Server::Instancia();
    if (!servidor)
        throw std::logic_error("O módulo de dados do banco principal não foi criado.");
    return servidor->SQLCon_Local_Server;
}

TSQLConnection* Usuario() {
    TDMLocal_Server_Usuario* usuario = TDMLocal_Server_Usuario::Instancia();
    return usuario ? &usuario->SQLCon_Local_Server_Usuario : nullptr;
}

void EmTransacao(TSQLConnection& p_Conexao, const std::function<void()>& p_Trabalho) {
    fb::OpcoesTransacao opcoes = p_Conexao.opcoesTransacao();
    opcoes.leituraConfirmada = true;
    p_Conexao.StartTransaction(opcoes);
    // The error that stopped the work matters more than a rollback the server refuses.
    auto desfaz = qScopeGuard([&] {
        try {
            if (p_Conexao.InTransaction())
                p_Conexao.Rollback();
        } catch (const fb::ErroBanco&) {
        }
    });
    p_Trabalho();
    p_Conexao.Commit();
}

TFechamento::~TFechamento() {
    fecha(TDMLocal_Server::Instancia() ? &Principal() : nullptr);
    if (FComUsuario)
        fecha(Usuario());
}
} // namespace ConexoesAtualizacao
