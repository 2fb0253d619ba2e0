#pragma once

#include "tests/support/untAmbienteBackupTeste.h"

#include "engines/backup/untNBackupIncremental.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A suite folder on the local server ready for incremental backups, as the start-up leaves it
// on the designated terminal: the data modules configured, PARAMETRO_SISTEMA row 12 naming this
// terminal, the service tool in the program folder (a link to the system's), the server's
// share "\\127.0.0.1\MIRAX" mapped to the suite's "MIRAX" folder, and the settings of a
// Linux server whose root folder is the one above it. The destination is given or a new one.
class AmbienteIncrementalTeste {
public:
    explicit AmbienteIncrementalTeste(const QString& p_Linha = QStringLiteral("NORVEL"),
                                      const QString& p_Destino = QString());
    AmbienteIncrementalTeste(const AmbienteIncrementalTeste&) = delete;
    AmbienteIncrementalTeste& operator=(const AmbienteIncrementalTeste&) = delete;

    AmbienteBackupTeste& backup() { return FBackup; }
    TExclusaoBackups& exclusao() const { return FBackup.exclusao(); }
    const BancoTeste& banco() const { return FBackup.suite().principal(); }
    const QString& pasta() const { return FBackup.suite().pasta(); }
    const QString& destino() const { return FDestino; }
    QString noDestino(const QString& p_Nome) const { return FDestino + u'/' + p_Nome; }
    // The suite folder as the server sees it: where the server writes its files.
    QString noServidor(const QString& p_Nome) const { return pasta() + p_Nome; }

    // Writes the settings of [BACKUP_INCREMENTAL] (the interval as given).
    void gravaIni(const QString& p_Intervalo = QStringLiteral("1800000")) const;
    // Replaces the program folder's service tool by a shell script, or by the link again.
    void instalaFbsvcmgr(const QString& p_Script = QString()) const;
    // The configuration the start-up loads on this terminal, with a Linux server and a short
    // wait for the physical backup state.
    static TConfigIncremental config(const QString& p_Email = QString());
    // The engine as the start-up creates it on this terminal, with the flags of exclusao().
    std::unique_ptr<TNBackUpIncremental> cria(const QString& p_Email = QString(),
                                              TEstadoIncremental p_Estado = {
                                                  .Habilitado = true}) const;
    // One tick of the timer at p_Momento of the program's clock, and the end of the run it
    // starts.
    static void tick(TNBackUpIncremental& p_Motor, const QDateTime& p_Momento);
    // Rows added to UC_USUARIOS, keys from p_De to p_Ate - 1.
    void insere(int p_De, int p_Ate) const;
    // What UC_USUARIOS holds now, to compare with a restore.
    QByteArray resumo() const;

private:
    AmbienteBackupTeste FBackup;
    QString FDestino;
};

namespace RestauracaoTeste {
// Restores a chain of .nbk files (level 0 first) with `nbackup -R` into a new database the
// server can open, and answers what its UC_USUARIOS holds; raises when nbackup fails.
QByteArray resumoDaCadeia(const QStringList& p_Arquivos);
} // namespace RestauracaoTeste
