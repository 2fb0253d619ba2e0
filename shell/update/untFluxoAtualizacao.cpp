/*
 * Drives the update page from button clicks and timer ticks. The search asks the server what is
 * pending, the start button sorts the result into a database or a modules-only run, and the
 * continue button makes the backup and applies the updates. The steps share one TMIRAXUpdate
 * object and one FTP client, so FTrabalhando and FVerificando keep a page step and the background
 * check apart. The search and start steps run inside trabalha, which restores the window and shows
 * errors. What the search stores in the update object decides the path of the later steps, so the
 * search has to come first.
 */
#include "shell/update/untFluxoAtualizacao.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/update/untBackupAntesAtualizacao.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untInicioAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"
#include "engines/update/untRestricaoIP.h"
#include "shell/app/untControlesPrincipal.h"
#include "shell/update/ufrmPaginaAtualizacoes.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace {
// In milliseconds, the unit QTimer uses: 3600000 / 60000 = 60 minutes. It is the shortest interval
// TimerUpdateTimer leaves on the timer.
constexpr int kUmaHora = 3600000;
constexpr int kTempoAlerta = 30000;
// The one result of MostraMensagem taken as consent. The questions below compare with it, so a
// different answer counts as a refusal.
constexpr int kRespostaSim = 6;
const QString kAlertaAtualizacoes = QStringLiteral("Existem atualizações disponíveis.");

// A running timer is left as it is: switching it on does not restart its interval.
void ligaTimer(QTimer* p_Timer, bool p_Ligado) {
    if (!p_Ligado)
        p_Timer->stop();
    else if (!p_Timer->isActive())
        p_Timer->start();
}

// An error that no message told the user about: the standard error box and the log.
void informaErro(const std::exception& p_Erro) {
    // This type marks an error the user has already been told of, so it gets neither a second box
    // nor a log line here.
    if (dynamic_cast<const ErroAtualizacaoInformado*>(&p_Erro))
        return;
    const QString texto = QString::fromStdString(p_Erro.what());
    GravaLog(QStringLiteral("Atualização: ") + texto);
    MensagemErroPadrao(texto);
}

// aberta is declared before consulta, so the query is destroyed first and the connection guard
// last. A database error is not caught here: it passes through preparaBanco to trabalha, which
// shows it and goes back.
int contaComputadoresEmUso() {
    TSQLConnection& conexao = ConexoesAtualizacao::Principal();
    const TAberturaConexao aberta(conexao);
    TSQLQuery consulta(conexao, QStringLiteral("SELECT COUNT(*) FROM SP_COMPUTADORES_EM_USO"));
    consulta.Open();
    return consulta.FieldByName(QStringLiteral("COUNT")).toInt();
}
} // namespace

// p_Ligacoes is moved into FLigacoes, so the body has to read the member and not the parameter.
// The history callback and the two mode actions are optional and tested before use, while
// TimerUpdate and TimerBackup are used elsewhere without a null test and must be set.
TFluxoAtualizacao::TFluxoAtualizacao(TLigacoesAtualizacao p_Ligacoes,
                                     const TExclusaoBackups& p_Exclusao,
                                     TPaginaAtualizacoes* p_Pagina, QObject* p_Pai)
    : QObject(p_Pai), Progresso(p_Pagina->GgAtualizacao, p_Pagina->STxtKBPS),
      FLigacoes(std::move(p_Ligacoes)), FExclusao(p_Exclusao), FPagina(p_Pagina) {
    setObjectName(QStringLiteral("FluxoAtualizacao"));
    Progresso.Liga(IdFTPMIRAX);
    // The callback captures this and draws on FPagina, so the page has to outlive any change made
    // to Log.
    Log.OnAlteracao = [this] { FPagina->MostraLog(Log); };
    connect(FPagina->btnBtnProcurarNovasAtualizacoes, &QPushButton::clicked, this,
            &TFluxoAtualizacao::btnBtnProcurarNovasAtualizacoesClick);
    connect(FPagina->BtnIniciarAtualizacao, &QPushButton::clicked, this,
            &TFluxoAtualizacao::BtnIniciarAtualizacaoClick);
    connect(FPagina->BtnAtualizacoes_ContinuarInfoBackup, &QPushButton::clicked, this,
            &TFluxoAtualizacao::BtnAtualizacoes_ContinuarInfoBackupClick);
    if (FLigacoes.AbreHistorico)
        connect(FPagina->LblHistoricoAtualizacoes, &TRotuloClicavel::Clique, this,
                FLigacoes.AbreHistorico);
    if (FLigacoes.AtualizacaoLocal)
        connect(FLigacoes.AtualizacaoLocal, &QAction::triggered, this,
                &TFluxoAtualizacao::AtualizacaoLocalClick);
    // The check mark and the mode agree: the internet item ends the local mode.
    if (FLigacoes.AtualizarPelaInternet)
        connect(FLigacoes.AtualizarPelaInternet, &QAction::triggered, this,
                [this] { gv_AtualizacaoLocal = false; });
    connect(FLigacoes.TimerUpdate, &QTimer::timeout, this, &TFluxoAtualizacao::TimerUpdateTimer);
}

