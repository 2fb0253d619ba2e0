/*
 * Answers small questions about a Firebird database: which terminal is recorded for incremental
 * backups, the server's time, the physical backup state, the allocated size and the backup
 * history. The class asks them over an administrator attachment of its own, opened in its
 * constructor; the SuiteIncremental functions ask the first two over the program's main
 * connection. Both routes share the helpers below, so their answers are worked out alike.
 */
#include "engines/backup/untBancoIncremental.h"

#include "base/app/untRelogio.h"
#include "base/database/untConexao.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFbCliente.h"
#include "engines/backup/untRestauracaoBackup.h"

#include <cmath>
#include <stdexcept>

namespace {
// Each call runs in its own transaction, which ends on return. No row gives an invalid QVariant,
// which callers convert to an empty string or 0.
QVariant primeiroCampo(fb::Anexo& p_Anexo, const QString& p_SQL) {
    fb::Transacao t(p_Anexo);
    fb::Comando c(p_Anexo, t, p_SQL);
    c.executa();
    return c.temLinha() ? c.campo(0) : QVariant();
}

QString terminalIncremental(fb::Anexo& p_Anexo) {
    return primeiroCampo(p_Anexo, QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE "
                                                 "ID_PARAMETRO = 12"))
        .toString();
}

QDateTime momentoServidor(fb::Anexo& p_Anexo) {
    const QDateTime servidor =
        primeiroCampo(p_Anexo, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"))
            .toDateTime();
    // Positive when the server is ahead: 5.6 s ahead rounds to 6, and 6 seconds are added to the
    // program's clock.
    const double diferenca = QDateTime::currentDateTime().msecsTo(servidor) / 1000.0;
    return Relogio::agora().addSecs(static_cast<qint64>(std::llround(diferenca)));
}

TDMLocal_Server& modulo() {
    TDMLocal_Server* modulo = TDMLocal_Server::Instancia();
    if (!modulo)
        throw std::runtime_error("A conexão com o banco de dados não foi criada.");
    return *modulo;
}
} // namespace

TBancoIncremental::TBancoIncremental(const QString& p_Servidor, const QString& p_Banco,
                                     const QString& p_Senha)
    : FAnexo(std::make_unique<fb::Anexo>(
          ParametrosSysdba(p_Servidor, p_Banco, p_Senha, QStringLiteral("ISO8859_1")))) {}

// Defined here because the header only forward-declares fb::Anexo, and unique_ptr needs the
// complete type to delete it.
TBancoIncremental::~TBancoIncremental() = default;

QString TBancoIncremental::TerminalIncremental() {
    return terminalIncremental(*FAnexo);
}

QDateTime TBancoIncremental::MomentoServidor() {
    return momentoServidor(*FAnexo);
}

int TBancoIncremental::EstadoBackup() {
    // The monitoring tables are a snapshot per transaction.
    return primeiroCampo(*FAnexo, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"))
        .toInt();
}

void TBancoIncremental::EncerraBackup() {
    fb::Transacao t(*FAnexo);
    FAnexo->executaDireto(t, QStringLiteral("ALTER DATABASE END BACKUP"));
    t.commit();
}

qint64 TBancoIncremental::TamanhoAlocado() {
    // The product outgrows 32 bits: 300,000 pages of 8,192 bytes make 2,457,600,000.
    return primeiroCampo(*FAnexo, QStringLiteral("SELECT CAST(MON$PAGES AS BIGINT) * "
                                                 "MON$PAGE_SIZE FROM MON$DATABASE"))
        .toLongLong();
}

std::vector<RegrasIncremental::TRegistroBackup> TBancoIncremental::Historico() {
    fb::Transacao t(*FAnexo);
    // Without an ORDER BY the records come in no guaranteed order.
    fb::Comando c(*FAnexo, t,
                  QStringLiteral("SELECT RDB$BACKUP_ID, RDB$BACKUP_LEVEL, RDB$FILE_NAME "
                                 "FROM RDB$BACKUP_HISTORY"));
    c.abre();
    std::vector<RegrasIncremental::TRegistroBackup> historico;
    while (c.proximo())
        historico.push_back({c.campo(0).toLongLong(), c.campo(1).toInt(), c.campo(2).toString()});
    return historico;
}

namespace SuiteIncremental {
QString TerminalIncremental() {
    TSQLConnection& conexao = modulo().SQLCon_Local_Server;
    // Must precede anexo() and stay in scope until the query has finished.
    TAberturaConexao aberta(conexao);
    return terminalIncremental(conexao.anexo());
}

QDateTime MomentoServidor() {
    TSQLConnection& conexao = modulo().SQLCon_Local_Server;
    TAberturaConexao aberta(conexao);
    return momentoServidor(conexao.anexo());
}
} // namespace SuiteIncremental
