#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class TExclusaoBackups;
class TSQLConnection;

// Whether the site must be warned that it has no good backup: the newest verified full backup
// of the main database (invalid: none at all) is older than p_LimiteHoras at p_Agora, and no
// warning went out yet on p_Agora's day (p_UltimoAlerta).
bool AlertaSemBackupDevido(const QDateTime& p_UltimoVerificado, const QDate& p_UltimoAlerta,
                           const QDateTime& p_Agora, int p_LimiteHoras);

// The warning of a site without a good backup, made by the update terminal: a desktop alert and
// a mail to the support address, once a day until a verified backup exists again. The day of
// the last warning is kept in the terminal's INI file (section ALERTA_BACKUP, key
// ULTIMO_ALERTA), so a restart on the same day does not repeat it.
class TAlertaBackupSite {
public:
    // p_Conexao: the main connection, opened and closed around each check; p_Exclusao says
    // when a full backup holds it.
    TAlertaBackupSite(TSQLConnection& p_Conexao, QString p_ArquivoIni,
                      const TExclusaoBackups& p_Exclusao);

    // At start-up and from a timer (hourly, or daily). Does nothing on another terminal, while a
    // full backup runs or when the database cannot be read (logged). Answers whether it warned.
    bool Verifica();

private:
    bool EhTerminalAtualizacao() const;
    QDate UltimoAlerta() const;

    TSQLConnection& FConexao;
    QString FArquivoIni;
    const TExclusaoBackups& FExclusao;
};