// Defined here because the header only forward-declares TMIRAXUpdate, and unique_ptr needs the
// complete type to delete it.
TFluxoAtualizacao::~TFluxoAtualizacao() = default;

TMIRAXUpdate& TFluxoAtualizacao::update() {
    // Created on first use, so a click or a tick works even when Inicia has not run. Callers hold
    // the returned reference through a whole step, so gv_MiraxUpdate must not be reset during one.
    if (!gv_MiraxUpdate)
        gv_MiraxUpdate = std::make_unique<TMIRAXUpdate>();
    return *gv_MiraxUpdate;
}

bool TFluxoAtualizacao::Inicia() {
    IniciaAtualizacoes(gv_MiraxUpdate);
    ConfiguraClienteFtp(IdFTPMIRAX);
    // Kept in a field because BtBtnAtualizacoesClick uses the last answer to decide whether
    // TimerUpdate runs again.
    FEhTerminalAtualizacao = TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FLigacoes.Identidade);
    if (!FEhTerminalAtualizacao)
        return false;
    LiberaBloqueioDeixado();
    return true;
}

void TFluxoAtualizacao::habilitaControlesJanela(bool p_Habilita) {
    // A QPointer turns null when its widget is destroyed, so controls that are already gone are
    // skipped.
    for (const QPointer<QWidget>& controle : FLigacoes.ControlesJanela)
        if (controle)
            controle->setEnabled(p_Habilita);
}

void TFluxoAtualizacao::religaTimers() {
    ligaTimer(FLigacoes.TimerUpdate, true);
    FLigacoes.RestauraTimerBackup();
}

void TFluxoAtualizacao::paraTimers() {
    FLigacoes.TimerUpdate->stop();
    FLigacoes.TimerBackup->stop();
}

// The page reset also ends the local mode, so a step must have finished reading
// gv_AtualizacaoLocal before it gets here. Going back comes last, once the timers run and the page
// is clean.
void TFluxoAtualizacao::encerra() {
    religaTimers();
    ReiniciaTelaAtualizacao();
    FLigacoes.Voltar();
}

void TFluxoAtualizacao::LimpaProgresso() {
    Progresso.LimpaProgresso();
}

void TFluxoAtualizacao::ReiniciaTelaAtualizacao() {
    FPagina->Reinicia();
    Log.Limpa();
    if (FLigacoes.AtualizarPelaInternet)
        FLigacoes.AtualizarPelaInternet->setChecked(true);
    // Set by hand because setChecked does not emit triggered, the signal that the internet item's
    // handler listens to.
    gv_AtualizacaoLocal = false;
}

void TFluxoAtualizacao::AtualizacaoLocalClick() {
    // Checked explicitly so that choosing the item a second time cannot leave it unmarked while
    // the mode is on.
    if (FLigacoes.AtualizacaoLocal)
        FLigacoes.AtualizacaoLocal->setChecked(true);
    gv_AtualizacaoLocal = true;
}

