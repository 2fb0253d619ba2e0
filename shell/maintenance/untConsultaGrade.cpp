/*
 * Keeps the result of a query in memory as a Qt table model, lays a grid's own titles and widths
 * over it through a proxy, and builds the views that show it. Rows enter and leave through Mostra
 * alone, whose model reset passes through the proxy to the grids. CriaGrade ties that reset to
 * choosing row 0, and LinhaAtual then tells callers which row to act on.
 */
#include "shell/maintenance/untConsultaGrade.h"

#include "engines/backup/untModeloBackups.h"

#include <QHeaderView>
#include <QTableView>
#include <utility>

TConsultaGrade::TConsultaGrade(QObject* p_Pai) : QAbstractTableModel(p_Pai) {}

// The query is stored before it runs, so Reabre can repeat it even if this first run throws; the
// grid is then empty, because Reabre closes before it queries.
void TConsultaGrade::Abre(TSQLConnection& p_Conexao, Consulta p_Consulta) {
    FConsulta = std::move(p_Consulta);
    Reabre(p_Conexao);
}

// Closing first clears the old rows before the query starts, so views see two resets on success.
// Without a stored query the model just stays empty.
void TConsultaGrade::Reabre(TSQLConnection& p_Conexao) {
    Fecha();
    if (FConsulta)
        Mostra(FConsulta(p_Conexao));
}

// Only the rows and fields go; FConsulta stays, so Reabre still works after a close.
void TConsultaGrade::Fecha() {
    Mostra({});
}

void TConsultaGrade::Mostra(TResultadoConsulta p_Resultado) {
    beginResetModel();
    FResultado = std::move(p_Resultado);
    endResetModel();
}

// indexOf gives -1 for an unknown field, which the guard turns into an invalid QVariant. The row
// check comes before at(), and each row must hold its values in the order of campos.
QVariant TConsultaGrade::Campo(int p_Linha, const QString& p_Campo) const {
    const qsizetype coluna = FResultado.campos.indexOf(p_Campo);
    if (p_Linha < 0 || p_Linha >= Quantidade() || coluna < 0)
        return QVariant();
    return FResultado.linhas.at(static_cast<std::size_t>(p_Linha)).at(coluna);
}

int TConsultaGrade::rowCount(const QModelIndex& p_Pai) const {
    return p_Pai.isValid() ? 0 : Quantidade();
}

int TConsultaGrade::columnCount(const QModelIndex& p_Pai) const {
    return p_Pai.isValid() ? 0 : static_cast<int>(FResultado.campos.size());
}

QVariant TConsultaGrade::data(const QModelIndex& p_Indice, int p_Papel) const {
    // A value wider than its column is read whole in the tip.
    if (!p_Indice.isValid() || (p_Papel != Qt::DisplayRole && p_Papel != Qt::ToolTipRole))
        return QVariant();
    return TextoCampo(Campo(p_Indice.row(), FResultado.campos.at(p_Indice.column())));
}

QVariant TConsultaGrade::headerData(int p_Secao, Qt::Orientation p_Orientacao, int p_Papel) const {
    if (p_Orientacao != Qt::Horizontal || p_Papel != Qt::DisplayRole || p_Secao < 0 ||
        p_Secao >= FResultado.campos.size())
        return QAbstractTableModel::headerData(p_Secao, p_Orientacao, p_Papel);
    return FResultado.campos.at(p_Secao);
}

// ---------------------------------------------------------------------------------------------

TColunasGrade::TColunasGrade(TConsultaGrade* p_Consulta, QList<Coluna> p_Colunas, QObject* p_Pai)
    : QIdentityProxyModel(p_Pai), FConsulta(p_Consulta), FColunas(std::move(p_Colunas)) {
    setSourceModel(p_Consulta);
}

// Columns are matched by field name, not position, so the query may reorder its fields. The
// pointer points into FColunas; nullptr means the field has no settings here.
const TColunasGrade::Coluna* TColunasGrade::coluna(int p_Secao) const {
    if (p_Secao < 0 || p_Secao >= FConsulta->Campos().size())
        return nullptr;
    const QString& campo = FConsulta->Campos().at(p_Secao);
    for (const Coluna& c : FColunas)
        if (c.campo == campo)
            return &c;
    return nullptr;
}

// For a vertical header p_Secao is a row number, so whatever coluna finds is used only after the
// orientation check.
QVariant TColunasGrade::headerData(int p_Secao, Qt::Orientation p_Orientacao, int p_Papel) const {
    const Coluna* c = coluna(p_Secao);
    if (p_Orientacao == Qt::Horizontal && p_Papel == Qt::DisplayRole && c)
        return c->titulo;
    return QIdentityProxyModel::headerData(p_Secao, p_Orientacao, p_Papel);
}

// Works on the columns of the current result, so it does nothing on a closed chain: call it once
// the query's fields are in.
void TColunasGrade::AjustaLarguras(QTableView& p_Grade) const {
    for (int secao = 0; secao < columnCount(); ++secao)
        if (const Coluna* c = coluna(secao))
            p_Grade.setColumnWidth(secao, c->largura);
}

// ---------------------------------------------------------------------------------------------

QTableView* CriaGrade(const QString& p_Nome, QAbstractItemModel* p_Modelo, QWidget* p_Pai) {
    auto* grade = new QTableView(p_Pai);
    grade->setObjectName(p_Nome);
    // setModel does not take ownership; the model must be kept alive by its owner.
    grade->setModel(p_Modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    grade->setWordWrap(false);
    grade->verticalHeader()->setDefaultSectionSize(22);
    grade->verticalHeader()->setVisible(false);
    grade->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grade->horizontalHeader()->setHighlightSections(false);
    // As a data set's cursor: the first row is the current one until another is chosen.
    QObject::connect(p_Modelo, &QAbstractItemModel::modelReset, grade, [grade] {
        // setModel connected the view to modelReset earlier, so the view has already dropped its
        // old current index when this picks row 0.
        if (grade->model()->rowCount() > 0)
            grade->setCurrentIndex(grade->model()->index(0, 0));
    });
    return grade;
}

int LinhaAtual(const QTableView& p_Grade) {
    if (p_Grade.model()->rowCount() == 0)
        return -1;
    const QModelIndex atual = p_Grade.currentIndex();
    return atual.isValid() ? atual.row() : 0;
}
