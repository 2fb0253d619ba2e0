/*
 * Builds two pages of widgets by hand: one runs a backup at a click, the other lists the backup
 * rows of UC_BACKUP. On the first, Prepara fills the labels from the engine's configuration, and a
 * click goes through one shared handler, which checks for other runs, locks the controls and
 * leaves the run to executa. On the second, Abre reads the rows and the run history, and
 * MostraLinhas hands them to the model and derives the fields above the grid from what the model
 * then holds. Both pages share kEstilo, whose rules find widgets by object name or by the "class"
 * property. The constructors load no data, so Prepara or Abre has to run before its page is shown.
 */
#include "shell/backup/ufrmPaginasBackup.h"

#include "base/app/untLib_Mensagem.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untModeloBackups.h"
#include "shell/backup/untSelecaoPastaBackup.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The side panel's #008299 (the main window's 10060288) marks the run buttons; the page's
// caption is in the window's top bar.
const char* const kEstilo = R"(
#PaginaBackup, #PaginaGerenciarBackups { background: white; }
#LblIntroducao { color: #5A6B78; }
#PnlHorarios { background: #F7FAFB; border: 1px solid #D6E3EE; border-radius: 4px; }
#PnlHorarios QLabel { background: transparent; }
.Legenda { color: #1E2A33; font-weight: bold; }
.Hora { color: #006C80; font-weight: bold; }
.Pasta { color: #1E2A33; }
.Vazio { color: #8A99A6; font-style: italic; }
QToolButton.Executar { background: #008299; color: white; border: 1px solid #006C80;
    border-radius: 3px; padding: 3px 10px 3px 6px; font-weight: bold; }
QToolButton.Executar:hover { background: #0094AD; }
QToolButton.Executar:pressed { background: #006C80; }
QToolButton.Executar:disabled { background: #9FC4CC; border-color: #8AB3BC; color: #EEF5F7; }
QLineEdit { background: white; border: 1px solid #B7C7D6; border-radius: 3px; padding: 2px 4px;
    color: #1E2A33; }
QLineEdit:read-only { background: #FBFCFD; }
#BtnProcurar { background: #EEF4F9; border: 1px solid #B7C7D6; border-left: none;
    border-top-right-radius: 3px; border-bottom-right-radius: 3px; padding: 2px 6px; }
#BtnProcurar:hover { background: #E1ECF3; }
#MmRelatorioBackup, #DBGrdBackup { background: white; border: 1px solid #C9D6DE;
    color: #1E2A33; selection-background-color: #008299; }
#MmRelatorioBackup { font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; }
QHeaderView::section { background: #E6EEF2; color: #1E2A33; border: none;
    border-right: 1px solid #C9D6DE; border-bottom: 1px solid #C9D6DE; padding: 3px 4px; }
)";

const QString kDicaExecutar = QStringLiteral("Executar o Backup deste horário agora");
// Must stay outside 1 to 3: executa passes those tags to Slot() and takes this one as the folder
// typed on the page.
constexpr int kTagAvulso = 4;

// The dynamic property "class" is what the .Legenda, .Hora, .Pasta and .Vazio rules of kEstilo
// match. It is set before the label is first styled; changing it on a visible label would need a
// repolish.
QLabel* rotulo(const QString& p_Texto, const char* p_Classe, QWidget* p_Pai) {
    auto* r = new QLabel(p_Texto, p_Pai);
    r->setProperty("class", QString::fromLatin1(p_Classe));
    return r;
}

// The object name ties the label to the #LblIntroducao rule; each page has one label of that name.
QLabel* introducao(const QString& p_Texto, QWidget* p_Pai) {
    auto* r = new QLabel(p_Texto, p_Pai);
    r->setObjectName(QStringLiteral("LblIntroducao"));
    return r;
}

// A white "play" triangle: the buttons are coloured, the style's icons are drawn for white.
QIcon iconeExecutar() {
    // The pixmap is made in device pixels and told its ratio, so the drawing below keeps to a 12
    // by 12 grid: at a ratio of 2 it holds 24 by 24 pixels and the triangle stays sharp.
    const qreal densidade = qApp->devicePixelRatio();
    QPixmap imagem(QSize(12, 12) * densidade);
    imagem.setDevicePixelRatio(densidade);
    // A new pixmap's content is undefined; without this fill the area around the triangle could
    // show garbage.
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(11, 6), QPointF(2, 11)}));
    return QIcon(imagem);
}

// The tag travels with the button as a property, which lets one click handler serve the four
// buttons.
QToolButton* botaoExecutar(const QString& p_Nome, int p_Tag, QWidget* p_Pai) {
    auto* b = new QToolButton(p_Pai);
    b->setObjectName(p_Nome);
    b->setProperty("Tag", p_Tag);
    b->setProperty("class", QStringLiteral("Executar"));
    b->setText(QStringLiteral("Executar"));
    b->setIcon(iconeExecutar());
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(kDicaExecutar);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A read-only text with its caption above, as the labelled edits of the settings pages.
QLineEdit* textoRotulado(const QString& p_Nome, const QString& p_Legenda, QGridLayout* p_Grade,
                         int p_Coluna, QWidget* p_Pai) {
    auto* legenda = new QLabel(p_Legenda, p_Pai);
    // The caption's name derives from the field's: TI_TextEdit_DataUltBkp gets
    // LblTI_TextEdit_DataUltBkp.
    legenda->setObjectName(QStringLiteral("Lbl") + p_Nome);
    legenda->setProperty("class", QStringLiteral("Legenda"));
    auto* edit = new QLineEdit(p_Pai);
    edit->setObjectName(p_Nome);
    edit->setReadOnly(true);
    legenda->setBuddy(edit);
    // Caption and field take rows 0 and 1 of their column; the caller puts its failure notice in
    // row 2, so a new row here would collide with it.
    p_Grade->addWidget(legenda, 0, p_Coluna);
    p_Grade->addWidget(edit, 1, p_Coluna);
    return edit;
}

// Has no WHERE, so the rows of other computers come too, and no ORDER BY, so their order is up to
// the database.
QString sqlBackups() {
    return QStringLiteral(
        "SELECT ID_UCBACKUP, MACADRESS, COMPUTADOR, UNID_PASTA_LINUX, HORARIO_1, ATIVO_1, "
        "PASTA_BACKUP_1, ULTIMO_BACKUP_1, HORARIO_2, ATIVO_2, PASTA_BACKUP_2, ULTIMO_BACKUP_2, "
        "HORARIO_3, ATIVO_3, PASTA_BACKUP_3, ULTIMO_BACKUP_3, PASTA_BACKUP_AVULSO, "
        "ULTIMO_BACKUP_AVULSO\nFROM UC_BACKUP");
}
} // namespace

// ---------------------------------------------------------------------------------------------

TPaginaBackup::TPaginaBackup(TLigacoesPaginaBackup p_Ligacoes, TExclusaoBackups& p_Exclusao,
                             QWidget* p_Pai)
    : QWidget(p_Pai), FLigacoes(std::move(p_Ligacoes)), FExclusao(p_Exclusao),
      FMmRelatorioBackup(new QPlainTextEdit(this)), FRelatorio(FMmRelatorioBackup) {
    // The memo is made in the initialiser list, ahead of the other widgets, because FRelatorio is
    // built from it. That relies on FMmRelatorioBackup being declared before FRelatorio in the
    // class: members are initialised in declaration order.
    setObjectName(QStringLiteral("PaginaBackup"));
    // A QWidget subclass does not paint its style sheet background by itself; without this
    // attribute the white of kEstilo would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(introducao(
        QStringLiteral("Execute agora o backup de um horário ou um backup avulso."), this));

    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("PnlHorarios"));
    painel->setAttribute(Qt::WA_StyledBackground);
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(12, 8, 8, 8);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(6);
    // The folder's column takes the spare width, which keeps the run buttons aligned at the right
    // edge.
    grade->setColumnStretch(2, 1);
    const std::array<QString, 3> nomes{QStringLiteral("Um"), QStringLiteral("Dois"),
                                       QStringLiteral("Tres")};
    // Row i shows slot i + 1: row 0 is "Horário 1", its widgets end in "Um" and its button carries
    // tag 1.
    for (int i = 0; i < 3; ++i) {
        grade->addWidget(rotulo(QStringLiteral("Horário %1").arg(i + 1), "Legenda", painel), i, 0);
        FLblHorarios[i] = rotulo(QString(), "Hora", painel);
        FLblHorarios[i]->setObjectName(QStringLiteral("LblHorario") + nomes[i]);
        FLblHorarios[i]->setMinimumWidth(40);
        grade->addWidget(FLblHorarios[i], i, 1);
        FLblPastas[i] = rotulo(QString(), "Pasta", painel);
        FLblPastas[i]->setObjectName(QStringLiteral("LblBackup") + nomes[i]);
        // A label normally asks for the width of its whole text; with a minimum of 1 a long path
        // is cut instead of forcing the window wider.
        FLblPastas[i]->setMinimumWidth(1);
        FLblPastas[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grade->addWidget(FLblPastas[i], i, 2);
        // Shares the grid cell of the folder label. Prepara shows it when the folder is empty, and
        // the folder label then has no text to draw beneath it.
        FLblSemPasta[i] = rotulo(QStringLiteral("Sem pasta de destino"), "Vazio", painel);
        grade->addWidget(FLblSemPasta[i], i, 2);
        FBotoes[i] = botaoExecutar(QStringLiteral("SpdBtnExecutaBackup") + nomes[i], i + 1, painel);
        grade->addWidget(FBotoes[i], i, 3);
        // Keeps the row's height when Prepara hides its button, so the panel does not shrink for
        // slots without a folder.
        grade->setRowMinimumHeight(i, 30);
    }
    layout->addWidget(painel);

    auto* label2 = rotulo(QStringLiteral("Backup avulso"), "Legenda", this);
    label2->setObjectName(QStringLiteral("Label2"));
    layout->addSpacing(2);
    layout->addWidget(label2);
    auto* linhaAvulso = new QHBoxLayout;
    linhaAvulso->setSpacing(10);
    FDirBackupAvulso = new TDirEdit(this);
    FDirBackupAvulso->setObjectName(QStringLiteral("DirBackupAvulso"));
    FDirBackupAvulso->Edit()->setPlaceholderText(
        QStringLiteral("Clique na pasta ao lado para escolher o destino"));
    // Index 3 with tag 4. Prepara's loop covers indexes 0 to 2, so this button stays visible
    // whatever the slots hold.
    FBotoes[3] = botaoExecutar(QStringLiteral("SpdBtnExecutaBackupAvulso"), kTagAvulso, this);
    linhaAvulso->addWidget(FDirBackupAvulso, 1);
    linhaAvulso->addWidget(FBotoes[3]);
    layout->addLayout(linhaAvulso);

    layout->addSpacing(2);
    layout->addWidget(rotulo(QStringLiteral("Relatório do backup"), "Legenda", this));
    FMmRelatorioBackup->setObjectName(QStringLiteral("MmRelatorioBackup"));
    FMmRelatorioBackup->setReadOnly(true);
    // Long report lines scroll sideways instead of breaking, so text aligned in the monospaced
    // font stays aligned.
    FMmRelatorioBackup->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(FMmRelatorioBackup, 1);

    // The loop variable is captured by value, so each connection keeps its own button and passes
    // it on as the sender.
    for (QToolButton* botao : FBotoes)
        connect(botao, &QToolButton::clicked, this,
                [this, botao] { SpdBtnExecutaBackupUmClick(botao); });
}

// Can be called again whenever the page is shown: each call sets both the texts and the visibility
// of the three rows, so nothing of an earlier configuration is left.
void TPaginaBackup::Prepara() {
    // The engine may not exist yet; a default TConfigBackup then stands in and the same loop
    // serves both cases.
    const TBackUp* motor = FLigacoes.Motor();
    const TConfigBackup config = motor ? motor->Configuracao : TConfigBackup();
    for (int i = 0; i < 3; ++i) {
        const TConfigBackup::Horario& horario = config.Slot(i + 1);
        // The folder alone decides whether a slot counts as set: without one its time is left
        // blank too, even if the configuration has one.
        const bool temPasta = !horario.PASTA_BACKUP.isEmpty();
        FLblHorarios[i]->setText(temPasta ? horario.HORARIO : QString());
        FLblPastas[i]->setText(horario.PASTA_BACKUP);
        FLblSemPasta[i]->setVisible(!temPasta);
        FBotoes[i]->setVisible(temPasta);
    }
}

void TPaginaBackup::SpdBtnExecutaBackupUmClick(QObject* p_Sender) {
    // Despite the name, true means the way is free. On false the callback has already alerted the
    // user, so nothing is said here.
    if (!FLigacoes.BackupEmExecucao())
        return;
    const bool incremental = FLigacoes.IncrementalMarcado();
    // The two kinds of backup exclude each other only while the incremental option is ticked;
    // otherwise FExclusao is neither asked nor changed. The option is read once, so the guard
    // below undoes exactly what was done here even if the box changes meanwhile.
    if (incremental) {
        if (FExclusao.BackupIncrementalEmExecucao()) {
            MostraAlerta(QStringLiteral("O backup incremental está em execução. Aguarde..."), 5000);
            return;
        }
        // Raised before the run starts, so that the incremental side can see a full backup under
        // way.
        FExclusao.DefineBackupCompletoEmExecucao(true);
    }
    // Has to come before the run: events are still served while it works, and an enabled button
    // would let a second click enter this handler again.
    habilitaControles(false);
    // Undoes the lock on every way out: a finished run, executa's early returns for a missing
    // engine or folder, and an exception.
    const auto termina = qScopeGuard([this, incremental] {
        if (incremental)
            FExclusao.DefineBackupCompletoEmExecucao(false);
        habilitaControles(true);
    });
    executa(p_Sender->property("Tag").toInt());
}

// Turns the tag into a folder and a run label: tag 2 gives slot 2's folder and "2", tag 4 gives
// the typed folder and "AVULSO". It expects the caller to have locked the controls.
void TPaginaBackup::executa(int p_Tag) {
    TBackUp* motor = FLigacoes.Motor();
    if (!motor)
        return;
    QString pasta;
    QString numero;
    if (p_Tag == kTagAvulso) {
        pasta = FDirBackupAvulso->Text();
        numero = QStringLiteral("AVULSO");
        // An ad-hoc run has no configured folder to fall back on, so an empty field ends here,
        // before the engine is called.
        if (pasta.isEmpty()) {
            MostraMensagem(0, QStringLiteral("Informe um local de destino para o backup."), 64);
            return;
        }
    } else {
        // Read from the engine at the click and not from the label, which holds what Prepara last
        // saw.
        pasta = motor->Configuracao.Slot(p_Tag).PASTA_BACKUP;
        numero = QString::number(p_Tag);
    }
    // The run works on a worker; the window goes on serving its events and the report's lines
    // reach the memo here.
    const TResultadoBackup resultado = motor->ExecutarBackup(pasta, false, numero, &FRelatorio);
    // An empty message means there is nothing to alert; the report's lines are in the memo either
    // way.
    if (!resultado.Mensagem.isEmpty())
        MostraAlerta(resultado.Mensagem, 10000);
}

// The report memo is left out on purpose of use: it stays enabled so that its lines can be
// scrolled and copied during a run.
void TPaginaBackup::habilitaControles(bool p_Habilitar) {
    for (QToolButton* botao : FBotoes)
        botao->setEnabled(p_Habilitar);
    FDirBackupAvulso->setEnabled(p_Habilitar);
    // These widgets belong to the window, not to this page. A QPointer turns null when its widget
    // is destroyed, so one that is gone is skipped.
    for (const QPointer<QWidget>& controle : FLigacoes.ControlesJanela)
        if (controle)
            controle->setEnabled(p_Habilitar);
}

// ---------------------------------------------------------------------------------------------

TPaginaGerenciarBackups::TPaginaGerenciarBackups(QWidget* p_Pai)
    : QWidget(p_Pai), FCDS_Backup(new TModeloBackups(this)) {
    setObjectName(QStringLiteral("PaginaGerenciarBackups"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));
    FCDS_Backup->setObjectName(QStringLiteral("CDS_Backup"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(introducao(
        QStringLiteral("Horários, pastas e últimos backups de cada computador do sistema."), this));

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(2);
    FDataUltBkp = textoRotulado(QStringLiteral("TI_TextEdit_DataUltBkp"),
                                QStringLiteral(" Último Backup Completo"), grade, 0, this);
    // The date has a bounded length, so its field is fixed and the folder's column gets the
    // remaining width.
    FDataUltBkp->setFixedWidth(170);
    FUltDestinoBkp = textoRotulado(QStringLiteral("TI_TextEdit_UltDestinoBkp"),
                                   QStringLiteral(" Local de Destino"), grade, 1, this);
    grade->setColumnStretch(1, 1);
    // A run that failed after the latest backup shows right under it: the date alone would say
    // all is well.
    FLblFalhaPosterior = new QLabel(this);
    FLblFalhaPosterior->setObjectName(QStringLiteral("LblFalhaPosterior"));
    FLblFalhaPosterior->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
    // Spans both columns, as its text can be longer than the date field above it. It is empty
    // until MostraLinhas finds something to tell.
    grade->addWidget(FLblFalhaPosterior, 2, 0, 1, 2);
    layout->addLayout(grade);

    FDBGrdBackup = new QTableView(this);
    FDBGrdBackup->setObjectName(QStringLiteral("DBGrdBackup"));
    // The model has to be set before the two calls at the end of this block: without it the header
    // has no sections to move or measure.
    FDBGrdBackup->setModel(FCDS_Backup);
    FDBGrdBackup->setSelectionBehavior(QAbstractItemView::SelectRows);
    FDBGrdBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    FDBGrdBackup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FDBGrdBackup->setAlternatingRowColors(true);
    FDBGrdBackup->setWordWrap(false);
    FDBGrdBackup->verticalHeader()->setDefaultSectionSize(22);
    FDBGrdBackup->verticalHeader()->setVisible(false);
    FDBGrdBackup->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FDBGrdBackup->horizontalHeader()->setHighlightSections(false);
    mostraResultadoAoLado();
    ajustaColunas();
    layout->addWidget(FDBGrdBackup, 1);
}

// Clears first, so a query that throws leaves an empty page and not the rows of an earlier visit.
void TPaginaGerenciarBackups::Abre() {
    Fecha();
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    // Lives until the method returns, so it spans both the query and the history read on the same
    // connection.
    const TAberturaConexao aberta(conexao);
    TSQLQuery SQLQ_Backup(conexao, sqlBackups());
    SQLQ_Backup.Open();
    // The rows are taken into memory here, which lets the query close before the history is read.
    QList<QVariantMap> linhas = LinhasDaConsulta(SQLQ_Backup);
    SQLQ_Backup.Close();
    // Adds the history's fields to the rows already read; it must come before MostraLinhas, which
    // takes the list over.
    AcrescentaUltimasExecucoes(linhas, THistoricoBackup::UltimasPorTerminal(conexao));
    MostraLinhas(std::move(linhas));
}

// Each terminal's last outcome and whether it was verified come right after the terminal's name
// on screen, where they are seen without scrolling; the columns keep their order in the model.
void TPaginaGerenciarBackups::mostraResultadoAoLado() {
    QHeaderView* cabecalho = FDBGrdBackup->horizontalHeader();
    // Visual positions 0 and 1 stay as they are; the first field goes to 2 and the second to 3.
    int posicao = 2;
    for (const QString& campo :
         {QStringLiteral("ULTIMO_RESULTADO"), QStringLiteral("ULTIMO_VERIFICADO")}) {
        const auto& colunas = TModeloBackups::Colunas();
        // Finds the field's logical column by name, so reordering Colunas() needs no change here.
        // Both names must exist in it, as there is no branch for one that is not found.
        const auto coluna = std::find_if(colunas.begin(), colunas.end(),
                                         [&campo](const auto& c) { return c.campo == campo; });
        const int logica = static_cast<int>(coluna - colunas.begin());
        // moveSection works on visual positions, and the first move shifts others, so the position
        // is asked anew each time. With fields at 10 and 11, moving 10 to 2 pushes 2 to 9 up by
        // one; 11 is still at 11 and then goes to 3.
        cabecalho->moveSection(cabecalho->visualIndex(logica), posicao++);
    }
}

// The grid's widths, widened where this font needs more room for a title or a value.
void TPaginaGerenciarBackups::ajustaColunas() {
    const QHeaderView* cabecalho = FDBGrdBackup->horizontalHeader();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the call
    // through the base type.
    const QAbstractItemView* grade = FDBGrdBackup;
    // Takes the largest of three widths: 80 configured, 95 for the title and 120 for the values
    // give 120. Indexes are logical, so the moved columns need no special care. Running it after
    // each load also resets widths the user dragged.
    for (int c = 0; c < TModeloBackups::Colunas().size(); ++c)
        FDBGrdBackup->setColumnWidth(
            c, std::max({TModeloBackups::Colunas().at(c).largura, cabecalho->sectionSizeHint(c),
                         grade->sizeHintForColumn(c)}));
}

// Empties the grid and the three fields together, so no summary outlives the rows it came from. It
// is harmless on a page already empty.
void TPaginaGerenciarBackups::Fecha() {
    FCDS_Backup->Fecha();
    FDataUltBkp->clear();
    FUltDestinoBkp->clear();
    FLblFalhaPosterior->clear();
}

// Also works without Abre, for rows obtained elsewhere. Starting from a cleared page is what lets
// the early return below leave the date and folder blank.
void TPaginaGerenciarBackups::MostraLinhas(QList<QVariantMap> p_Linhas) {
    Fecha();
    // p_Linhas is moved away here; from this point the rows are read back from the model.
    FCDS_Backup->DefineLinhas(std::move(p_Linhas));
    // Again after the constructor's call, since the values that can widen a column have only now
    // arrived.
    ajustaColunas();
    const TUltimoBackup ultimo = UltimoBackupDoSite(FCDS_Backup->Linhas());
    // Set before the validity test, so a failure can still be told when no row has a backup date.
    FLblFalhaPosterior->setText(FalhaDepoisDoUltimoBackup(FCDS_Backup->Linhas(), ultimo.data));
    if (!ultimo.data.isValid())
        return;
    FDataUltBkp->setText(TextoCampo(ultimo.data));
    FUltDestinoBkp->setText(ultimo.pasta);
    // setText leaves the cursor at the end, which would show the tail of a long path; this shows
    // its beginning.
    FUltDestinoBkp->setCursorPosition(0);
}