void TFluxoAtualizacao::BtBtnAtualizacoesClick() {
    if (!FLigacoes.BackupEmExecucao())
        return;
    paraTimers();
    // Restores the timers on each way out, by the early return or by an exception too.
    // FEhTerminalAtualizacao is read when the guard runs, so a fresh answer of no keeps
    // TimerUpdate off.
    const auto fim = qScopeGuard([this] {
        ligaTimer(FLigacoes.TimerUpdate, FEhTerminalAtualizacao);
        FLigacoes.RestauraTimerBackup();
    });
    update();
    // Asked again on each opening, since the answer may have changed since the start-up or the
    // last tick.
    FEhTerminalAtualizacao = TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FLigacoes.Identidade);
    if (!FEhTerminalAtualizacao) {
        if (FLigacoes.ImgNova)
            FLigacoes.ImgNova->hide();
        if (FLigacoes.LblTipoTeste)
            FLigacoes.LblTipoTeste->setEnabled(false);
        MostraMensagem(0, QStringLiteral("Este computador não é um Servidor de Atualizações."), 64);
        FLigacoes.Voltar();
        return;
    }
    FLigacoes.HabilitaBotoesMenu(false);
    LimpaProgresso();
    ReiniciaTelaAtualizacao();
    FLigacoes.MostraPagina();
    FPagina->MostraSubPagina(FPagina->TbShtAtualizacao_Procurar);
    // What the last discovery, the background check's too, found missing.
    FPagina->MostraAvisoModulosLegados(update().FAVISO_MODULOS_LEGADOS);
    avisaSemTls();
    const ConexoesAtualizacao::TFechamento fecha(false);
    FPagina->LblVersaoBanco->setText(QStringLiteral("Versão Banco de Dados: ") +
                                     TMIRAXUpdate::RetornaVersaoBanco());
}

// Once a run: whoever opens the page knows what plain FTP gives away.
void TFluxoAtualizacao::avisaSemTls() {
    if (!IdFTPMIRAX.SemTls || FAvisouSemTls)
        return;
    // Set before the message, so opening the page again while it is up cannot show a second one.
    FAvisouSemTls = true;
    MostraMensagem(0,
                   QStringLiteral("O servidor de atualizações está configurado sem TLS "
                                  "(ServidorAtualizacaoSemTls=S): o usuário, a senha e os "
                                  "arquivos das atualizações trafegam sem criptografia, e quem "
                                  "estiver no caminho pode lê-los ou trocá-los."),
                   48);
}

void TFluxoAtualizacao::btnBtnProcurarNovasAtualizacoesClick() {
    FPagina->btnBtnProcurarNovasAtualizacoes->setEnabled(false);
    habilitaControlesJanela(false);
    // The window controls stay disabled while the search waits. The guard in
    // verificaEmSegundoPlano starts it later, and trabalha enables them again when it ends.
    if (FVerificando) {
        // One transfer at a time: the search runs once the background check is over.
        FPesquisaAguardando = true;
        Progresso.DefineStatus(QStringLiteral("Aguardando a verificação de atualizações em "
                                              "andamento..."));
        return;
    }
    pesquisa();
}

// One piece of the page's work: the window is given back however it ends, an error is shown,
// and the page goes back when the work says so or fails.
void TFluxoAtualizacao::trabalha(const std::function<bool()>& p_Trabalho) {
    // Makes TimerUpdateTimer skip its ticks. It is still set while the error box is open, so no
    // check starts behind the box.
    FTrabalhando = true;
    // True from the start: if p_Trabalho throws, the assignment below never happens and the page
    // goes back.
    bool volta = true;
    {
        // The inner block ends before encerra is called, so the controls are enabled and the title
        // is restored by the time the window goes back.
        const auto fim = qScopeGuard([this] {
            FTrabalhando = false;
            habilitaControlesJanela(true);
            Progresso.RestauraTitulo();
        });
        try {
            volta = p_Trabalho();
        } catch (const std::exception& e) {
            informaErro(e);
        }
    }
    if (volta)
        encerra();
}

