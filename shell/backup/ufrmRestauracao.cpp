/*
 * Builds the restore page and runs its two long operations: restoring a chosen point into a new
 * file, and putting that file in the place of the current database. Abre reads the available
 * points into FSuite and the list shows them through the filter. Both operations go through
 * inicia, which locks the page, starts the work and calls a finishing method when it ends;
 * progress comes back as queued calls and the outcome in a shared result object. FRestaurado links
 * the two steps: a successful restore sets it, and the second step stays disabled while it is
 * empty. FCancelar is the flag the work polls to learn of a cancel.
 */
#include "shell/backup/ufrmRestauracao.h"

#include "base/app/untErroNaoTratado.h"

#include "base/app/untLib_Mensagem.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The main connection is shared with the rest of the program, so closing it in this page affects
// more than this page.
TSQLConnection& conexaoPrincipal() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

// The filter's items, in the combo's order.
bool passaFiltro(int p_Filtro, TTipoPonto p_Tipo) {
    // The numbers are the combo's indexes, so the cases must follow the order of addItems in the
    // constructor. Index 0, and -1 when nothing is selected, fall to the default and let every
    // point through.
    switch (p_Filtro) {
    case 1:
        return p_Tipo == TTipoPonto::Completo;
    case 2:
        return p_Tipo == TTipoPonto::Incremental;
    case 3:
        return p_Tipo == TTipoPonto::AntesDaAtualizacao;
    default:
        return true;
    }
}

// The list's words for the kind: the location tells a pre-update backup, and the page holds
// nothing but backups.
QString tipo(const TPontoRestauracao& p_Ponto) {
    // A pre-update backup also reads "Completo" here; the filter still tells it apart, because it
    // tests the kind itself.
    return p_Ponto.Tipo == TTipoPonto::Incremental ? p_Ponto.TextoTipo()
                                                   : QStringLiteral("Completo");
}

// Fixed to the Brazilian locale whatever the system's: 1234567 becomes 1.234.567.
QString registros(qint64 p_Registros) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p_Registros);
}

// What the worker tells, handed to the page's thread; the cancel is read from the page's flag.
class TRelatorPagina : public TRelatorRestauracao {
public:
    // Lives on the worker's side: its methods are called there, while the two callbacks run in the
    // page's thread, where widgets may be touched.
    TRelatorPagina(QObject* p_Pagina, std::function<void(QString)> p_Linha,
                   std::function<void(int)> p_Progresso, const std::atomic<bool>& p_Cancelar)
        : FPagina(p_Pagina), FLinha(std::move(p_Linha)), FProgresso(std::move(p_Progresso)),
          FCancelar(p_Cancelar) {}
    // The queued call carries its own copies of the callback and the text, so it stays valid after
    // this object is gone. Queued calls run in the order they were posted, and Qt drops those
    // still pending for a page that is destroyed.
    void Linha(const QString& p_Linha) override {
        QMetaObject::invokeMethod(
            FPagina, [f = FLinha, p_Linha] { f(p_Linha); }, Qt::QueuedConnection);
    }
    void Progresso(int p_Percentual) override {
        QMetaObject::invokeMethod(
            FPagina, [f = FProgresso, p_Percentual] { f(p_Percentual); }, Qt::QueuedConnection);
    }
    bool Cancelado() const override { return FCancelar; }

private:
    QObject* FPagina;
    std::function<void(QString)> FLinha;
    std::function<void(int)> FProgresso;
    // A reference to the page's own flag, so a cancel is seen at the next question; the page
    // therefore has to outlive the work.
    const std::atomic<bool>& FCancelar;
};
} // namespace

