#pragma once

#include "engines/backup/untRegrasIncremental.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace fb {
class Anexo;
}

// The database being backed up, as the incremental backup needs it: its physical backup state
// and its backup history, through an attachment of the administrator to the server and path
// the service tool is given.
class TBancoIncremental {
public:
    // Raises fb::ErroBanco when the database cannot be attached.
    TBancoIncremental(const QString& p_Servidor, const QString& p_Banco, const QString& p_Senha);
    ~TBancoIncremental();
    TBancoIncremental(const TBancoIncremental&) = delete;
    TBancoIncremental& operator=(const TBancoIncremental&) = delete;

    // CAMPO_VAR of PARAMETRO_SISTEMA row 12, empty when null.
    QString TerminalIncremental();
    // The server's clock, as SuiteIncremental::MomentoServidor tells it.
    QDateTime MomentoServidor();
    // MON$DATABASE.MON$BACKUP_STATE now: 0 normal, 1 stalled, 2 merge.
    int EstadoBackup();
    // ALTER DATABASE END BACKUP: the delta is merged and the database is normal again.
    void EncerraBackup();
    // The bytes of the pages the database has allocated: what a level 0 copies.
    qint64 TamanhoAlocado();
    std::vector<RegrasIncremental::TRegistroBackup> Historico();

private:
    std::unique_ptr<fb::Anexo> FAnexo;
};

// The same records on the main connection, for the start-up and the settings page. Raise on
// a database error.
namespace SuiteIncremental {
QString TerminalIncremental();
// The server's clock read through the program's one clock: the program's moment moved by the
// difference, to the second, between the server's clock and this machine's.
QDateTime MomentoServidor();
} // namespace SuiteIncremental
