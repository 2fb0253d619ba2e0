/*
 * Warns a site whose newest verified full backup is missing or too old, once a day, with a log
 * line, a desktop alert and a mail. Verifica gathers the facts: the day of the last warning from
 * the INI file, the terminal check and the backup history from the database. AlertaSemBackupDevido
 * then decides from these values and the given moment alone. The connection is open only during
 * the reading, so the alert and the mail go out after it is released.
 */
#include "engines/backup/untAlertaBackupSite.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untConexao.h"
#include "base/platform/untIniFile.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/update/untTerminalAtualizacao.h"

#include <optional>

namespace {
const QString kSecao = QStringLiteral("ALERTA_BACKUP");
const QString kChave = QStringLiteral("ULTIMO_ALERTA");
const QString kFormatoDia = QStringLiteral("yyyy-MM-dd");
const QString kBancoPrincipal = QStringLiteral("MIRAX");
constexpr int kTempoAlertaMs = 60000;

QString dataHora(const QDateTime& p_Momento) {
    return p_Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString textoAlerta(const QDateTime& p_UltimoVerificado) {
    const QString situacao =
        p_UltimoVerificado.isValid()
            ? QStringLiteral("Não há backup completo verificado do sistema desde ") +
                  dataHora(p_UltimoVerificado) + u'.'
            : QStringLiteral("Nenhum backup completo verificado do sistema foi encontrado.");
    return situacao + QStringLiteral("\r\nVerifique os backups dos computadores do sistema.");
}

QString corpoEmail(const QDateTime& p_UltimoVerificado,
                   const std::optional<TUltimaExecucaoBackup>& p_Ultima, int p_LimiteHoras,
                   const QString& p_Banco) {
    QString corpo =
        QStringLiteral("Não há backup completo verificado do banco %1 há mais de %2 horas.\r\n")
            .arg(p_Banco)
            .arg(p_LimiteHoras);
    corpo +=
        QStringLiteral("Último backup verificado: ") +
        (p_UltimoVerificado.isValid() ? dataHora(p_UltimoVerificado) : QStringLiteral("nenhum"));
    if (p_Ultima)
        corpo += QStringLiteral("\r\nÚltima execução: ") + dataHora(p_Ultima->Fim) +
                 QStringLiteral(", terminal ") + p_Ultima->Terminal + QStringLiteral(", ") +
                 (p_Ultima->Sucesso ? QStringLiteral("SUCESSO") : QStringLiteral("FALHA")) +
                 QStringLiteral(": ") + p_Ultima->Mensagem;
    return corpo;
}
} // namespace

bool AlertaSemBackupDevido(const QDateTime& p_UltimoVerificado, const QDate& p_UltimoAlerta,
                           const QDateTime& p_Agora, int p_LimiteHoras) {
    // A warning dated today or later silences the check, so a clock set back brings no second one.
    // An invalid date, from a missing key or a text not in the form yyyy-MM-dd, counts as never
    // warned.
    if (p_UltimoAlerta.isValid() && p_UltimoAlerta >= p_Agora.date())
        return false;
    // The age must exceed the limit: with 48 hours, 172800 seconds do not warn yet and 172801 do.
    // A verified time after p_Agora gives a negative age and no warning.
    return !p_UltimoVerificado.isValid() ||
           p_UltimoVerificado.secsTo(p_Agora) > qint64(p_LimiteHoras) * 3600;
}

TAlertaBackupSite::TAlertaBackupSite(TSQLConnection& p_Conexao, QString p_ArquivoIni,
                                     const TExclusaoBackups& p_Exclusao)
    : FConexao(p_Conexao), FArquivoIni(std::move(p_ArquivoIni)), FExclusao(p_Exclusao) {}

QDate TAlertaBackupSite::UltimoAlerta() const {
    return QDate::fromString(TIniFile(FArquivoIni).ReadString(kSecao, kChave, QString()),
                             kFormatoDia);
}

bool TAlertaBackupSite::EhTerminalAtualizacao() const {
    // With no update terminal recorded the left side is an empty text, which no computer with a
    // name equals, so nobody warns.
    return TerminalAtualizacao(FConexao).value_or(QString()).trimmed() ==
           RetornaNomeComputadorComMacAddress().trimmed();
}

bool TAlertaBackupSite::Verifica() {
    // The run holds the connection; the next check comes soon enough.
    if (FExclusao.FazendoBackup())
        return false;
    // One moment serves the decision, the noted day and the mail's subject, so a check that runs
    // past midnight stays consistent.
    const QDateTime agora = Relogio::agora();
    const QDate ultimoAlerta = UltimoAlerta();
    const int limite = TConfiguracaoImplantacao::Atual().HorasLimiteBackupVerificado;
    QDateTime ultimoVerificado;
    std::optional<TUltimaExecucaoBackup> ultima;
    QString banco;
    try {
        // The guard belongs to the try block: the early returns and the exceptions release the
        // connection too. The terminal check needs it open, since it reads the database.
        const TAberturaConexao aberta(FConexao);
        if (!EhTerminalAtualizacao())
            return false;
        ultimoVerificado = THistoricoBackup::UltimoVerificado(FConexao, kBancoPrincipal);
        if (!AlertaSemBackupDevido(ultimoVerificado, ultimoAlerta, agora, limite))
            return false;
        // Only the mail needs the last run and the database name, so they are read once the
        // warning is certain.
        ultima = THistoricoBackup::UltimaExecucao(FConexao, kBancoPrincipal);
        banco = FConexao.ParamValue(QStringLiteral("Database"));
    } catch (const fb::ErroBanco& e) {
        GravaLog(QStringLiteral("ALERTA DE BACKUP: NÃO FOI POSSÍVEL LER O HISTÓRICO: ") +
                 e.mensagem());
        return false;
    }
    // Noted first, so that the day's warning is not repeated whatever happens after it.
    TIniFile(FArquivoIni).WriteString(kSecao, kChave, agora.date().toString(kFormatoDia));
    const QString texto = textoAlerta(ultimoVerificado);
    GravaLog(QStringLiteral("ALERTA DE BACKUP: ") +
             QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    MostraAlerta(texto, kTempoAlertaMs);
    EnviaEmailDiduvu(TConfiguracaoImplantacao::Atual().EmailSuporteEndereco,
                     QStringLiteral("ALERTA - BACKUP MIRAX - ") + dataHora(agora),
                     corpoEmail(ultimoVerificado, ultima, limite, banco));
    return true;
}