TPaginaRestauracao::TPaginaRestauracao(std::function<const TBackUp*()> p_Motor,
                                       std::function<void(bool)> p_Trabalhando, QWidget* p_Pai)
    : QWidget(p_Pai), FMotor(std::move(p_Motor)), FTrabalhando(std::move(p_Trabalhando)) {
    setObjectName(QStringLiteral("PaginaRestauracao"));
    // The widgets are made without a parent; the layouts set on the page at the end of the
    // constructor adopt them.
    FCmbFiltro = new QComboBox;
    FCmbFiltro->setObjectName(QStringLiteral("CmbFiltroRestauracao"));
    FCmbFiltro->addItems({QStringLiteral("Todos"), QStringLiteral("Backups completos"),
                          QStringLiteral("Incrementais"), QStringLiteral("Antes da atualização")});
    // Connected after the items are added: filling an empty combo changes its index, and
    // mostraPontos would then run before FLstPontos exists.
    connect(FCmbFiltro, &QComboBox::currentIndexChanged, this, [this] { mostraPontos(); });
    FLstPontos = new QTreeWidget;
    FLstPontos->setObjectName(QStringLiteral("LstPontosRestauracao"));
    // What tells the points apart first, as far as the window is wide; the rest by scrolling.
    FLstPontos->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Tipo"),
                                 QStringLiteral("Local"), QStringLiteral("Verificação"),
                                 QStringLiteral("Registros"), QStringLiteral("Tamanho"),
                                 QStringLiteral("Arquivo")});
    FLstPontos->setRootIsDecorated(false);
    FLstPontos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FEdtPasta = new QLineEdit;
    FEdtPasta->setObjectName(QStringLiteral("EdtPastaRestauracao"));
    FBtnRestaurar = new QPushButton(QStringLiteral("Restaurar em novo arquivo"));
    FBtnRestaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    FBtnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    FBtnCancelar->setObjectName(QStringLiteral("BtnCancelarRestauracao"));
    // Nothing is running yet; from the first operation on, habilita decides the state of this
    // button and of the second step's.
    FBtnCancelar->setEnabled(false);
    FEdtSenha = new QLineEdit;
    FEdtSenha->setObjectName(QStringLiteral("EdtSenhaTecnico"));
    FEdtSenha->setEchoMode(QLineEdit::Password);
    FEdtSenha->setPlaceholderText(QStringLiteral("Senha do técnico"));
    FBtnColocarNoLugar = new QPushButton(QStringLiteral("Colocar no lugar do banco atual"));
    FBtnColocarNoLugar->setObjectName(QStringLiteral("BtnColocarNoLugar"));
    FBtnColocarNoLugar->setEnabled(false);
    FPgrRestauracao = new QProgressBar;
    FPgrRestauracao->setObjectName(QStringLiteral("PgrRestauracao"));
    FPgrRestauracao->setValue(0);
    FMmRestauracao = new QPlainTextEdit;
    FMmRestauracao->setObjectName(QStringLiteral("MmRestauracao"));
    FMmRestauracao->setReadOnly(true);
    // Bounds the memory of a long report: past 5000 lines the oldest ones are dropped.
    FMmRestauracao->setMaximumBlockCount(5000);
    connect(FBtnRestaurar, &QPushButton::clicked, this, &TPaginaRestauracao::BtnRestaurarClick);
    connect(FBtnCancelar, &QPushButton::clicked, this, &TPaginaRestauracao::BtnCancelarClick);
    connect(FBtnColocarNoLugar, &QPushButton::clicked, this,
            &TPaginaRestauracao::BtnColocarNoLugarClick);

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Pontos de restauração:")));
    filtro->addStretch(1);
    filtro->addWidget(FCmbFiltro);
    auto* restaurar = new QHBoxLayout;
    restaurar->addWidget(FBtnRestaurar);
    restaurar->addWidget(FBtnCancelar);
    restaurar->addStretch(1);
    // A row of its own: beside the restore buttons the password field had no room to show.
    auto* colocar = new QHBoxLayout;
    colocar->addWidget(FEdtSenha, 1);
    colocar->addWidget(FBtnColocarNoLugar);
    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Pasta do novo arquivo:"), FEdtPasta);
    formulario->addRow(restaurar);
    formulario->addRow(colocar);
    // Given the page as parent, this layout makes the widgets of the nested layouts children of
    // the page too.
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(filtro);
    coluna->addWidget(FLstPontos, 3);
    coluna->addLayout(formulario);
    coluna->addWidget(FPgrRestauracao);
    coluna->addWidget(FMmRestauracao, 2);
}

