/*
 * Judges how the backups are doing and writes the judgement as text for people or JSON for tools.
 * LeBanco fills a TEstadoSuite from the database, Avalia turns it into a situation, a summary and
 * a list of problems, and Texto or Json prints both structures together. The caller sets Agora and
 * the slots before LeBanco, and sets Erro when the reading fails. Only LeBanco touches the
 * database; the other functions work from the structures alone.
 */
#include "engines/app/untEstadoSuite.h"

#include "base/database/untConexao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");
// Carries no zone offset, so a reader of the JSON has to know whose clock the times follow.
const QString kFormatoIso = QStringLiteral("yyyy-MM-ddThh:mm:ss");

QString dataHora(const QDateTime& p_Momento) {
    return p_Momento.isValid() ? p_Momento.toString(kFormatoDataHora) : QStringLiteral("nunca");
}

// A default QJsonValue is null, so a missing time stays in the JSON as null instead of an empty
// text.
QJsonValue iso(const QDateTime& p_Momento) {
    return p_Momento.isValid() ? QJsonValue(p_Momento.toString(kFormatoIso)) : QJsonValue();
}

// Desconhecido, or a number outside the enum, leaves the switch and gives UNKNOWN. With no default
// label the compiler can warn about an enumerator added later.
QString nomeSituacao(TSituacao p_Situacao) {
    switch (p_Situacao) {
    case TSituacao::Ok:
        return QStringLiteral("OK");
    case TSituacao::Alerta:
        return QStringLiteral("WARNING");
    case TSituacao::Critico:
        return QStringLiteral("CRITICAL");
    case TSituacao::Desconhecido:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// Whole hours, rounded down, below 48, then whole days: 47 h 59 min gives "47 h", and 50 hours
// give 50 / 24 = "2 dias".
QString idade(const QDateTime& p_De, const QDateTime& p_Ate) {
    const qint64 horas = p_De.secsTo(p_Ate) / 3600;
    return horas < 48 ? QStringLiteral("%1 h").arg(horas)
                      : QStringLiteral("%1 dias").arg(horas / 24);
}

// Verificado matters only after a success. The message, when there is one, follows a success as
// well as a failure.
QString resultado(const std::optional<TUltimaExecucaoBackup>& p_Ultima) {
    if (!p_Ultima)
        return QStringLiteral("nunca executado");
    return dataHora(p_Ultima->Fim) +
           (p_Ultima->Sucesso ? (p_Ultima->Verificado ? QStringLiteral(" SUCESSO, verificado")
                                                      : QStringLiteral(" SUCESSO, não verificado"))
                              : QStringLiteral(" FALHA")) +
           (p_Ultima->Mensagem.isEmpty() ? QString() : QStringLiteral(": ") + p_Ultima->Mensagem);
}

// Keeps the worst situation by the enum's number, so the order of calls does not change it: an
// Alerta after a Critico adds its problem but leaves Critico. The enum's values must keep rising
// with severity.
void piora(TAvaliacaoEstado& p_Avaliacao, TSituacao p_Situacao, const QString& p_Problema) {
    if (static_cast<int>(p_Situacao) > static_cast<int>(p_Avaliacao.Situacao))
        p_Avaliacao.Situacao = p_Situacao;
    p_Avaliacao.Problemas << p_Problema;
}

QString resumoVerificado(const TEstadoSuite& p_Estado) {
    if (!p_Estado.UltimoVerificado.isValid())
        return QStringLiteral("nenhum backup completo verificado do sistema");
    return QStringLiteral("último backup completo verificado em %1 (há %2)")
        .arg(dataHora(p_Estado.UltimoVerificado), idade(p_Estado.UltimoVerificado, p_Estado.Agora));
}
} // namespace

namespace EstadoSuite {
TAvaliacaoEstado Avalia(const TEstadoSuite& p_Estado) {
    TAvaliacaoEstado avaliacao;
    // After a failed reading the other fields may be defaults, and judging them could report a
    // CRITICAL that is not real. So the error becomes the one problem and also the summary.
    if (!p_Estado.Erro.isEmpty()) {
        piora(avaliacao, TSituacao::Desconhecido,
              QStringLiteral("não foi possível ler o estado: ") + p_Estado.Erro);
        avaliacao.Resumo = avaliacao.Problemas.first();
        return avaliacao;
    }
    // The limit itself still passes: with 26 hours, 26 * 3600 = 93600 seconds is in time and 93601
    // is overdue. An invalid time is tested first because secsTo gives 0 for it, which would look
    // fresh.
    const bool vencido =
        !p_Estado.UltimoVerificado.isValid() ||
        p_Estado.UltimoVerificado.secsTo(p_Estado.Agora) > qint64(p_Estado.LimiteHoras) * 3600;
    if (vencido)
        piora(avaliacao, TSituacao::Critico,
              QStringLiteral("sem backup completo verificado nas últimas %1 horas")
                  .arg(p_Estado.LimiteHoras));
    // A slot that is inactive or has no recorded run raises nothing here. The number is put in
    // first; the two-string arg then fills %2 and %3 in one pass, so a percent sign in a value is
    // not taken for a marker.
    for (const TEstadoSlot& slot : p_Estado.Slots)
        if (slot.Ativo && slot.Ultima && !slot.Ultima->Sucesso)
            piora(avaliacao, TSituacao::Alerta,
                  QStringLiteral("o último backup do horário %1 (%2) falhou em %3")
                      .arg(slot.Numero)
                      .arg(slot.Horario, dataHora(slot.Ultima->Fim)));
    avaliacao.Resumo = resumoVerificado(p_Estado);
    // The problems go in front, and the age of the last verified backup closes the line in either
    // case.
    if (!avaliacao.Problemas.isEmpty())
        avaliacao.Resumo = avaliacao.Problemas.join(QStringLiteral("; ")) + QStringLiteral("; ") +
                           avaliacao.Resumo;
    return avaliacao;
}

QString Texto(const TEstadoSuite& p_Estado, const TAvaliacaoEstado& p_Avaliacao) {
    QStringList linhas{QStringLiteral("MIRAX DIDUVU %1 - %2")
                           .arg(nomeSituacao(p_Avaliacao.Situacao), p_Avaliacao.Resumo)};
    linhas << QStringLiteral("Pasta: ") + p_Estado.Pasta
           << QStringLiteral("Terminal: ") + p_Estado.Terminal;
    // After an error the details may be half read, so only the folder and the terminal follow the
    // status line, which already carries the reason.
    if (p_Estado.Erro.isEmpty()) {
        if (!p_Estado.FazBackup)
            linhas << QStringLiteral("Este terminal não faz backups completos.");
        // One line for each slot, active or not, such as "Backup 1: 22:00 inativo -> (sem pasta);
        // último: nunca executado".
        for (const TEstadoSlot& slot : p_Estado.Slots)
            linhas << QStringLiteral("Backup %1: %2 %3 -> %4; último: %5")
                          .arg(slot.Numero)
                          .arg(slot.Horario,
                               slot.Ativo ? QStringLiteral("ativo") : QStringLiteral("inativo"),
                               slot.Pasta.isEmpty() ? QStringLiteral("(sem pasta)") : slot.Pasta,
                               resultado(slot.Ultima));
        linhas << QStringLiteral("Último backup verificado do sistema: ") +
                      dataHora(p_Estado.UltimoVerificado);
        QStringList niveis;
        for (const TNivelIncremental& nivel : p_Estado.IncrementalHoje)
            niveis << QStringLiteral("%1 (%2)")
                          .arg(nivel.Nivel)
                          .arg(nivel.Momento.toString(QStringLiteral("hh:mm:ss")));
        linhas << QStringLiteral("Backup incremental: terminal %1; hoje: %2")
                      .arg(p_Estado.TerminalIncremental.isEmpty() ? QStringLiteral("nenhum")
                                                                  : p_Estado.TerminalIncremental,
                           niveis.isEmpty()
                               ? QStringLiteral("nenhum nível")
                               : QStringLiteral("níveis ") + niveis.join(QStringLiteral(", ")));
        linhas << QStringLiteral("Terminal de atualizações: ") +
                      (p_Estado.TerminalAtualizacao.isEmpty() ? QStringLiteral("nenhum")
                                                              : p_Estado.TerminalAtualizacao);
        linhas << QStringLiteral("Versão do programa: ") + p_Estado.VersaoPrograma +
                      (p_Estado.AtualizacaoPrograma.isEmpty()
                           ? QString()
                           : QStringLiteral("; atualização pendente para ") +
                                 p_Estado.AtualizacaoPrograma);
    }
    return linhas.join(u'\n') + u'\n';
}

// Unlike Texto, writes the state's fields after an error too, so a reader must look at "erro" or
// "codigo" before relying on the rest. A slot without a recorded run has no "ultimo" key at all.
QByteArray Json(const TEstadoSuite& p_Estado, const TAvaliacaoEstado& p_Avaliacao) {
    QJsonArray horarios;
    for (const TEstadoSlot& slot : p_Estado.Slots) {
        QJsonObject objeto{{QStringLiteral("numero"), slot.Numero},
                           {QStringLiteral("ativo"), slot.Ativo},
                           {QStringLiteral("horario"), slot.Horario},
                           {QStringLiteral("pasta"), slot.Pasta}};
        if (slot.Ultima)
            objeto.insert(QStringLiteral("ultimo"),
                          QJsonObject{{QStringLiteral("fim"), iso(slot.Ultima->Fim)},
                                      {QStringLiteral("sucesso"), slot.Ultima->Sucesso},
                                      {QStringLiteral("verificado"), slot.Ultima->Verificado},
                                      {QStringLiteral("mensagem"), slot.Ultima->Mensagem}});
        horarios.append(objeto);
    }
    QJsonArray incremental;
    for (const TNivelIncremental& nivel : p_Estado.IncrementalHoje)
        incremental.append(QJsonObject{{QStringLiteral("nivel"), nivel.Nivel},
                                       {QStringLiteral("momento"), iso(nivel.Momento)},
                                       {QStringLiteral("arquivo"), nivel.Arquivo}});
    // QJsonObject sorts its keys, so the order written here is not the order of the output.
    const QJsonObject raiz{
        {QStringLiteral("situacao"), nomeSituacao(p_Avaliacao.Situacao)},
        {QStringLiteral("codigo"), static_cast<int>(p_Avaliacao.Situacao)},
        {QStringLiteral("resumo"), p_Avaliacao.Resumo},
        {QStringLiteral("problemas"), QJsonArray::fromStringList(p_Avaliacao.Problemas)},
        {QStringLiteral("pasta"), p_Estado.Pasta},
        {QStringLiteral("terminal"), p_Estado.Terminal},
        {QStringLiteral("momento"), iso(p_Estado.Agora)},
        {QStringLiteral("erro"), p_Estado.Erro},
        {QStringLiteral("faz_backup"), p_Estado.FazBackup},
        {QStringLiteral("backups"), horarios},
        {QStringLiteral("ultimo_verificado"), iso(p_Estado.UltimoVerificado)},
        {QStringLiteral("limite_horas"), p_Estado.LimiteHoras},
        {QStringLiteral("terminal_incremental"), p_Estado.TerminalIncremental},
        {QStringLiteral("incremental_hoje"), incremental},
        {QStringLiteral("terminal_atualizacao"), p_Estado.TerminalAtualizacao},
        {QStringLiteral("versao_programa"), p_Estado.VersaoPrograma},
        {QStringLiteral("atualizacao_programa"), p_Estado.AtualizacaoPrograma}};
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

// Slots and Agora must be set on entry: the slots' numbers choose the history rows, and Agora's
// date decides which day is today. An exception midway leaves the fields already read in place.
void LeBanco(TSQLConnection& p_Conexao, const QString& p_MacAddress, TEstadoSuite& p_Estado) {
    const TAberturaConexao aberta(p_Conexao);
    for (TEstadoSlot& slot : p_Estado.Slots)
        slot.Ultima = THistoricoBackup::UltimaExecucaoSlot(p_Conexao, p_MacAddress,
                                                           QString::number(slot.Numero));
    p_Estado.UltimoVerificado =
        THistoricoBackup::UltimoVerificado(p_Conexao, QStringLiteral("MIRAX"));
    // A missing row and a blank value both come out as an empty string, which Texto prints as
    // "nenhum".
    const auto parametro = [&p_Conexao](int p_Id) {
        TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA "
                                                     "WHERE ID_PARAMETRO = :ID"));
        consulta.ParamByName(QStringLiteral("ID"), p_Id);
        consulta.Open();
        return consulta.Eof()
                   ? QString()
                   : consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString().trimmed();
    };
    p_Estado.TerminalAtualizacao = parametro(6);
    p_Estado.TerminalIncremental = parametro(12);
    TSQLQuery cadeia(p_Conexao,
                     QStringLiteral("SELECT RDB$BACKUP_LEVEL, RDB$TIMESTAMP, RDB$FILE_NAME FROM "
                                    "RDB$BACKUP_HISTORY WHERE RDB$TIMESTAMP >= :INICIO ORDER BY "
                                    "RDB$BACKUP_ID"));
    // Midnight of Agora's day, inclusive: at 14:30 on the 5th this is the 5th at 00:00:00, so a
    // level made the evening before is left out.
    cadeia.ParamByName(QStringLiteral("INICIO"), QDateTime(p_Estado.Agora.date(), QTime(0, 0)));
    // Appends without clearing, so the list must be empty on entry; a second call on the same
    // state would repeat the levels.
    for (cadeia.Open(); !cadeia.Eof(); cadeia.Next())
        p_Estado.IncrementalHoje.push_back(
            {cadeia.FieldByName(QStringLiteral("RDB$BACKUP_LEVEL")).toInt(),
             cadeia.FieldByName(QStringLiteral("RDB$TIMESTAMP")).toDateTime(),
             cadeia.FieldByName(QStringLiteral("RDB$FILE_NAME")).toString().trimmed()});
}
} // namespace EstadoSuite
