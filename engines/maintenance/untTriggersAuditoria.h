#pragma once

#include "base/database/untConexao.h"
#include "engines/maintenance/untTextoTriggersAuditoria.h"

#include <QString>
#include <QStringList>
#include <map>

// Where the audit trail's steps show their progress: the page turns these calls into its
// label and progress bar.
class TPainelTrilha {
public:
    virtual ~TPainelTrilha() = default;
    virtual void Texto(const QString& p_Texto) = 0;
    virtual void Maximo(int p_Maximo) = 0;
    virtual void Posicao(int p_Posicao) = 0;
    // Label and bar shown or hidden together.
    virtual void Visivel(bool p_Visivel) = 0;
};

// A table the trail leaves without triggers, and why.
struct TTabelaRelatada {
    QString tabela;
    QString motivo;
};

// How far the trail covers the database: the tables that must have triggers and whether
// each has them (its update trigger is the last one made).
struct TSituacaoTrilha {
    int tabelasComTriggers = 0;
    QStringList tabelasPendentes;
    std::vector<TTabelaRelatada> tabelasRelatadas;
    bool completa() const { return tabelasPendentes.isEmpty(); }
};

// Generates the audit triggers of the business tables from the catalogue, removes them and the
// trail's procedures, and tells whether the trail is active. Works on an open connection, on
// the thread that uses it; what it tells the user goes through the message seam.
class TTriggersAuditoria {
public:
    explicit TTriggersAuditoria(TSQLConnection& p_Conexao);

    // Tables that get no trigger, and tables that also get an insert trigger.
    static const QStringList& TabelasSemTrilha();
    static const QStringList& TabelasComInsercao();

    // At least one user trigger whose name begins with "IBLM$TR".
    bool TrilhaAtiva();
    bool CriaTriggers(TPainelTrilha& p_Painel);
    bool CriaTriggersTabela(const QString& p_Tabela);
    // Drop the trail's triggers, or its procedures, one by one; a name that cannot be dropped
    // is shown with the server's reason once all were tried, and the answer is false.
    bool ExcluiTriggers(TPainelTrilha& p_Painel);
    bool ExcluiProcedures(TPainelTrilha& p_Painel);

    // The table as the catalogue describes it (the two queries the generation runs).
    TTabelaAuditada LeTabela(const QString& p_Tabela);
    TSituacaoTrilha Situacao();

private:
    const TConjuntoLog& conjuntoLog();
    // Why the table cannot be given triggers; empty when it can.
    QString impedimento(const TTabelaAuditada& p_Tabela,
                        const std::map<QString, QString>& p_TriggersExistentes) const;
    std::map<QString, QString> triggersDaTrilha();
    bool rodaScript(const QString& p_Script);
    bool excluiObjetos(TPainelTrilha& p_Painel, const QString& p_Texto, const QString& p_SQL,
                       const QString& p_Comando);

    TSQLConnection& FConexao;
    bool FConjuntoLido = false;
    TConjuntoLog FConjunto;
    std::map<QString, QString> FTriggersExistentes; // trigger name -> table, during a run
    std::vector<TTabelaRelatada> FRelatadas;        // of the current run, reported at its end
};