// A restore stops at the cancel; a put in place under way is waited for, never left half-done.
TPaginaRestauracao::~TPaginaRestauracao() {
    // The flag goes up first, so the work can stop early, and the explicit reset ends the work
    // while the members it refers to still exist.
    FCancelar = true;
    FTrabalho.reset();
}

// FTrabalho is set by inicia and moved out at the start of its completion callback, so the
// finishing methods already see false here.
bool TPaginaRestauracao::Trabalhando() const {
    return FTrabalho != nullptr;
}

void TPaginaRestauracao::Abre() {
    // Comes before the points are read, so the list reflects the state this call leaves behind.
    RecuperaColocacaoDaConexao(conexaoPrincipal(), QStringLiteral("Restaurar"));
    FSuite = TSuiteRestauracao::Le(conexaoPrincipal(), FMotor());
    // Suggests the current database's folder only when the field is empty; a folder the user typed
    // survives later openings.
    if (FEdtPasta->text().isEmpty())
        FEdtPasta->setText(QFileInfo(FSuite->BancoAtual()).absolutePath());
    mostraPontos();
}

// Rebuilds the list from the points in memory, without going to the database, so changing the
// filter is cheap.
void TPaginaRestauracao::mostraPontos() {
    FLstPontos->clear();
    // The filter can change before Abre has read anything; the list then just stays empty.
    if (!FSuite)
        return;
    const std::vector<TPontoRestauracao>& pontos = FSuite->Pontos();
    for (std::size_t i = 0; i < pontos.size(); ++i) {
        const TPontoRestauracao& ponto = pontos[i];
        if (!passaFiltro(FCmbFiltro->currentIndex(), ponto.Tipo))
            continue;
        // The record count appears only for a verified point that has one; otherwise its cell is
        // blank.
        auto* item = new QTreeWidgetItem(
            FLstPontos,
            {ponto.Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")), tipo(ponto),
             ponto.TextoLocal(),
             (ponto.Verificado ? QStringLiteral("✔ ") : QString()) + ponto.TextoSituacao(),
             ponto.Registros && ponto.Verificado ? registros(*ponto.Registros) : QString(),
             TamanhoLegivel(ponto.Tamanho), QFileInfo(ponto.Arquivo).fileName()});
        // Keeps the point's index in Pontos(), since filtering breaks the match with row numbers:
        // if points 1 and 2 are the incremental ones, their rows are 0 and 1. BtnRestaurarClick
        // reads it back, so both must use column 0 and this role.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        // The row has no room for the paths: the pointer resting on it tells them, with the
        // verification's counts.
        const QString dica = ponto.Arquivos.join(u'\n') + u'\n' + ponto.TextoVerificacao();
        for (int coluna = 0; coluna < FLstPontos->columnCount(); ++coluna)
            item->setToolTip(coluna, dica);
        if (ponto.Verificado) {
            QFont negrito = item->font(0);
            negrito.setBold(true);
            for (int coluna = 0; coluna < FLstPontos->columnCount(); ++coluna)
                item->setFont(coluna, negrito);
        }
    }
    // Selects the first shown point so the restore button has a target; with an empty list there
    // is no current item and the click asks for one.
    if (FLstPontos->topLevelItemCount() > 0)
        FLstPontos->setCurrentItem(FLstPontos->topLevelItem(0));
}

void TPaginaRestauracao::linha(const QString& p_Linha) {
    FMmRestauracao->appendPlainText(p_Linha);
}

// A negative value means the length is unknown: a range of 0 to 0 makes Qt draw the bar as busy.
// Other values must restore the 0 to 100 range first, or the bar would stay busy.
void TPaginaRestauracao::progresso(int p_Percentual) {
    if (p_Percentual < 0) {
        FPgrRestauracao->setRange(0, 0);
        return;
    }
    FPgrRestauracao->setRange(0, 100);
    FPgrRestauracao->setValue(p_Percentual);
}

