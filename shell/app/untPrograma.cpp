#include "app/untPrograma.h"

#include "app/ufrmPrincipal.h"
#include "app/untAplicacao.h"
#include "app/untConfiguracaoImplantacao.h"
#include "app/untEncerramentoSinal.h"
#include "app/untJanelasMensagem.h"
#include "app/untLib_Mensagem.h"
#include "database/untDMLocal_Server.h"
#include "platform/untInstanciaUnica.h"
#include "platform/untSinais.h"
#include "update/untAtualizaDiduvu.h"

int ExecutaPrograma(int argc, char* argv[]) {
    if (const std::optional<int> codigo = TrataOpcaoAtualizacao(argc, argv))
        return *codigo;
    TAplicacao aplicacao(argc, argv);
    InstalaJanelasMensagem();
    TInstanciaUnica instancia;
    if (!instancia.Registra())
        return 0;
    try {
        TConfiguracaoImplantacao::Atual();
    } catch (const ErroConfiguracaoImplantacao& e) {
        MensagemSistema(QString::fromStdString(e.what()), IconeSistema::Erro);
        return 1;
    }
    // Before the first attachment of the database client, which takes both signals over.
    TSinaisEncerramento sinais;
    TFrmPrincipal principal;
    TDMLocal_Server servidor;
    TDMLocal_Server_Usuario servidorUsuario;
    instancia.DefineAcao([&principal] { return principal.ConfigurarExecutar1Click(); });
    TEncerramentoPorSinal encerramento(sinais, [&principal] { principal.Encerra(); });
    principal.show();
    return aplicacao.exec();
}
