#include "shell/app/untPrograma.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untMensagensLog.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untInstanciaUnica.h"
#include "base/platform/untSinais.h"
#include "base/platform/untTravaPasta.h"
#include "engines/app/untEncerramentoSinal.h"
#include "engines/app/untLinhaComando.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/app/untProgramaSemJanela.h"
#include "engines/update/untAtualizaDiduvu.h"
#include "shell/app/ufrmPrincipal.h"
#include "shell/app/untAplicacao.h"
#include "shell/app/untJanelasMensagem.h"

#include <QCoreApplication>
#include <cstring>

namespace {
// Told through the log and the standard error stream, as the windowless program tells its
// messages: there is no display for a box.
int RecusaSemTela(int argc, char* argv[]) {
    QCoreApplication aplicacao(argc, argv);
    InstalaMensagensLog();
    MensagemSistema(MensagemSemTela(), IconeSistema::Erro);
    return 1;
}
} // namespace

bool TelaDisponivel(const QProcessEnvironment& p_Ambiente, int argc, char* argv[]) {
    for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!p_Ambiente.value(QString::fromLatin1(variavel)).isEmpty())
            return true;
    // Qt reads the option with one dash or two.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

QString MensagemSemTela() {
    return QStringLiteral("O MIRAX DIDUVU não encontrou uma área de trabalho onde abrir sua janela "
                          "(DISPLAY e WAYLAND_DISPLAY vazias).\rSem área de trabalho, execute-o "
                          "com a opção --sem-janela.");
}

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
    if (!TelaDisponivel(QProcessEnvironment::systemEnvironment(), argc, argv))
        return RecusaSemTela(argc, argv);
    TAplicacao aplicacao(argc, argv);
    InstalaJanelasMensagem();
    TInstanciaUnica instancia;
    if (!instancia.Registra())
        return 0;
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    if (!pasta.Registra()) {
        TMensagensLog::Registra(pasta.MensagemRecusa());
        MensagemSistema(pasta.MensagemRecusa(), IconeSistema::Aviso);
        return pasta.OutraCopia() ? kSaidaOutraCopia : 1;
    }
    if (!ImplantacaoCarregada())
        return 1;
    // Before the first attachment of the database client, which takes both signals over.
    TSinaisEncerramento sinais;
    TFrmPrincipal principal;
    TDMLocal_Server servidor;
    TDMLocal_Server_Usuario servidorUsuario;
    instancia.DefineAcao([&principal] { return principal.ConfigurarExecutar1Click(); });
    // Nobody may be there to answer: a dialog open, or a backup's message, would hold the end.
    QObject::connect(&sinais, &TSinaisEncerramento::Recebido, [] { EncerraJanelasMensagem(); });
    TEncerramentoPorSinal encerramento(sinais, principal.Nucleo().Exclusao(),
                                       [&principal] { principal.Encerra(); });
    principal.show();
    return aplicacao.exec();
}