void TFluxoAtualizacao::pesquisa() {
    trabalha([this] {
        // A block still held is released, never forgotten.
        LiberaBloqueio();
        // When something is found the timers stay off, because returning false skips encerra. They
        // are switched on again by the encerra of a later step.
        paraTimers();
        FPagina->PnlStatusConexaoAtualizacao->show();
        QStringList lista;
        TMIRAXUpdate& u = update();
        const bool encontrou = ConexoesAtualizacao::NumaRodada([&] {
            return TMIRAXUpdate::ExisteAtualizacaoDisponivel(
                IdFTPMIRAX, u, lista, true, FPagina->ImgConectandoServidor,
                FPagina->ImgVerificandoAtualizacoes, TMIRAXUpdate::kImagensConexao,
                Progresso.gv_BytesToTransfer);
        });
        // Placed before the test of the result, so the notice is also on the page when nothing was
        // found.
        FPagina->MostraAvisoModulosLegados(update().FAVISO_MODULOS_LEGADOS);
        if (!encontrou) {
            FPagina->MostraEtapa(TEtapaAtualizacao::NadaEncontrado);
            MostraMensagem(0, QStringLiteral("Nenhuma atualização disponível no momento."), 64);
            // True tells trabalha to go back. False, further down, keeps the page open on the list
            // of updates.
            return true;
        }
        FPagina->MostraEtapa(TEtapaAtualizacao::Encontrou);
        LimpaProgresso();
        FPagina->MostraSubPagina(FPagina->TbShtAtualizacoes_Atualizacoes);
        FPagina->MostraAtualizacoes(lista);
        return false;
    });
}

void TFluxoAtualizacao::BtnIniciarAtualizacaoClick() {
    trabalha([this] {
        const auto limpaStatus = qScopeGuard([this] { Progresso.DefineStatus(QString()); });
        FPagina->BtnIniciarAtualizacao->setEnabled(false);
        // An earlier start may have left the block in place, for instance when it ended on the
        // page of connected computers. It is released before preparaBanco asks for a new one.
        LiberaBloqueio();
        FPagina->GgAtualizacao->setValue(0);
        habilitaControlesJanela(false);
        FPagina->MostraImagemPasso(FPagina->imgImgAtualizacaoBancoDados, 1);
        TMIRAXUpdate& u = update();
        // The database comes first, even when modules are pending too: continua handles those
        // after it. preparaBanco answers whether to stay, the opposite of what trabalha expects,
        // hence the negation.
        if (u.TEM_ATUALIZACAO_BANCO())
            return !preparaBanco();
        if (u.TEM_ATUALIZACAO_MODULO() || u.TEM_ATUALIZACAO_MODULO_LEGADO()) {
            atualizaSomenteModulos();
            return true;
        }
        return false;
    });
}

// Returns true both when the backup notice is shown and when the connected computers' page was
// opened. In the second case a false would make trabalha call encerra and leave the page just
// opened.
bool TFluxoAtualizacao::preparaBanco() {
    Progresso.DefineStatus(QStringLiteral("Bloqueando acesso"));
    bool bloqueou = false;
    // An exception counts as a block that failed: it is logged, and the question below lets the
    // user decide.
    try {
        bloqueou = RestricaoIP_Para_Atualizacao(QStringLiteral("B"));
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Bloqueio do acesso para a atualização: ") +
                 QString::fromStdString(e.what()));
    }
    // Set even if the attempt failed or threw, so that LiberaBloqueio still asks for the release
    // afterwards.
    gv_BloqueouIP_Para_Atualizacao = true;
    Progresso.DefineStatus(QString());
    // Users may be working: going on without the block is the user's choice, never silent.
    if (!bloqueou &&
        MostraMensagem(0,
                       QStringLiteral("Não foi possível bloquear o acesso ao sistema\r\npara que "
                                      "se possa fazer as atualizações.\r\nDeseja continuar "
                                      "assim mesmo?"),
                       36) != kRespostaSim)
        return false;
    if (contaComputadoresEmUso() > 0) {
        // The first refusal only informs; later starts ask. With two computers connected and the
        // counter at 0, the first start shows the message, stores 1 and opens their page. The
        // second resets it to 0 and asks: a yes goes on to the backup notice, a no stores 1 again,
        // so the next start asks once more.
        if (gv_TentativasUpdateBancoDados == 0) {
            MostraMensagem(0, QStringLiteral("Existem computadores conectados no sistema."), 16);
            gv_TentativasUpdateBancoDados = 1;
            FLigacoes.AbreComputadoresConectados();
            return true;
        }
        gv_TentativasUpdateBancoDados = 0;
        if (MostraMensagem(0,
                           QStringLiteral("Existem computadores conectados no sistema.\r\n"
                                          "Atualizar o Banco de Dados assim mesmo?"),
                           36) != kRespostaSim) {
            gv_TentativasUpdateBancoDados = 1;
            FLigacoes.AbreComputadoresConectados();
            return true;
        }
    }
    FPagina->MostraSubPagina(FPagina->TbShtAtualizacoes_InfoBackup);
    return true;
}

