/*
 * Builds the update page in code and offers the calls that change what it shows. The constructor
 * makes a stack of four sub-pages, lets the cria methods fill them and the public widget pointers,
 * puts the step header above and the progress footer below, and ends with Reinicia, which needs
 * all of those widgets. From then on a stage is turned into four header pictures through the
 * kEtapas table, while sub-page, log, update list and notice are each switched by a call of their
 * own. These calls do not trigger one another, except that Reinicia resets stage, log and sub-page
 * together.
 */
#include "shell/update/ufrmPaginaAtualizacoes.h"

#include "shell/app/untControlesPrincipal.h"
#include "shell/update/untImagensAtualizacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

namespace {
// The side panel's #008299 (the main window's 10060288) marks the action buttons.
const char* const kEstilo = R"(
#PaginaAtualizacoes { background: white; }
#PaginaAtualizacoes QLabel { background: transparent; }
#PnlPassos { background: #F7FAFB; border-bottom: 1px solid #D6E3EE; }
.LegendaPasso { color: #3A4A57; font-size: 8pt; }
.Introducao { color: #3A4A57; }
#LblVersaoBanco { color: #006C80; font-weight: bold; }
#PnlStatusConexaoAtualizacao { background: #F7FAFB; border: 1px solid #D6E3EE;
    border-radius: 4px; }
QPushButton.Acao { background: #008299; color: white; border: 1px solid #006C80;
    border-radius: 3px; padding: 5px 16px; font-weight: bold; }
QPushButton.Acao:hover { background: #0094AD; }
QPushButton.Acao:pressed { background: #006C80; }
QPushButton.Acao:disabled { background: #9FC4CC; border-color: #8AB3BC; color: #EEF5F7; }
#MmAtualizacoes, #ImgLstBxLog { background: white; border: 1px solid #C9D6DE; color: #1E2A33; }
#LblHistoricoAtualizacoes { color: #1373A9; text-decoration: underline; }
#TxtInfoBackup, #LblAvisoModulosLegados { color: #1E2A33; background: #FFF8E6;
    border: 1px solid #F0D48A; border-radius: 4px; padding: 10px; }
#LblAvisoModulosLegados { margin: 10px 16px 0 16px; }
#PnlRodape { border-top: 1px solid #D6E3EE; }
#GgAtualizacao { border: 1px solid #B7C7D6; border-radius: 3px; background: #EEF4F9;
    text-align: center; color: #1E2A33; max-height: 16px; }
#GgAtualizacao::chunk { background: #008299; }
#STxtKBPS { color: #3A4A57; }
)";

const QString kTextoInfoBackup = QStringLiteral(
    "Esta  atualização irá modificar o Banco de Dados do sistema MIRAX.\r\n\r\nPara prosseguir "
    "com a atualização é necessário que se tenha feito um \r\nBACKUP (Cópia de Segurança) do "
    "banco de dados do sistema e \r\ntambém que todos os usuários estejam fora do sistema "
    "MIRAX.\r\n");

// A label shows "\n" as a line break; the texts carry Windows line ends.
QString semRetorno(const QString& p_Texto) {
    // remove works in place, hence the copy of the const text: "a\r\nb" comes out as "a\nb".
    QString texto = p_Texto;
    return texto.remove(u'\r');
}

// The "class" property is what the .Acao rules of kEstilo match; without it the button gets the
// default look. The button has no parent yet: the layout it is added to gives it one, and with it
// an owner.
QPushButton* botaoAcao(const char* p_Nome, const QString& p_Legenda) {
    auto* b = new QPushButton(p_Legenda);
    b->setObjectName(QString::fromLatin1(p_Nome));
    b->setProperty("class", QStringLiteral("Acao"));
    b->setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button could be pressed by the Enter key; these must be pressed
    // on purpose.
    b->setAutoDefault(false);
    return b;
}

QLabel* introducao(const QString& p_Texto) {
    auto* r = new QLabel(p_Texto);
    r->setProperty("class", QStringLiteral("Introducao"));
    r->setWordWrap(true);
    return r;
}

// The stack becomes the owner of the page. Pages are later chosen by pointer, so the order in
// which they are added matters only for which one is current at first, and Reinicia sets that
// anyway.
QWidget* subPagina(const char* p_Nome, QStackedWidget* p_Paginas) {
    auto* p = new QWidget(p_Paginas);
    p->setObjectName(QString::fromLatin1(p_Nome));
    p_Paginas->addWidget(p);
    return p;
}

// The step pictures of each stage: first, database, modules, last.
struct TImagensEtapa {
    TEtapaAtualizacao Etapa;
    // Each number is an index into the step's own image list. The outer steps use kInicioFim and
    // the middle two kIntermediario, so the same number can stand for different pictures.
    std::array<int, 4> Imagens;
};
// One row for each value of TEtapaAtualizacao; a new stage needs a row here, or MostraEtapa leaves
// the pictures as they were. Iniciada, for example, gives picture 1 to the first step, 1 to the
// database, 0 to the modules and 2 to the last. NadaEncontrado and Concluida look the same in the
// header.
constexpr TImagensEtapa kEtapas[] = {
    {TEtapaAtualizacao::Reiniciada, {0, 0, 0, 2}},
    {TEtapaAtualizacao::Encontrou, {1, 0, 0, 2}},
    {TEtapaAtualizacao::NadaEncontrado, {1, 2, 2, 4}},
    {TEtapaAtualizacao::Iniciada, {1, 1, 0, 2}},
    {TEtapaAtualizacao::ModulosEmAndamento, {1, 2, 1, 2}},
    {TEtapaAtualizacao::Concluida, {1, 2, 2, 4}},
};
} // namespace

TImagemPasso::TImagemPasso(const QString& p_Nome, const QString& p_Lista, QWidget* p_Pai)
    : QLabel(p_Pai), FLista(p_Lista) {
    setObjectName(p_Nome);
    // The size is fixed from the list, so the layout does not move when the picture changes or is
    // absent. No picture is set yet, and FIndice stays -1 until MostraImagem.
    setFixedSize(ImagensAtualizacao::Tamanho(p_Lista));
}

// List and number are stored along with the pixmap so that Lista and Indice agree with what is
// seen. The fixed size still comes from the constructor's list, so another list should have
// pictures of the same size.
void TImagemPasso::MostraImagem(const QString& p_ListaImagens, int p_Indice) {
    FLista = p_ListaImagens;
    FIndice = p_Indice;
    setPixmap(ImagensAtualizacao::Imagem(p_ListaImagens, p_Indice));
    // update() would wait for the event loop, which does not run while the caller blocks. On a
    // widget not yet visible, as during the page's constructor, this does nothing.
    repaint();
}

TPaginaAtualizacoes::TPaginaAtualizacoes(QWidget* p_Pai) : QWidget(p_Pai) {
    setObjectName(QStringLiteral("PaginaAtualizacoes"));
    // A QWidget subclass does not paint its style sheet background by itself; without this
    // attribute the white background rule has no effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));
    pgcPgCntrlAtualizacao = new QStackedWidget;
    pgcPgCntrlAtualizacao->setObjectName(QStringLiteral("pgcPgCntrlAtualizacao"));
    // The four pages must exist before the cria calls below, since each of those installs its
    // layout on one of them.
    TbShtAtualizacao_Procurar = subPagina("TbShtAtualizacao_Procurar", pgcPgCntrlAtualizacao);
    TbShtAtualizacoes_Atualizacoes =
        subPagina("TbShtAtualizacoes_Atualizacoes", pgcPgCntrlAtualizacao);
    TbShtAtualizacoes_InfoBackup = subPagina("TbShtAtualizacoes_InfoBackup", pgcPgCntrlAtualizacao);
    TbShtAtualizacoes_Log = subPagina("TbShtAtualizacoes_Log", pgcPgCntrlAtualizacao);
    criaProcurar();
    criaAtualizacoes();
    criaInfoBackup();
    criaLog();
    // Sits between header and stack, so the notice stays in sight whichever sub-page is current.
    // The explicit hide keeps it from appearing together with the page.
    LblAvisoModulosLegados = new QLabel;
    LblAvisoModulosLegados->setObjectName(QStringLiteral("LblAvisoModulosLegados"));
    LblAvisoModulosLegados->setWordWrap(true);
    LblAvisoModulosLegados->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblAvisoModulosLegados->hide();

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(criaCabecalho());
    coluna->addWidget(LblAvisoModulosLegados);
    // The stretch of 1 gives spare height to the sub-pages; header and footer keep their own.
    coluna->addWidget(pgcPgCntrlAtualizacao, 1);
    coluna->addWidget(criaRodape());
    // Must come last: it touches the header pictures, the status panel, the log and the buttons,
    // and the header is made only a few lines above.
    Reinicia();
}

QWidget* TPaginaAtualizacoes::criaCabecalho() {
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("PnlPassos"));
    painel->setAttribute(Qt::WA_StyledBackground);
    ImgAtualizacaoInicio =
        new TImagemPasso(QStringLiteral("ImgAtualizacaoInicio"), ImagensAtualizacao::kInicioFim);
    imgImgAtualizacaoBancoDados = new TImagemPasso(QStringLiteral("imgImgAtualizacaoBancoDados"),
                                                   ImagensAtualizacao::kIntermediario);
    imgImgAtualizacaoModulos = new TImagemPasso(QStringLiteral("imgImgAtualizacaoModulos"),
                                                ImagensAtualizacao::kIntermediario);
    ImgAtualizacaoFinal =
        new TImagemPasso(QStringLiteral("ImgAtualizacaoFinal"), ImagensAtualizacao::kInicioFim);
    // The order here is the left-to-right order on screen and should match passos in MostraEtapa
    // and the columns of kEtapas.
    const std::pair<TImagemPasso*, QString> passos[] = {
        {ImgAtualizacaoInicio, QStringLiteral("Verificar\r\natualizações")},
        {imgImgAtualizacaoBancoDados, QStringLiteral("Atualizações\r\nBanco de Dados")},
        {imgImgAtualizacaoModulos, QStringLiteral("Atualizações\r\nMódulos")},
        {ImgAtualizacaoFinal, QStringLiteral("Atualizações\r\nconcluidas")},
    };
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 10, 0, 8);
    grade->setHorizontalSpacing(2);
    grade->setVerticalSpacing(4);
    // The empty columns 0 and 5 share the spare width equally, which centres the steps in columns
    // 1 to 4. With another number of steps, the 5 must move too.
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(5, 1);
    int coluna = 1;
    for (const auto& [imagem, legenda] : passos) {
        auto* rotulo = new QLabel(semRetorno(legenda));
        // The caption's name derives from its picture: "ImgAtualizacaoInicio" gets
        // "LblImgAtualizacaoInicio".
        rotulo->setObjectName(QStringLiteral("Lbl") + imagem->objectName());
        rotulo->setProperty("class", QStringLiteral("LegendaPasso"));
        rotulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        grade->addWidget(imagem, 0, coluna, Qt::AlignHCenter);
        grade->addWidget(rotulo, 1, coluna, Qt::AlignHCenter);
        ++coluna;
    }
    return painel;
}

// Fills the search sub-page made in the constructor and returns that same page, already in the
// stack, so the result may be ignored. The status panel is built visible; Reinicia hides it.
QWidget* TPaginaAtualizacoes::criaProcurar() {
    LblVersaoBanco = new QLabel;
    LblVersaoBanco->setObjectName(QStringLiteral("LblVersaoBanco"));
    btnBtnProcurarNovasAtualizacoes = botaoAcao("btnBtnProcurarNovasAtualizacoes",
                                                QStringLiteral("Procurar por novas atualizações"));

    PnlStatusConexaoAtualizacao = new QWidget;
    PnlStatusConexaoAtualizacao->setObjectName(QStringLiteral("PnlStatusConexaoAtualizacao"));
    PnlStatusConexaoAtualizacao->setAttribute(Qt::WA_StyledBackground);
    ImgConectandoServidor =
        new TImagemPasso(QStringLiteral("ImgConectandoServidor"), TMIRAXUpdate::kImagensConexao);
    ImgVerificandoAtualizacoes = new TImagemPasso(QStringLiteral("ImgVerificandoAtualizacoes"),
                                                  TMIRAXUpdate::kImagensConexao);
    auto* status = new QGridLayout(PnlStatusConexaoAtualizacao);
    status->setContentsMargins(14, 8, 14, 8);
    status->setHorizontalSpacing(10);
    status->addWidget(ImgConectandoServidor, 0, 0);
    status->addWidget(new QLabel(QStringLiteral("Conectando ao Servidor MIRAX")), 0, 1);
    status->addWidget(ImgVerificandoAtualizacoes, 1, 0);
    status->addWidget(new QLabel(QStringLiteral("Verificando atualizações disponíveis")), 1, 1);

    // Adding widgets to a layout installed on the page makes them children of the page, which then
    // deletes them.
    auto* coluna = new QVBoxLayout(TbShtAtualizacao_Procurar);
    coluna->setContentsMargins(24, 16, 24, 8);
    coluna->setSpacing(10);
    coluna->addWidget(introducao(QStringLiteral(
        "Para procurar por atualizações do sistema MIRAX, este computador precisa estar "
        "conectado à internet.\nClique no botão abaixo para consultar o Servidor MIRAX.")));
    coluna->addWidget(LblVersaoBanco);
    coluna->addSpacing(4);
    coluna->addWidget(btnBtnProcurarNovasAtualizacoes, 0, Qt::AlignHCenter);
    coluna->addSpacing(4);
    // With an alignment given, the panel keeps its preferred width instead of filling the row.
    coluna->addWidget(PnlStatusConexaoAtualizacao, 0, Qt::AlignHCenter);
    coluna->addStretch(1);
    return TbShtAtualizacao_Procurar;
}

QWidget* TPaginaAtualizacoes::criaAtualizacoes() {
    MmAtualizacoes = new QPlainTextEdit;
    MmAtualizacoes->setObjectName(QStringLiteral("MmAtualizacoes"));
    MmAtualizacoes->setReadOnly(true);
    // Each update takes one line, so long ones scroll sideways rather than wrap and look like
    // several.
    MmAtualizacoes->setLineWrapMode(QPlainTextEdit::NoWrap);
    LblHistoricoAtualizacoes = new TRotuloClicavel(
        QStringLiteral("Clique aqui para acessar nosso site com o histórico de atualizações"));
    LblHistoricoAtualizacoes->setObjectName(QStringLiteral("LblHistoricoAtualizacoes"));
    LblHistoricoAtualizacoes->setCursor(Qt::PointingHandCursor);
    LblHistoricoAtualizacoes->setWordWrap(true);
    BtnIniciarAtualizacao =
        botaoAcao("BtnIniciarAtualizacao", QStringLiteral("Iniciar Atualização"));

    auto* coluna = new QVBoxLayout(TbShtAtualizacoes_Atualizacoes);
    coluna->setContentsMargins(16, 10, 16, 6);
    coluna->setSpacing(6);
    coluna->addWidget(introducao(QStringLiteral("Atualizações disponíveis:")));
    coluna->addWidget(MmAtualizacoes, 1);
    auto* base = new QHBoxLayout;
    base->addWidget(LblHistoricoAtualizacoes, 1);
    base->addWidget(BtnIniciarAtualizacao);
    coluna->addLayout(base);
    return TbShtAtualizacoes_Atualizacoes;
}

QWidget* TPaginaAtualizacoes::criaInfoBackup() {
    // The text has Windows line ends, so it goes through semRetorno before a label shows it.
    auto* texto = new QLabel(semRetorno(kTextoInfoBackup));
    texto->setObjectName(QStringLiteral("TxtInfoBackup"));
    texto->setWordWrap(true);
    BtnAtualizacoes_ContinuarInfoBackup =
        botaoAcao("BtnAtualizacoes_ContinuarInfoBackup", QStringLiteral("Continuar    "));

    auto* coluna = new QVBoxLayout(TbShtAtualizacoes_InfoBackup);
    coluna->setContentsMargins(24, 18, 24, 8);
    coluna->setSpacing(14);
    coluna->addWidget(texto);
    coluna->addWidget(BtnAtualizacoes_ContinuarInfoBackup, 0, Qt::AlignRight);
    coluna->addStretch(1);
    return TbShtAtualizacoes_InfoBackup;
}

QWidget* TPaginaAtualizacoes::criaLog() {
    ImgLstBxLog = new QListWidget;
    ImgLstBxLog->setObjectName(QStringLiteral("ImgLstBxLog"));
    ImgLstBxLog->setIconSize(QSize(24, 24));
    // Lets the view measure one item and reuse the size for the rest. This holds because MostraLog
    // gives each item the same size hint; items of varying height would need it off.
    ImgLstBxLog->setUniformItemSizes(true);
    // The log is only for reading: the line that matters is brought into view by scrolling in
    // MostraLog, not by a selection.
    ImgLstBxLog->setSelectionMode(QAbstractItemView::NoSelection);
    ImgLstBxLog->setFocusPolicy(Qt::NoFocus);
    auto* coluna = new QVBoxLayout(TbShtAtualizacoes_Log);
    coluna->setContentsMargins(16, 10, 16, 6);
    coluna->addWidget(ImgLstBxLog);
    return TbShtAtualizacoes_Log;
}

QWidget* TPaginaAtualizacoes::criaRodape() {
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("PnlRodape"));
    painel->setAttribute(Qt::WA_StyledBackground);
    GgAtualizacao = new QProgressBar;
    GgAtualizacao->setObjectName(QStringLiteral("GgAtualizacao"));
    // The gauge counts in percent; QProgressBar ignores a setValue outside 0 to 100.
    GgAtualizacao->setRange(0, 100);
    GgAtualizacao->setValue(0);
    STxtKBPS = new QLabel;
    STxtKBPS->setObjectName(QStringLiteral("STxtKBPS"));
    // Reserves room for the status, so the gauge keeps its width while the text changes within
    // these 170 pixels.
    STxtKBPS->setMinimumWidth(170);
    auto* linha = new QHBoxLayout(painel);
    linha->setContentsMargins(16, 6, 16, 8);
    linha->setSpacing(12);
    linha->addWidget(GgAtualizacao, 1);
    linha->addWidget(STxtKBPS);
    return painel;
}

