#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// One terminal's row of UC_BACKUP, as loaded or about to be written. A null time of day or
// date-time stands for the 0 the table and the INI copy use for "unset" / "never".
struct TRegistroUCBackup {
    int ID_UCBACKUP = 0;
    QString MACADRESS;
    QString COMPUTADOR;
    QTime HORARIO_1 = QTime(0, 0);
    QTime HORARIO_2 = QTime(0, 0);
    QTime HORARIO_3 = QTime(0, 0);
    QString ATIVO_1 = QStringLiteral("N");
    QString ATIVO_2 = QStringLiteral("N");
    QString ATIVO_3 = QStringLiteral("N");
    QString PASTA_BACKUP_1;
    QString PASTA_BACKUP_2;
    QString PASTA_BACKUP_3;
    QDateTime ULTIMO_BACKUP_1;
    QDateTime ULTIMO_BACKUP_2;
    QDateTime ULTIMO_BACKUP_3;
    QString UNID_PASTA_LINUX;
    QString TIPO_SERVIDOR = QStringLiteral("W");
    QString EMAILBACKUP;
    bool PastasSeparadas = false;

    // The fields of slot 1, 2 or 3.
    struct Horario {
        QTime& HORARIO;
        QString& ATIVO;
        QString& PASTA_BACKUP;
        QDateTime& ULTIMO_BACKUP;
    };
    Horario Slot(int p_Numero);
};

// Reads and writes this terminal's full-backup row of UC_BACKUP on the main connection, and
// its copy in section [BACKUP] of the program's MIRAX_DIDUVU.INI.
class TUC_BackupCTR {
public:
    TUC_BackupCTR();

    // The class-level record.
    static TRegistroUCBackup& Registro();

    // Loads the row found by MAC address, else by computer name, else resets the record; then
    // reads PastasSeparadas from CONFIGURACAO. Query errors reach the caller.
    static void CarregaDadosBackup(const QString& p_MacAddress, const QString& p_Computador);
    // Writes the record to UC_BACKUP (a new key from ID_UCBACKUP_GEN when it has none) and,
    // when that succeeded, to the INI copy. A stored last-run time is never moved backwards:
    // each column keeps the later of the stored and the recorded value.
    static bool GravaDadosBackup(bool p_FazBackup);
    // The generator's current value, without incrementing it.
    static qint64 RetornaGenerator(const QString& p_NomeGen);

    // "MIRAX_DIDUVU.INI" of the program folder, which holds the [BACKUP] copy.
    static QString ArquivoIni();
};