bool TFluxoAtualizacao::atualizaModulos(bool p_Local) {
    TMIRAXUpdate& u = update();
    ConexoesAtualizacao::NumaRodada([&] {
        TMIRAXUpdate::AtualizaModulos(u, IdFTPMIRAX, Log, p_Local, Progresso.gv_BytesToTransfer,
                                      [this](const QString& p_Texto) {
                                          // The text may arrive on a worker's thread, and widgets
                                          // may only be touched on the window's thread.
                                          Tarefa::NaJanela(
                                              [&] { Progresso.DefineStatus(p_Texto); });
                                      });
    });
    // Completeness is read from the update object after the round, not from what the round
    // returns.
    return u.ATUALIZACAO_MODULOS_COMPLETA();
}

void TFluxoAtualizacao::atualizaSomenteModulos() {
    FPagina->MostraSubPagina(FPagina->TbShtAtualizacoes_Log);
    FPagina->MostraEtapa(TEtapaAtualizacao::ModulosEmAndamento);
    // Modules alone always come from the server.
    if (!atualizaModulos(false))
        return;
    FPagina->MostraEtapa(TEtapaAtualizacao::Concluida);
    MensagemSistema(QStringLiteral("Atualizações efetuadas com sucesso"), IconeSistema::Informacao);
}

// Does not use trabalha, which would end the exception in its own message. Here the exception is
// thrown on after the page is closed, so it reaches whoever called the slot.
void TFluxoAtualizacao::BtnAtualizacoes_ContinuarInfoBackupClick() {
    FTrabalhando = true;
    habilitaControlesJanela(false);
    // However the run ends, the page starts over and the window goes back, which releases the
    // block; an error then reaches the standard error box.
    const auto termina = [this] {
        FTrabalhando = false;
        habilitaControlesJanela(true);
        Progresso.DefineStatus(QString());
        Progresso.RestauraTitulo();
        encerra();
    };
    try {
        continua();
    } catch (...) {
        termina();
        throw;
    }
    // Also reached when continua gives up early, as it does after an empty backup result or an
    // incomplete step.
    termina();
}

// Runs in a fixed order: backup, database, modules. A step that does not succeed returns at once,
// so the later ones do not run and the success message is not shown.
void TFluxoAtualizacao::continua() {
    FPagina->BtnAtualizacoes_ContinuarInfoBackup->setEnabled(false);
    FPagina->MostraSubPagina(FPagina->TbShtAtualizacoes_Log);
    TMIRAXUpdate& u = update();
    if (u.TEM_ATUALIZACAO_BANCO()) {
        // Nothing touches the database before its backup is complete.
        if (BackupAntesDaAtualizacao(u.FVERSAOBANCOLOCAL, u.FPASTA_UPDATE, Log).isEmpty())
            return;
        // A false result stops here, so no module is replaced after a database update that did not
        // go through.
        if (!ConexoesAtualizacao::NumaRodada([&] {
                return TMIRAXUpdate::AtualizaBancoDeDados(u, IdFTPMIRAX, Log, gv_AtualizacaoLocal,
                                                          Progresso.gv_BytesToTransfer);
            }))
            return;
    }
    FPagina->MostraImagemPasso(FPagina->imgImgAtualizacaoBancoDados, 2);
    if (u.TEM_ATUALIZACAO_MODULO() || u.TEM_ATUALIZACAO_MODULO_LEGADO()) {
        FPagina->MostraImagemPasso(FPagina->imgImgAtualizacaoModulos, 1);
        // Follows the local mode, unlike atualizaSomenteModulos. The flag is still valid here
        // because encerra, which clears it, runs after continua.
        if (!atualizaModulos(gv_AtualizacaoLocal))
            return;
    }
    FPagina->MostraEtapa(TEtapaAtualizacao::Concluida);
    MostraMensagem(0, QStringLiteral("Atualizações concluídas com sucesso."), 64);
}

