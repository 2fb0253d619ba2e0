#pragma once

#include "engines/update/untClienteFtp.h"
#include "engines/update/untListaLogAtualizacao.h"
#include "shell/update/untProgressoTransferencia.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QTimer;
class QWidget;
class TBackUp;
class TExclusaoBackups;
class TMIRAXUpdate;
class TPaginaAtualizacoes;

// What the updates need of the main window.
struct TLigacoesAtualizacao {
    // This terminal's identity (gv_NomeComputadorComMacAddres).
    QString Identidade;
    // The window's BackupEmExecucao: true when navigation may go on (it alerts otherwise).
    std::function<bool()> BackupEmExecucao;
    std::function<void(bool)> HabilitaBotoesMenu;
    // Shows the page "Atualizações".
    std::function<void()> MostraPagina;
    // The window's "Voltar": back to "Inicial", which also releases the suite's block.
    std::function<void()> Voltar;
    // The page of the connected computers (BtBtnUsuariosConectadosClick).
    std::function<void()> AbreComputadoresConectados;
    // The backup timer on or off as this terminal's backup settings say.
    std::function<void()> RestauraTimerBackup;
    // Called on every tick of the update timer on the update terminal: starts the lost-session
    // monitor, once per run of the program.
    std::function<void()> IniciaMonitorConexoes;
    // The history page of the maker's site.
    std::function<void()> AbreHistorico;
    // The full backup engine the scheduler uses, made by the start-up: the backup before a
    // database update is one of its backups, with its settings.
    std::function<TBackUp*()> MotorBackup;
    QTimer* TimerUpdate = nullptr;
    QTimer* TimerBackup = nullptr;
    // "Voltar" and "Minimizar", held off while the page works.
    QList<QPointer<QWidget>> ControlesJanela;
    // The side panel's mark of the update terminal and the label of the maker's test menu.
    QPointer<QWidget> ImgNova;
    QPointer<QWidget> LblTipoTeste;
    // The test menu's two modes.
    QPointer<QAction> AtualizacaoLocal;
    QPointer<QAction> AtualizarPelaInternet;
};

// The Updates workflow of the main window: opening the page, the search, the start and the
// continue steps, the maker's local mode, the hourly background check and its one alert per
// run, and the transfer progress. It owns the update object and the update server's client;
// one transfer at a time: a search asked for while the background check transfers waits for
// its end, and the check does not start while the page works.
class TFluxoAtualizacao : public QObject {
    Q_OBJECT
public:
    // p_Exclusao: the program's; the background check waits while a backup holds the main
    // connection.
    TFluxoAtualizacao(TLigacoesAtualizacao p_Ligacoes, const TExclusaoBackups& p_Exclusao,
                      TPaginaAtualizacoes* p_Pagina, QObject* p_Pai = nullptr);
    ~TFluxoAtualizacao() override;

    std::unique_ptr<TMIRAXUpdate> gv_MiraxUpdate;
    TClienteFtp IdFTPMIRAX;
    TProgressoTransferencia Progresso;
    TListaLogAtualizacao Log;

    // The block of the suite was attempted in this update and must be released on leaving.
    bool gv_BloqueouIP_Para_Atualizacao = false;
    bool gv_NotificouAtualizacaoSistema = false;
    bool gv_AtualizacaoLocal = false;
    // Database update starts refused because computers were connected.
    int gv_TentativasUpdateBancoDados = 0;

    // Start-up: the update object with its parameters and the server's account; on the update
    // terminal a block a crashed run left is released. Answers whether this is the update
    // terminal. Database errors pass on.
    bool Inicia();

    void BtBtnAtualizacoesClick();
    void btnBtnProcurarNovasAtualizacoesClick();
    void BtnIniciarAtualizacaoClick();
    void BtnAtualizacoes_ContinuarInfoBackupClick();
    void AtualizacaoLocalClick();
    void TimerUpdateTimer();

    void ReiniciaTelaAtualizacao();
    void LimpaProgresso();
    // Leaving the page (Voltar, Sair, the end of the program): the block attempted in this
    // update is released.
    void LiberaBloqueio();

    // The background check is transferring; a search waits for its end.
    bool VerificacaoEmAndamento() const { return FVerificando; }
    bool PesquisaAguardando() const { return FPesquisaAguardando; }

private:
    TMIRAXUpdate& update();
    void habilitaControlesJanela(bool p_Habilita);
    // TimerUpdate on, and the backup timer as its setting says.
    void religaTimers();
    void paraTimers();
    // Re-enabling the timers, the page reset and going back, as a finished or failed step ends.
    void encerra();
    void verificaEmSegundoPlano();
    void trabalha(const std::function<bool()>& p_Trabalho);
    void pesquisa();
    // The warning of a server reached without TLS, the first time the page opens in a run.
    void avisaSemTls();
    // The start with a database update pending: the block, the connected computers, the backup
    // notice. False when the user chose not to go on.
    bool preparaBanco();
    void atualizaSomenteModulos();
    void continua();
    // True only when every pending module and the client version file went through.
    bool atualizaModulos(bool p_Local);

    TLigacoesAtualizacao FLigacoes;
    const TExclusaoBackups& FExclusao;
    TPaginaAtualizacoes* FPagina;
    bool FVerificando = false;
    bool FPesquisaAguardando = false;
    // The page is searching or updating.
    bool FTrabalhando = false;
    // The last answer of the database on whether this is the update terminal.
    bool FEhTerminalAtualizacao = false;
    bool FAvisouSemTls = false;
};
