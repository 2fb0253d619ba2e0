#pragma once

#include "base/database/untConexao.h"
#include "engines/maintenance/untTriggersAuditoria.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The password of the day: the first two characters of the date (dd/mm/yyyy), the word, then
// the same two characters reversed.
QString SenhaTrilhaDoDia(const QDate& p_Data, const QString& p_Palavra);

enum class ConferenciaSenhaTrilha { Vazia, Incorreta, Correta };
// The typed text, trimmed, against the password of the day. A deployment without its word
// accepts no password. Nothing here is logged.
ConferenciaSenhaTrilha ConfereSenhaTrilha(const QString& p_Digitada, const QDate& p_Data,
                                          const QString& p_Palavra);
// The same with the clock's date and the deployment setting SenhaTrilhaAuditoria.
ConferenciaSenhaTrilha ConfereSenhaTrilha(const QString& p_Digitada);

// Installs and removes the audit trail: its fixed objects (generators, log tables, view,
// procedure), each created only when missing, and the per-table triggers. Works on the main
// connection of the data module unless given another, which it opens around its work, on the
// thread that uses that connection.
class TTrilhaAuditoriaBD {
public:
    TTrilhaAuditoriaBD();
    explicit TTrilhaAuditoriaBD(TSQLConnection& p_Conexao);

    bool TrilhaAtiva() const { return FTrilhaAtiva; }
    // Which tables have their triggers, read at construction and after each operation.
    const TSituacaoTrilha& Situacao() const { return FSituacao; }
    const QStringList& TabelasSemTrilha() const { return TTriggersAuditoria::TabelasSemTrilha(); }
    const QStringList& TabelasComInsercao() const {
        return TTriggersAuditoria::TabelasComInsercao();
    }

    // The five steps; true when all of them succeeded and every table has its triggers.
    // A script error is raised on after the panel is hidden.
    bool AtivaTrilhaAuditoria(TPainelTrilha& p_Painel);
    // Removes the triggers, then the procedures; true when both succeeded.
    bool DesativaTrilhaAuditoria(TPainelTrilha& p_Painel);

    // The fixed objects' scripts, statements followed by the separator.
    static QString ScriptTabela(const QString& p_Tabela);
    static QString ScriptView();
    static QString ScriptProcedure();

private:
    bool criaGenerators(TPainelTrilha& p_Painel);
    bool criaTabelas(TPainelTrilha& p_Painel);
    bool criaView(TPainelTrilha& p_Painel);
    bool criaProcedure(TPainelTrilha& p_Painel);
    bool criaTriggers(TPainelTrilha& p_Painel);
    bool existe(const QString& p_Consulta, const QString& p_Nome);
    bool rodaScript(const QString& p_Script);
    void leSituacao();

    TSQLConnection& FConexao;
    TTriggersAuditoria FTriggers;
    bool FTrilhaAtiva = false;
    TSituacaoTrilha FSituacao;
};

// What switching the trail on or off left.
struct TResultadoTrilha {
    bool sucesso = false;
    // The database error that stopped it.
    std::optional<QString> erro;
    // The trail's state once it ended (inactive when the database could not be opened).
    bool ativa = false;
    TSituacaoTrilha situacao;
};

// Switches the trail on (p_Ativar) or off on a worker thread, with an attachment of its own
// made there from p_Parametros (a connection's parameter list, built on the caller's thread).
// p_Painel belongs to the thread of the windows: every call reaches it there, in order, before
// this returns. Waits without holding the thread of the windows.
TResultadoTrilha AplicaTrilhaAuditoria(bool p_Ativar, const QStringList& p_Parametros,
                                       TPainelTrilha& p_Painel);