void TFluxoAtualizacao::LiberaBloqueio() {
    if (!gv_BloqueouIP_Para_Atualizacao)
        return;
    // Cleared before the attempt, so a step followed by going back releases once. A failed release
    // is reported to the user and not tried again by the next call.
    gv_BloqueouIP_Para_Atualizacao = false;
    if (RestricaoIP_Para_Atualizacao(QStringLiteral("L")))
        return;
    MostraMensagem(0,
                   QStringLiteral("Não foi possível liberar o acesso ao sistema MIRAX.\r\nO acesso "
                                  "será liberado quando o MIRAX Diduvu for iniciado novamente "
                                  "neste computador."),
                   48);
}

void TFluxoAtualizacao::TimerUpdateTimer() {
    // The page works with the same object and client; the check waits for the next tick.
    if (FTrabalhando || FVerificando)
        return;
    update();
    try {
        FEhTerminalAtualizacao = TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(FLigacoes.Identidade);
    } catch (const std::exception& e) {
        // An error on a tick goes to the log only, with no box. The timer keeps running, so the
        // next tick asks again.
        GravaLog(QStringLiteral("Verificação de atualizações: ") +
                 QString::fromStdString(e.what()));
        return;
    }
    if (!FEhTerminalAtualizacao) {
        // With the timer stopped, ticks no longer ask the database. Opening the page on what has
        // become the update terminal starts it again.
        FLigacoes.TimerUpdate->stop();
        if (FLigacoes.ImgNova)
            FLigacoes.ImgNova->hide();
        if (FLigacoes.LblTipoTeste)
            FLigacoes.LblTipoTeste->setEnabled(false);
        return;
    }
    if (FLigacoes.IniciaMonitorConexoes)
        FLigacoes.IniciaMonitorConexoes();
    if (FLigacoes.ImgNova)
        FLigacoes.ImgNova->show();
    if (FLigacoes.LblTipoTeste)
        FLigacoes.LblTipoTeste->setEnabled(true);
    // Lets the first tick come early and later ones hourly: 60000 becomes 3600000, while 7200000
    // stays as it is.
    if (FLigacoes.TimerUpdate->interval() < kUmaHora)
        FLigacoes.TimerUpdate->setInterval(kUmaHora);
    // Tested after the steps above, so once the alert was shown the ticks still refresh the
    // terminal's marks but contact the server no more.
    if (gv_NotificouAtualizacaoSistema)
        return;
    // A backup holds the main connection, which the check would reopen.
    if (FExclusao.FazendoBackup() || FExclusao.BackupIncrementalEmExecucao())
        return;
    verificaEmSegundoPlano();
}

void TFluxoAtualizacao::verificaEmSegundoPlano() {
    // Set before the transfer starts, because clicks and ticks can arrive during it: a search then
    // queues itself and a tick returns.
    FVerificando = true;
    const auto fim = qScopeGuard([this] {
        FVerificando = false;
        Progresso.RestauraTitulo();
        if (FPesquisaAguardando) {
            FPesquisaAguardando = false;
            // Runs from the event loop, after this function has unwound and FVerificando is false.
            // With this as context, Qt drops the call if the object is destroyed first.
            QTimer::singleShot(0, this, &TFluxoAtualizacao::pesquisa);
        }
    });
    QStringList lista;
    // A separate count, so the check leaves Progresso.gv_BytesToTransfer, which belongs to the
    // page's transfers, alone.
    quint32 bytes = 0;
    TMIRAXUpdate& u = update();
    // With nothing found the notified flag stays false, so the next tick checks again.
    if (!ConexoesAtualizacao::NumaRodada([&] {
            return TMIRAXUpdate::ExisteAtualizacaoDisponivel(IdFTPMIRAX, u, lista, false, nullptr,
                                                             nullptr, TMIRAXUpdate::kImagensConexao,
                                                             bytes);
        }))
        return;
    gv_NotificouAtualizacaoSistema = true;
    MostraAlerta(kAlertaAtualizacoes, kTempoAlerta);
}