// p_Livre is true when no work runs. Cancel is the one control with the opposite state.
void TPaginaRestauracao::habilita(bool p_Livre) {
    for (QWidget* controle :
         std::initializer_list<QWidget*>{FCmbFiltro, FLstPontos, FEdtPasta, FBtnRestaurar})
        controle->setEnabled(p_Livre);
    FBtnCancelar->setEnabled(!p_Livre);
    // The second step needs a file restored before. The state is computed from FRestaurado here,
    // so callers must update that field before calling.
    FBtnColocarNoLugar->setEnabled(p_Livre && !FRestaurado.isEmpty());
    FEdtSenha->setEnabled(p_Livre && !FRestaurado.isEmpty());
    if (FTrabalhando)
        FTrabalhando(p_Livre);
}

void TPaginaRestauracao::inicia(std::function<void()> p_Trabalho,
                                std::function<void()> p_AoTerminar) {
    // Cleared before the start; a cancel left from an earlier run would otherwise stop this one at
    // its first check.
    FCancelar = false;
    // Locks the page before the work exists, so no click can slip in between.
    habilita(false);
    FTrabalho = std::make_unique<Tarefa::TEmAndamento<void>>(
        std::move(p_Trabalho), this, [this, aoTerminar = std::move(p_AoTerminar)] {
            // Emptying FTrabalho first makes Trabalhando() false for what follows, while the local
            // keeps the task alive until this callback ends.
            const std::unique_ptr<Tarefa::TEmAndamento<void>> trabalho = std::move(FTrabalho);
            // An error the work did not expect reaches the standard error box, with the page
            // given back.
            if (!EntregaMostrandoErro([&] {
                    // Asking for the result is what brings out an error raised in the work;
                    // reaching the return below means it ended without one.
                    trabalho->Resultado();
                    return true;
                })) {
                progresso(0);
                // On this path the finishing method is not called. A failed restore has already
                // cleared FRestaurado, so the second step stays off; a failed put in place keeps
                // it, so the step can be tried again.
                habilita(true);
                return;
            }
            aoTerminar();
        });
}

void TPaginaRestauracao::BtnRestaurarClick() {
    QTreeWidgetItem* item = FLstPontos->currentItem();
    if (!FSuite || !item || Trabalhando()) {
        MostraMensagem(0, QStringLiteral("Escolha um ponto de restauração da lista."), 48);
        return;
    }
    // A copy, so it does not depend on the list or on FSuite once the work is under way.
    const TPontoRestauracao ponto = FSuite->Pontos()[item->data(0, Qt::UserRole).toULongLong()];
    // The folder comes from the field and the name from the suite's default: with /dados typed and
    // a default of /bd/novo.fdb, the target is novo.fdb in /dados.
    const QString destino = ArquivoSistema::Junta(FEdtPasta->text().trimmed(),
                                                  QFileInfo(FSuite->DestinoPadrao()).fileName());
    const TParametrosRestauracao parametros = FSuite->Restauracao(ponto, destino);
    // Forgets the earlier restored file before starting, so if this run fails or is cancelled, the
    // older file cannot be put in place by mistake.
    FRestaurado.clear();
    FMmRestauracao->clear();
    linha(QStringLiteral("Restaurando %1 em %2").arg(ponto.Arquivo, destino));
    // Shared by both lambdas: the work writes it and the finishing one reads it after the work has
    // ended, so the two do not use it at the same time.
    auto resultado = std::make_shared<TResultadoRestauracao>();
    inicia(
        [this, parametros, resultado] {
            TRelatorPagina relator(
                this, [this](const QString& p_Linha) { linha(p_Linha); },
                [this](int p_Percentual) { progresso(p_Percentual); }, FCancelar);
            *resultado = RestauraPonto(parametros, relator);
        },
        [this, resultado, destino = parametros.Destino] { aoRestaurar(*resultado, destino); });
}

