#pragma once

#include "base/database/untConexao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// The decisions of the settings page, apart from its widgets.

// A slot's time field ("hh:mm", or the empty mask "  :  ") as minutes since midnight; no
// value when the field holds no valid time.
std::optional<int> MinutosDoHorario(const QString& p_Texto);

// Why the three full-backup times were refused, and the time field (1 to 3) that takes the
// focus.
struct TRecusaHorarios {
    QString Mensagem;
    int Campo = 0;
};
// The schedule of a terminal that makes full backups: time 1 given, time 2 given when time 3
// is, each later time at least 30 whole minutes after the one before it. No value when the
// times are accepted.
std::optional<TRecusaHorarios> ValidaHorariosBackup(const QString& p_Horario1,
                                                    const QString& p_Horario2,
                                                    const QString& p_Horario3);

// UNID_PASTA_LINUX from the backup tab: the Linux root folder trimmed when given, else empty
// for the first drive ("C:"), else the drive.
QString UnidadePastaLinux(const QString& p_PastaLinux, const QString& p_Unidade);

// The text when the service tool is missing from the program folder (p_Pasta, as shown).
QString MensagemFbsvcmgrAusente(const QString& p_Pasta);

// A change to PARAMETRO_SISTEMA: the terminal that holds a role (row 6 the updates, row 12 the
// incremental backup), NULL when nobody does.
struct TAlteracaoTerminal {
    int IdParametro = 0;
    QVariant Valor; // null: NULL
};
// What the save changes: row 6 when this terminal takes the update role; row 12 with this
// terminal when the incremental box is ticked, NULL when it was switched off.
std::vector<TAlteracaoTerminal> AlteracoesTerminais(bool p_TornaAtualizador,
                                                    bool p_IncrementalMarcado,
                                                    bool p_IncrementalHabilitado,
                                                    const QString& p_Identidade);
// The statement of one change; the terminal is bound to :CAMPO_VAR.
QString ComandoAlteracaoTerminal(const TAlteracaoTerminal& p_Alteracao);
// Runs the changes in one transaction of a fresh attachment that waits for no lock, committed
// only when every one changed its row. Any failure (a locked or missing row included) rolls
// all back and raises fb::ErroBanco. Nothing to do without changes.
void GravaTerminais(TSQLConnection& p_Conexao, const std::vector<TAlteracaoTerminal>& p_Alteracoes);
