#include "shell/maintenance/ufrmComputadoresConectados.h"

#include "base/app/untLib_Mensagem.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/maintenance/untThMonitoraBanco.h"
#include "shell/maintenance/untConsultaGrade.h"
#include "shell/maintenance/untPausaTimer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace {
// The side panel's #008299 (the main window's 10060288) marks the buttons; the page's caption
// is in the window's top bar.
const char* const kEstilo = R"(
#PaginaComputadoresConectados, #PaginaConexoesBD { background: white; }
#LblComputadores { color: #006C80; font-weight: bold; }
.Legenda { color: #1E2A33; font-weight: bold; }
.Introducao { color: #5A6B78; }
QPushButton { background: #008299; color: white; border: 1px solid #006C80; border-radius: 3px;
    padding: 4px 12px; font-weight: bold; }
QPushButton:hover { background: #0094AD; }
QPushButton:pressed { background: #006C80; }
QPushButton:disabled { background: #9FC4CC; border-color: #8AB3BC; color: #EEF5F7; }
QTableView { background: white; border: 1px solid #C9D6DE; color: #1E2A33;
    selection-background-color: #008299; alternate-background-color: #F4F8FA; }
QHeaderView::section { background: #E6EEF2; color: #1E2A33; border: none;
    border-right: 1px solid #C9D6DE; border-bottom: 1px solid #C9D6DE; padding: 3px 4px; }
)";

constexpr int kTempoMensagem = 5000;
// The one answer of MostraMensagem that lets BtnExcluirConexaoBDClick go on.
constexpr int kRespostaSim = 6;
// Field names as the queries return them. kCampoAnexo is both a grid column and the key read when
// an attachment is ended, so the two uses must stay the same.
const QString kCampoComputador = QStringLiteral("COMPUTADOR");
const QString kCampoAnexo = QStringLiteral("MON$ATTACHMENT_ID");

TSQLConnection& conexaoPrincipal() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

QString textoComputadores(int p_Quantidade) {
    return QStringLiteral("Computadores conectados: ") + QString::number(p_Quantidade);
}

// A handler's database error goes to the standard error box, as one that reached the event loop.
template <typename Trabalho> void protege(Trabalho&& p_Trabalho) {
    // A throw skips the rest of the work, so callers set their success flag or result inside it
    // and test that afterwards. Only exceptions derived from std::exception stop here.
    try {
        p_Trabalho();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    }
}

QPushButton* botao(const QString& p_Nome, const QString& p_Legenda, QWidget* p_Pai) {
    auto* b = new QPushButton(p_Legenda, p_Pai);
    b->setObjectName(p_Nome);
    b->setCursor(Qt::PointingHandCursor);
    // Keeps Enter from pressing the button when the page sits in a dialog.
    b->setAutoDefault(false);
    return b;
}

QLabel* rotulo(const QString& p_Texto, const char* p_Classe, QWidget* p_Pai) {
    auto* r = new QLabel(p_Texto, p_Pai);
    // Qt style sheets match a selector such as .Legenda against this property as well as against
    // the C++ class name.
    r->setProperty("class", QString::fromLatin1(p_Classe));
    return r;
}

// Puts one styled widget over the whole of p_Pagina. The sheet is set on that widget, so it
// reaches its children but not the page itself. p_Pagina must not have a layout yet, since a
// widget takes only one.
QWidget* conteudo(const char* p_Nome, QWidget* p_Pagina) {
    auto* c = new QWidget(p_Pagina);
    c->setObjectName(QString::fromLatin1(p_Nome));
    c->setAttribute(Qt::WA_StyledBackground);
    c->setStyleSheet(QString::fromLatin1(kEstilo));
    auto* layout = new QVBoxLayout(p_Pagina);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(c);
    return c;
}
} // namespace

TPaginasConexoes::TPaginasConexoes(TLigacoesConexoes p_Ligacoes, const TExclusaoBackups& p_Exclusao,
                                   QWidget* p_TbShtUsuariosConectados, QWidget* p_TbShtConexoesBD)
    : QObject(p_TbShtUsuariosConectados), FLigacoes(std::move(p_Ligacoes)), FExclusao(p_Exclusao),
      FTbShtUsuariosConectados(p_TbShtUsuariosConectados), FTbShtConexoesBD(p_TbShtConexoesBD),
      FConsultaLocal(new TConsultaGrade(this)), FConsultaLocalAux(new TConsultaGrade(this)),
      FColunasConexoesBD(new TColunasGrade(
          FConsultaLocal,
          {{QStringLiteral("MON$REMOTE_ADDRESS"), QStringLiteral("IP"), 120},
           {QStringLiteral("MON$TIMESTAMP"), QStringLiteral("Data / Hora"), 120},
           {QStringLiteral("MON$REMOTE_PROCESS"), QStringLiteral("Processo"), 259},
           {kCampoAnexo, QStringLiteral("ID"), 50}},
          this)) {
    FConsultaLocal->setObjectName(QStringLiteral("DSConsultaLocal"));
    FConsultaLocalAux->setObjectName(QStringLiteral("DSConsultaLocalAux"));
    criaPaginaComputadores();
    criaPaginaConexoesBD();
}

void TPaginasConexoes::criaPaginaComputadores() {
    QWidget* pagina = conteudo("PaginaComputadoresConectados", FTbShtUsuariosConectados);
    FLblComputadores = new QLabel(textoComputadores(0), pagina);
    FLblComputadores->setObjectName(QStringLiteral("LblComputadores"));
    FDBGrdComputadoresConectados =
        CriaGrade(QStringLiteral("DBGrdComputadoresConectados"), FConsultaLocal, pagina);
    FDBGrdComputadoresConectados->horizontalHeader()->setStretchLastSection(true);
    FDBGridDetalheComputadorLogado =
        CriaGrade(QStringLiteral("DBGridDetalheComputadorLogado"), FConsultaLocalAux, pagina);
    // Each reset brings new rows, so the widths are fitted again. The grid is the context object:
    // the connection ends when it is destroyed.
    connect(FConsultaLocalAux, &QAbstractItemModel::modelReset, FDBGridDetalheComputadorLogado,
            [this] { FDBGridDetalheComputadorLogado->resizeColumnsToContents(); });

    QPushButton* detalhe = botao(QStringLiteral("BtnDetalhamentoComputadoresConectados"),
                                 QStringLiteral("Detalhamento por computador"), pagina);
    connect(detalhe, &QPushButton::clicked, this,
            &TPaginasConexoes::BtnDetalhamentoComputadoresConectadosClick);
    QPushButton* limpar = botao(QStringLiteral("BtnLimparConexoesPerdidas"),
                                QStringLiteral(" Limpar Conexões perdidas"), pagina);
    connect(limpar, &QPushButton::clicked, this, &TPaginasConexoes::BtnLimparConexoesPerdidasClick);
    auto* PpMnConexoesBD = new QMenu(limpar);
    PpMnConexoesBD->setObjectName(QStringLiteral("PpMnConexoesBD"));
    QAction* ConexesnoBancodeDados1 =
        PpMnConexoesBD->addAction(QStringLiteral("Conexões no Banco de Dados"));
    ConexesnoBancodeDados1->setObjectName(QStringLiteral("ConexesnoBancodeDados1"));
    connect(ConexesnoBancodeDados1, &QAction::triggered, this,
            &TPaginasConexoes::ConexesnoBancodeDados1Click);
    // With this policy a right click on the button emits customContextMenuRequested instead of
    // opening a menu by itself. The point comes in the button's coordinates, hence mapToGlobal
    // before the menu is placed.
    limpar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(limpar, &QWidget::customContextMenuRequested, PpMnConexoesBD,
            [limpar, PpMnConexoesBD](const QPoint& p) {
                PpMnConexoesBD->popup(limpar->mapToGlobal(p));
            });

    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(FLblComputadores);
    // Stretch 2 here and 3 for the lower grid share out the spare height: of 500 pixels, about 200
    // go to the computers and 300 to their users.
    layout->addWidget(FDBGrdComputadoresConectados, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(detalhe);
    botoes->addStretch(1);
    botoes->addWidget(limpar);
    layout->addLayout(botoes);
    layout->addSpacing(4);
    layout->addWidget(
        rotulo(QStringLiteral("Usuários do computador selecionado"), "Legenda", pagina));
    layout->addWidget(FDBGridDetalheComputadorLogado, 3);
}

void TPaginasConexoes::criaPaginaConexoesBD() {
    QWidget* pagina = conteudo("PaginaConexoesBD", FTbShtConexoesBD);
    // This grid shows the column model, not FConsultaLocal itself; that model picks the four
    // fields, with their captions and widths, given in the constructor.
    FDBGrdConexoesBD = CriaGrade(QStringLiteral("DBGrdConexoesBD"), FColunasConexoesBD, pagina);
    connect(FColunasConexoesBD, &QAbstractItemModel::modelReset, FDBGrdConexoesBD,
            [this] { FColunasConexoesBD->AjustaLarguras(*FDBGrdConexoesBD); });
    QPushButton* finalizar = botao(QStringLiteral("BtnExcluirConexaoBD"),
                                   QStringLiteral("Finalizar Conexão Selecionada"), pagina);
    connect(finalizar, &QPushButton::clicked, this, &TPaginasConexoes::BtnExcluirConexaoBDClick);

    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(rotulo(QStringLiteral("Conexões abertas no banco de dados do sistema."),
                             "Introducao", pagina));
    layout->addWidget(FDBGrdConexoesBD, 1);
    layout->addWidget(finalizar, 0, Qt::AlignRight);
}

// Touches only the two models; the label keeps its last count until the next mostraComputadores.
void TPaginasConexoes::FechaConsultas() {
    FConsultaLocal->Fecha();
    FConsultaLocalAux->Fecha();
}

// The label passes through 0 before it shows the count of the list just read.
void TPaginasConexoes::mostraComputadores(TSQLConnection& p_Conexao, bool p_MostraPagina) {
    FLblComputadores->setText(textoComputadores(0));
    // Closed before the page appears, so that rows of an earlier list, which may be attachments,
    // are not on view while the new one is read. If Abre throws, the label stays at 0.
    FConsultaLocal->Fecha();
    if (p_MostraPagina)
        FLigacoes.MostraPagina(FTbShtUsuariosConectados);
    FConsultaLocal->Abre(p_Conexao, ConsultaComputadoresConectados);
    FLblComputadores->setText(textoComputadores(FConsultaLocal->Quantidade()));
}

void TPaginasConexoes::MostraComputadoresConectados() {
    protege([this] {
        TSQLConnection& conexao = conexaoPrincipal();
        const TAberturaConexao aberta(conexao);
        mostraComputadores(conexao, true);
    });
}

// There is no separate test for a selected row: a field that comes back as an invalid QVariant
// turns into an empty string.
QString TPaginasConexoes::computadorSelecionado() const {
    return FConsultaLocal->Campo(LinhaAtual(*FDBGrdComputadoresConectados), kCampoComputador)
        .toString();
}

void TPaginasConexoes::BtnDetalhamentoComputadoresConectadosClick() {
    const QString computador = computadorSelecionado();
    protege([this, &computador] {
        TSQLConnection& conexao = conexaoPrincipal();
        const TAberturaConexao aberta(conexao);
        // Captured by value, so the query function stays valid even if it is kept after this
        // handler returns.
        FConsultaLocalAux->Abre(conexao, [computador](TSQLConnection& p_Conexao) {
            return ConsultaDetalheComputador(p_Conexao, computador);
        });
    });
}

void TPaginasConexoes::BtnLimparConexoesPerdidasClick() {
    // Set as the last step of the work, so an early return or an exception leaves it false and no
    // success message appears.
    bool limpou = false;
    protege([this, &limpou] {
        // Declared before the connection guard and therefore released after it. Both are gone
        // before the message at the end is shown.
        const TPausaTimer pausa(FLigacoes.TimerUpdate);
        // Where the monitor runs, it alone clears the sessions.
        if (FLigacoes.MonitorandoConexaoPerdida())
            return;
        TSQLConnection& conexao = conexaoPrincipal();
        const TAberturaConexao aberta(conexao);
        // Any other result leaves both lists as they were and shows nothing.
        if (LimpaConexoesPerdidas(conexao) != QLatin1String("OK"))
            return;
        // False because the button is on this very page, so there is no page to change to.
        mostraComputadores(conexao, false);
        // The users listed belonged to a computer picked in the list just replaced.
        FConsultaLocalAux->Fecha();
        limpou = true;
    });
    if (limpou)
        MostraMensagem(0, QStringLiteral("Conexões atualizadas com sucesso."), 64, QString(),
                       QString(), kTempoMensagem);
}

// The page and the menu buttons change before the query runs, so a database error is shown over
// the attachments page. From here FConsultaLocal holds attachments and no longer computers.
void TPaginasConexoes::ConexesnoBancodeDados1Click() {
    FLigacoes.MostraPagina(FTbShtConexoesBD);
    FLigacoes.HabilitaBotoesMenu(false);
    protege([this] {
        TSQLConnection& conexao = conexaoPrincipal();
        const TAberturaConexao aberta(conexao);
        FConsultaLocal->Fecha();
        FConsultaLocal->Abre(conexao, ConsultaConexoesBD);
    });
}

void TPaginasConexoes::BtnExcluirConexaoBDClick() {
    const int linha = LinhaAtual(*FDBGrdConexoesBD);
    bool numero = false;
    const qint64 anexo = FConsultaLocal->Campo(linha, kCampoAnexo).toLongLong(&numero);
    if (!numero) {
        MostraMensagem(0, QStringLiteral("Selecione a conexão que deseja finalizar."), 64);
        return;
    }
    if (FLigacoes.MonitorandoConexaoPerdida()) {
        MostraMensagem(0,
                       QStringLiteral("A conexão não foi finalizada: neste computador as conexões "
                                      "são tratadas pelo monitor de conexões perdidas."),
                       64);
        return;
    }
    const QString pergunta =
        QStringLiteral("Deseja finalizar a conexão selecionada?\r\n\r\nID: %1\r\nIP: %2\r\n"
                       "Processo: %3")
            .arg(anexo)
            .arg(FConsultaLocal->Campo(linha, QStringLiteral("MON$REMOTE_ADDRESS")).toString(),
                 FConsultaLocal->Campo(linha, QStringLiteral("MON$REMOTE_PROCESS")).toString());
    if (MostraMensagem(0, pergunta, 36) != kRespostaSim)
        return;
    QString resultado;
    protege([this, anexo, &resultado] {
        const TPausaTimer pausa(FLigacoes.TimerUpdate);
        TSQLConnection& conexao = conexaoPrincipal();
        const TAberturaConexao aberta(conexao);
        resultado = FinalizaConexaoBD(conexao, anexo, FExclusao);
        if (resultado == QLatin1String("OK"))
            FConsultaLocal->Reabre(conexao);
    });
    if (resultado == QLatin1String("OK"))
        MostraMensagem(0, QStringLiteral("Conexões finalizada com sucesso."), 64, QString(),
                       QString(), kTempoMensagem);
    else if (!resultado.isEmpty())
        MostraMensagem(0, resultado, 64);
}
