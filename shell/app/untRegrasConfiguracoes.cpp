/*
 * Holds the rules the settings are checked and saved by, as functions that work on plain values;
 * only GravaTerminais touches the database. ValidaHorariosBackup turns the three texts into
 * minutes and compares neighbours, stopping at the first refusal. For the terminal roles,
 * AlteracoesTerminais decides which rows change, and GravaTerminais runs them with the statement
 * ComandoAlteracaoTerminal builds for each.
 */
#include "shell/app/untRegrasConfiguracoes.h"

#include "shell/controls/untTI_HoraEdit.h"

#include <QScopeGuard>

namespace {
// In minutes. The text in intervalo spells out the 30, so the two must change together.
constexpr int kIntervaloMinimo = 30;

// Takes the later backup's number first, the reverse of intervalo.
QString antes(int p_Depois, int p_Antes) {
    return QStringLiteral("O Backup %1 está programado para executar antes do Backup %2.")
        .arg(p_Depois)
        .arg(p_Antes);
}

QString intervalo(int p_Antes, int p_Depois) {
    return QStringLiteral("O intervalo entre o backup %1 e o %2 é menor do que 30 minutos.")
        .arg(p_Antes)
        .arg(p_Depois);
}

// Time p_Depois (field p_Campo) against the time before it.
std::optional<TRecusaHorarios> comparaHorarios(int p_Antes, int p_Depois, int p_Campo) {
    // Times are compared within one day: 23:50 followed by 00:10 is 1430 against 10, refused as
    // out of order. 08:00 and 08:20 are 480 and 500, only 20 apart and refused; 08:30 passes.
    // Equal times get past this test and fall to the interval one.
    if (p_Depois < p_Antes)
        return TRecusaHorarios{antes(p_Campo, p_Campo - 1), p_Campo};
    if (p_Depois - p_Antes < kIntervaloMinimo)
        return TRecusaHorarios{intervalo(p_Campo - 1, p_Campo), p_Campo};
    return std::nullopt;
}
} // namespace

std::optional<int> MinutosDoHorario(const QString& p_Texto) {
    const std::optional<QString> hora = HoraNormalizada(p_Texto, fhHoraMin);
    // A mask with only blanks around the colon is empty once the colon is gone, and would
    // otherwise count as midnight.
    if (!hora || QString(*hora).replace(u':', u' ').trimmed().isEmpty())
        return std::nullopt;
    // Position 2 is the colon: "08:30" gives 8 * 60 + 30 = 510.
    return hora->left(2).toInt() * 60 + hora->mid(3, 2).toInt();
}

std::optional<TRecusaHorarios> ValidaHorariosBackup(const QString& p_Horario1,
                                                    const QString& p_Horario2,
                                                    const QString& p_Horario3) {
    const std::optional<int> h1 = MinutosDoHorario(p_Horario1);
    const std::optional<int> h2 = MinutosDoHorario(p_Horario2);
    const std::optional<int> h3 = MinutosDoHorario(p_Horario3);
    if (!h1)
        return TRecusaHorarios{QStringLiteral("Não foi informado o horário do Backup 1"), 1};
    // Must come before the comparisons: it guarantees that time 2 exists wherever time 3 does, and
    // the last comparison reads *h2 without testing it.
    if (!h2 && h3)
        return TRecusaHorarios{QStringLiteral("Não foi informado o horário do Backup 2"), 2};
    if (h2) {
        if (auto recusa = comparaHorarios(*h1, *h2, 2))
            return recusa;
    }
    if (h3)
        return comparaHorarios(*h2, *h3, 3);
    return std::nullopt;
}

QString UnidadePastaLinux(const QString& p_PastaLinux, const QString& p_Unidade) {
    const QString pasta = p_PastaLinux.trimmed();
    if (!pasta.isEmpty())
        return pasta;
    // The comparison is exact: "C:" gives an empty text, "D:" comes back unchanged.
    return p_Unidade == QLatin1String("C:") ? QString() : p_Unidade;
}

