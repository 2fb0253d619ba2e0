#include "app/untPrograma.h"

#include "app/ufrmPrincipal.h"
#include "app/untAplicacao.h"
#include "app/untEncerramentoSinal.h"
#include "app/untJanelasMensagem.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "app/untLib_Rede.h"
#include "app/untLinhaComando.h"
#include "app/untMensagensLog.h"
#include "app/untProgramaSemJanela.h"
#include "database/untDMLocal_Server.h"
#include "platform/untInstanciaUnica.h"
#include "platform/untSinais.h"
#include "platform/untTravaPasta.h"
#include "update/untAtualizaDiduvu.h"

int ExecutaPrograma(int argc, char* argv[]) {
    if (const std::optional<int> codigo = TrataOpcaoAtualizacao(argc, argv))
        return *codigo;
    // Decided before any application object: without windows, nothing of the desktop loads.
    const TLinhaComando linha = TLinhaComando::Le(argc, argv);
    switch (linha.Modo) {
    case TLinhaComando::Modo::Encerra:
        return linha.Codigo;
    case TLinhaComando::Modo::SemJanela:
        return ExecutaSemJanela(argc, argv);
    case TLinhaComando::Modo::Estado:
        return ExecutaEstado(argc, argv, linha.Json);
    case TLinhaComando::Modo::BackupAgora:
        return ExecutaBackupAgora(argc, argv, linha.Slot);
    case TLinhaComando::Modo::Restaurar:
        return ExecutaRestaurar(argc, argv, linha.Ponto, linha.Destino);
    case TLinhaComando::Modo::ColocarNoLugar:
        return ExecutaColocarNoLugar(argc, argv, linha.Restaurado);
    case TLinhaComando::Modo::Janela:
        break;
    }
    TAplicacao aplicacao(argc, argv);
    InstalaJanelasMensagem();
    TInstanciaUnica instancia;
    if (!instancia.Registra())
        return 0;
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    if (!pasta.Registra()) {
        TMensagensLog::Registra(pasta.MensagemRecusa());
        MensagemSistema(pasta.MensagemRecusa(), IconeSistema::Aviso);
        return kSaidaOutraCopia;
    }
    if (!ImplantacaoCarregada())
        return 1;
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