// Runs in the page's thread after the work has ended without an exception; a restore that failed
// or was cancelled also arrives here and is told by its state.
void TPaginaRestauracao::aoRestaurar(const TResultadoRestauracao& p_Resultado,
                                     const QString& p_Destino) {
    const bool ok = p_Resultado.Estado == TResultadoRestauracao::TEstado::Restaurado;
    // Kept only on success, which is what unlocks the password field and the second button in
    // habilita below.
    if (ok)
        FRestaurado = p_Destino;
    progresso(ok ? 100 : 0);
    linha(p_Resultado.Mensagem);
    habilita(true);
    MensagemSistema(p_Resultado.Mensagem, ok ? IconeSistema::Informacao : IconeSistema::Erro,
                    QStringLiteral("Restaurar"));
}

// Merely raises the flag. The page stays locked until the work notices it and ends, and inicia's
// completion then gives the controls back.
void TPaginaRestauracao::BtnCancelarClick() {
    FCancelar = true;
}

void TPaginaRestauracao::BtnColocarNoLugarClick() {
    // Repeats the conditions under which habilita enables the button, since the steps below rely
    // on them.
    if (!FSuite || FRestaurado.isEmpty() || Trabalhando())
        return;
    const ConferenciaSenhaTrilha senha = ConfereSenhaTrilha(FEdtSenha->text());
    // Emptied whatever the outcome, so the password does not stay in the field and has to be typed
    // for each attempt.
    FEdtSenha->clear();
    if (senha != ConferenciaSenhaTrilha::Correta) {
        MostraMensagem(0,
                       senha == ConferenciaSenhaTrilha::Vazia
                           ? QStringLiteral("Informe a senha do técnico.")
                           : QStringLiteral("Senha do técnico incorreta; o banco não foi trocado."),
                       16);
        return;
    }
    // Built while the connection has not yet been closed, as it takes that connection; the close
    // below must stay after it.
    const TParametrosColocacao parametros = FSuite->Colocacao(conexaoPrincipal(), FRestaurado);
    // The program's own attachment would keep the database in use.
    conexaoPrincipal().Close();
    linha(QStringLiteral("Colocando %1 no lugar de %2").arg(FRestaurado, FSuite->BancoAtual()));
    // The restore's 100 is not this work's; its steps take no measure.
    progresso(-1);
    // Works as in the restore: filled by the work and read once it is over.
    auto resultado = std::make_shared<TResultadoColocacao>();
    inicia(
        [this, parametros, resultado] {
            TRelatorPagina relator(
                this, [this](const QString& p_Linha) { linha(p_Linha); },
                [this](int p_Percentual) { progresso(p_Percentual); }, FCancelar);
            *resultado = ColocaNoLugar(parametros, relator);
        },
        [this, parametros, resultado] { aoColocar(parametros, *resultado); });
}

void TPaginaRestauracao::aoColocar(const TParametrosColocacao& p_Parametros,
                                   const TResultadoColocacao& p_Resultado) {
    // Comes first and runs for a failure as well as a success, so both outcomes are handed on to
    // be recorded.
    RegistraColocacao(conexaoPrincipal(), p_Parametros, p_Resultado, FMotor());
    // After a success the file has been used and must not be offered again; after a failure the
    // path stays, so the user can retry without restoring anew.
    if (p_Resultado.Ok)
        FRestaurado.clear();
    progresso(p_Resultado.Ok ? 100 : 0);
    linha(p_Resultado.Mensagem);
    habilita(true);
    MensagemSistema(p_Resultado.Mensagem,
                    p_Resultado.Ok ? IconeSistema::Informacao : IconeSistema::Erro,
                    QStringLiteral("Restaurar"));
    // The database may have changed, so the points are read again. The outcome has already been
    // told by then, so an error in this reading goes to the memo as a line and does not leave the
    // callback.
    try {
        Abre();
    } catch (const std::exception& e) {
        linha(QString::fromUtf8(e.what()));
    }
}
