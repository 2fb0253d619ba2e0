#pragma once

#include "engines/maintenance/untThMonitoraBanco.h"

#include <QAbstractTableModel>
#include <QIdentityProxyModel>
#include <functional>

class QTableView;

// A read-only query chain of the main window: the query runs on an open connection and its
// rows stay here, so the grids keep showing them once the connection is closed again. The
// columns are the query's fields, titled by their names; a closed chain has neither rows nor
// columns.
class TConsultaGrade : public QAbstractTableModel {
    Q_OBJECT
public:
    using Consulta = std::function<TResultadoConsulta(TSQLConnection&)>;

    explicit TConsultaGrade(QObject* p_Pai = nullptr);

    // Runs p_Consulta and holds its rows; the query is kept for Reabre.
    void Abre(TSQLConnection& p_Conexao, Consulta p_Consulta);
    // The last query again, on the connection given.
    void Reabre(TSQLConnection& p_Conexao);
    void Fecha();
    // Holds rows read elsewhere.
    void Mostra(TResultadoConsulta p_Resultado);
    int Quantidade() const { return static_cast<int>(FResultado.linhas.size()); }
    // One field of one row; invalid outside the rows or for a field the query has not.
    QVariant Campo(int p_Linha, const QString& p_Campo) const;
    const QStringList& Campos() const { return FResultado.campos; }

    int rowCount(const QModelIndex& p_Pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& p_Pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& p_Indice, int p_Papel = Qt::DisplayRole) const override;
    QVariant headerData(int p_Secao, Qt::Orientation p_Orientacao,
                        int p_Papel = Qt::DisplayRole) const override;

private:
    Consulta FConsulta;
    TResultadoConsulta FResultado;
};

// A grid's own titles and widths for the fields of a chain it shows.
class TColunasGrade : public QIdentityProxyModel {
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        QString titulo;
        int largura;
    };

    TColunasGrade(TConsultaGrade* p_Consulta, QList<Coluna> p_Colunas, QObject* p_Pai);

    QVariant headerData(int p_Secao, Qt::Orientation p_Orientacao,
                        int p_Papel = Qt::DisplayRole) const override;
    // Gives the grid the widths of the fields it knows.
    void AjustaLarguras(QTableView& p_Grade) const;

private:
    const Coluna* coluna(int p_Secao) const;

    TConsultaGrade* FConsulta;
    QList<Coluna> FColunas;
};

// A grid as the maintenance pages show a chain: whole rows selected, one at a time, read only.
QTableView* CriaGrade(const QString& p_Nome, QAbstractItemModel* p_Modelo, QWidget* p_Pai);
// The grid's current row, the first when rows came in and none was chosen; -1 without rows.
int LinhaAtual(const QTableView& p_Grade);
