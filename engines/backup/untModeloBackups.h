#pragma once

#include "engines/backup/untHistoricoBackup.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariantMap>

class TSQLQuery;

// The rows of UC_BACKUP as the Backup Comp. grid shows them: one row per terminal, the columns
// of the grid in their order, titled as the suite's users know them, followed by the outcome of
// the terminal's newest run from the history.
class TModeloBackups : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        QString titulo;
        int largura;
    };
    static const QList<Coluna>& Colunas();

    explicit TModeloBackups(QObject* p_Pai = nullptr);

    void DefineLinhas(QList<QVariantMap> p_Linhas);
    void Fecha() { DefineLinhas({}); }
    const QList<QVariantMap>& Linhas() const { return FLinhas; }

    int rowCount(const QModelIndex& p_Pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& p_Pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& p_Indice, int p_Papel = Qt::DisplayRole) const override;
    QVariant headerData(int p_Secao, Qt::Orientation p_Orientacao,
                        int p_Papel = Qt::DisplayRole) const override;

private:
    QList<QVariantMap> FLinhas;
};

// Every row of an open query, fields by name; leaves the query at its end.
QList<QVariantMap> LinhasDaConsulta(TSQLQuery& p_Consulta);

// Adds to each row the newest run of its terminal (found by MACADRESS): ULTIMO_RESULTADO
// ("Sucesso" or "Falha"), ULTIMO_VERIFICADO ("S" or "N"), ULTIMA_VERIFICACAO (the first line
// of what the verification found or of what failed) and ULTIMA_EXECUCAO (when it ended, not a
// column of the grid). Rows of terminals without a run stay as they are.
void AcrescentaUltimasExecucoes(QList<QVariantMap>& p_Linhas,
                                const QHash<QString, TUltimaExecucaoBackup>& p_Ultimas);

// A value of a grid cell as the suite shows it: dates as dd/mm/yyyy hh:mm:ss, times as
// hh:mm:ss, a null as nothing.
QString TextoCampo(const QVariant& p_Valor);

struct TUltimoBackup {
    QDateTime data; // invalid when no terminal ever made a backup
    QString pasta;
};

// The latest backup of the site over every row's three slots and its ad-hoc run; on equal times
// the earlier row and the earlier column win.
TUltimoBackup UltimoBackupDoSite(const QList<QVariantMap>& p_Linhas);

// The newest failed run of any terminal that ended after p_UltimoBackup (every failure when it
// is invalid), as the page tells it beside the latest backup ("Falhou depois: 17/12/2024
// 08:00:12 em CAIXA01"); empty when the latest runs went well.
QString FalhaDepoisDoUltimoBackup(const QList<QVariantMap>& p_Linhas,
                                  const QDateTime& p_UltimoBackup);
