#include "engines/update/untConexoesAtualizacao.h"

#include "base/database/untDMLocal_Server.h"

#include <QScopeGuard>
#include <stdexcept>

namespace {
// The run whose connections this thread uses; none on the thread of the windows.
thread_local ConexoesAtualizacao::TRodada* tRodada = nullptr;

void fecha(TSQLConnection* p_Conexao) {
    if (!p_Conexao)
        return;
    try {
        p_Conexao->Close();
    } catch (const std::exception&) {
        // The attachment of a lost server is already gone; the connection reads closed.
    }
}

// This thread's main connection; null before its data module exists.
TSQLConnection* principal() {
    if (tRodada)
        return tRodada->Principal();
    TDMLocal_Server* servidor = TDMLocal_Server::Instancia();
    return servidor ? &servidor->SQLCon_Local_Server : nullptr;
}
} // namespace

namespace ConexoesAtualizacao {
TSQLConnection& Principal() {
    TSQLConnection* conexao = principal();
    if (!conexao)
        throw std::logic_error("O módulo de dados do banco principal não foi criado.");
    return *conexao;
}

TSQLConnection* Usuario() {
    if (tRodada)
        return tRodada->Usuario();
    TDMLocal_Server_Usuario* usuario = TDMLocal_Server_Usuario::Instancia();
    return usuario ? &usuario->SQLCon_Local_Server_Usuario : nullptr;
}

TParametros TParametros::Atuais() {
    TParametros parametros;
    if (const TSQLConnection* conexao = principal())
        parametros.Principal = conexao->Params;
    if (const TSQLConnection* usuario = ConexoesAtualizacao::Usuario())
        parametros.Usuario = usuario->Params;
    return parametros;
}

TRodada::TRodada(const TParametros& p_Parametros) : FAnterior(tRodada) {
    if (p_Parametros.Principal) {
        FPrincipal = std::make_unique<TSQLConnection>();
        FPrincipal->Params = *p_Parametros.Principal;
    }
    if (p_Parametros.Usuario) {
        FUsuario = std::make_unique<TSQLConnection>();
        FUsuario->Params = *p_Parametros.Usuario;
    }
    tRodada = this;
}

TRodada::~TRodada() {
    tRodada = FAnterior;
    fecha(FUsuario.get());
    fecha(FPrincipal.get());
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
    fecha(principal());
    if (FComUsuario)
        fecha(Usuario());
}
} // namespace ConexoesAtualizacao