QString MensagemFbsvcmgrAusente(const QString& p_Pasta) {
    return QStringLiteral("O arquivo  FBSVCMGR.EXE  não foi localizado na pasta\r\n") + p_Pasta +
           QStringLiteral("\r\n") +
           QStringLiteral("Verifique se o arquivo está disponível na pasta do FIREBIRD") +
           QStringLiteral("\r\n") + QStringLiteral("e faça uma cópia para a pasta ") + p_Pasta;
}

std::vector<TAlteracaoTerminal> AlteracoesTerminais(bool p_TornaAtualizador,
                                                    bool p_IncrementalMarcado,
                                                    bool p_IncrementalHabilitado,
                                                    const QString& p_Identidade) {
    std::vector<TAlteracaoTerminal> alteracoes;
    if (p_TornaAtualizador)
        alteracoes.push_back({6, p_Identidade});
    // The tick wins even when the backup was already enabled, so row 12 is written again. With the
    // box clear and the backup not enabled, row 12 is left alone and another terminal's role
    // stays.
    if (p_IncrementalMarcado)
        alteracoes.push_back({12, p_Identidade});
    else if (p_IncrementalHabilitado)
        alteracoes.push_back({12, QVariant()});
    return alteracoes;
}

QString ComandoAlteracaoTerminal(const TAlteracaoTerminal& p_Alteracao) {
    // RETURNING answers NULL when no row had that key, so a missing row is not taken for done.
    const QString valor =
        p_Alteracao.Valor.isNull() ? QStringLiteral("NULL ") : QStringLiteral(":CAMPO_VAR");
    return QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = ") + valor +
           QStringLiteral(" WHERE ID_PARAMETRO = ") + QString::number(p_Alteracao.IdParametro) +
           QStringLiteral(" RETURNING ID_PARAMETRO");
}

void GravaTerminais(TSQLConnection& p_Conexao,
                    const std::vector<TAlteracaoTerminal>& p_Alteracoes) {
    if (p_Alteracoes.empty())
        return;
    // Declared before the guard, so it is destroyed after it and the rollback runs while this
    // opening still lasts.
    const TAberturaConexao aberta(p_Conexao, TAberturaConexao::Nova);
    fb::OpcoesTransacao opcoes;
    opcoes.leituraConfirmada = true;
    // Another terminal's save holding a row makes this one fail at once instead of hanging.
    opcoes.esperaBloqueios = false;
    p_Conexao.StartTransaction(opcoes);
    // From here on, leaving without the dismiss rolls back. The inner catch is needed because an
    // exception escaping the guard's destructor would end the program.
    auto desfaz = qScopeGuard([&] {
        try {
            p_Conexao.Rollback();
        } catch (const fb::ErroBanco&) {
            // The error that stopped the save is the one worth showing.
        }
    });
    for (const TAlteracaoTerminal& alteracao : p_Alteracoes) {
        fb::Comando comando(p_Conexao.anexo(), *p_Conexao.transacao(),
                            ComandoAlteracaoTerminal(alteracao));
        // Must agree with ComandoAlteracaoTerminal, which leaves the parameter out of the
        // statement when the value is null.
        if (!alteracao.Valor.isNull())
            comando.defineParametro(QStringLiteral("CAMPO_VAR"), alteracao.Valor);
        comando.executa();
        // The throw sets off the guard, so earlier changes go too: with row 6 updated and row 12
        // missing, neither is kept.
        if (comando.campo(0).isNull())
            throw fb::ErroBanco(
                QStringLiteral("PARAMETRO_SISTEMA não tem a linha ID_PARAMETRO = %1.")
                    .arg(alteracao.IdParametro));
    }
    p_Conexao.Commit();
    // Only after the commit: if that throws, the guard is still armed and tries the rollback.
    desfaz.dismiss();
}