// Gauge, transfer status, update list and legacy modules notice are not touched and keep their
// last contents; a caller that wants them cleared does so itself.
void TPaginaAtualizacoes::Reinicia() {
    PnlStatusConexaoAtualizacao->hide();
    ImgConectandoServidor->MostraImagem(TMIRAXUpdate::kImagensConexao, 0);
    // -1 means no picture: the second status line starts without one, while the connection line
    // starts with picture 0.
    ImgVerificandoAtualizacoes->MostraImagem(TMIRAXUpdate::kImagensConexao, -1);
    MostraEtapa(TEtapaAtualizacao::Reiniciada);
    ImgLstBxLog->clear();
    // Enabled whatever state an earlier run left them in, including those on sub-pages not in
    // view.
    for (QPushButton* b : {btnBtnProcurarNovasAtualizacoes, BtnIniciarAtualizacao,
                           BtnAtualizacoes_ContinuarInfoBackup})
        b->setEnabled(true);
    MostraSubPagina(TbShtAtualizacao_Procurar);
}

// Looks the stage up in kEtapas and sets the four steps from its row. ModulosEmAndamento, with {1,
// 2, 1, 2}, sets the database step to 2 and the modules step to 1.
void TPaginaAtualizacoes::MostraEtapa(TEtapaAtualizacao p_Etapa) {
    for (const TImagensEtapa& e : kEtapas) {
        if (e.Etapa != p_Etapa)
            continue;
        // Position i here pairs with Imagens[i], so both must keep the order first, database,
        // modules, last and the same length.
        TImagemPasso* const passos[] = {ImgAtualizacaoInicio, imgImgAtualizacaoBancoDados,
                                        imgImgAtualizacaoModulos, ImgAtualizacaoFinal};
        for (std::size_t i = 0; i < e.Imagens.size(); ++i)
            MostraImagemPasso(passos[i], e.Imagens[i]);
    }
}

