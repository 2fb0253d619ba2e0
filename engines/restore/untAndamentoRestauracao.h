#pragma once

#include "engines/restore/untRelatorRestauracao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The gauge of one restore, told to its relator only when it moves, and never backwards. A full
// backup's restore is measured by the service's verbose lines: the rows restored against the rows
// its verification counted (else the tables begun against its tables), then the deferred indexes
// each weighted by the rows of its table, as building an index costs about what loading its rows
// did. A chain's restore tells no lines: the bytes of its copies and of the database written move
// the gauge there. The count of the restored tables ends the run, each table weighted by the rows
// seen restored into it.
class TAndamentoRestauracao {
public:
    TAndamentoRestauracao(TRelatorRestauracao& p_Relator, std::optional<qint64> p_Registros,
                          std::optional<int> p_Tabelas);

    // The first report: 0, or -1 (busy) while the rows to load are unknown.
    void Inicia();
    // A line of the service's verbose output.
    void Linha(const QString& p_Linha);
    // p_Copiados of p_Total bytes of a chain's files copied before the service reads them.
    void Copia(qint64 p_Copiados, qint64 p_Total);
    // p_Escritos bytes of the database the service writes from a chain of p_Total bytes.
    void Escrita(qint64 p_Escritos, qint64 p_Total);
    // p_Contadas of p_Tabelas counted in the restored database.
    void Contagem(const QStringList& p_Tabelas, qsizetype p_Contadas);

private:
    void fechaTabela();
    void terminaCarga();
    void informa(int p_Inicio, int p_Fim, double p_Fracao);
    std::optional<double> fracaoCarga() const;
    qint64 peso(const QString& p_Indice) const;

    TRelatorRestauracao& FRelator;
    std::optional<qint64> FRegistros;
    std::optional<int> FTabelas;
    int FPercentual = -2; // nothing told yet
    bool FCopiou = false; // the chain's files, before the service wrote from them

    QString FTabela; // the table being loaded
    qint64 FLinhasTabela = 0;
    qint64 FLinhasCarregadas = 0; // of the tables done
    int FTabelasIniciadas = 0;
    QHash<QString, qint64> FLinhas;   // rows restored, by table
    QStringList FIndicesSemTabela;    // declared before the data of their table
    QHash<QString, QString> FIndices; // the table of each index
    enum class TFase { Carga, Indices, Depois } FFase = TFase::Carga;
    qint64 FPesoIndicesFeitos = 0;
    QString FIndiceEmCriacao;
};