// p_SubPagina must be one of the pages subPagina put in the stack; setCurrentWidget cannot switch
// to any other widget.
void TPaginaAtualizacoes::MostraSubPagina(QWidget* p_SubPagina) {
    pgcPgCntrlAtualizacao->setCurrentWidget(p_SubPagina);
}

// Replaces the earlier text as a whole; an empty list leaves the box empty.
void TPaginaAtualizacoes::MostraAtualizacoes(const QStringList& p_Linhas) {
    MmAtualizacoes->setPlainText(p_Linhas.join(u'\n'));
}

// Passes the step's current list back, so only the number changes. This works before any picture
// was shown, because the constructor already stored the list.
void TPaginaAtualizacoes::MostraImagemPasso(TImagemPasso* p_Passo, int p_Indice) {
    TMIRAXUpdate::DefineImagemAtualizacao(p_Passo->Lista(), p_Passo, p_Indice);
}

// Rebuilds the list from the whole log at each call, so lines whose text or picture changed need
// no tracking.
void TPaginaAtualizacoes::MostraLog(const TListaLogAtualizacao& p_Log) {
    ImgLstBxLog->clear();
    for (const TLinhaLog& linha : p_Log.Linhas()) {
        auto* item =
            new QListWidgetItem(QIcon(ImagensAtualizacao::Imagem(TMIRAXUpdate::kImagensConexao,
                                                                 static_cast<int>(linha.Imagem))),
                                linha.Texto);
        // Only the height counts: 24 matches the icon size set in criaLog, so the icons fit their
        // rows exactly.
        item->setSizeHint(QSize(0, 24));
        ImgLstBxLog->addItem(item);
    }
    // Without a selected line the last one is brought into view: with 5 lines and -1 that is row
    // 4. An empty log gives -1, for which item returns null, and the scroll is skipped.
    const int selecionada = p_Log.Selecionada() >= 0 ? p_Log.Selecionada() : p_Log.Count() - 1;
    if (QListWidgetItem* item = ImgLstBxLog->item(selecionada))
        ImgLstBxLog->scrollToItem(item);
    ImgLstBxLog->repaint();
}

// The text alone decides visibility, so passing an empty string is the way to take the notice away
// again.
void TPaginaAtualizacoes::MostraAvisoModulosLegados(const QString& p_Aviso) {
    LblAvisoModulosLegados->setText(p_Aviso);
    LblAvisoModulosLegados->setVisible(!p_Aviso.isEmpty());
}
