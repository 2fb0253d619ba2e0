#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>

// One terminal's row of UC_BACKUP, as loaded or about to be written. A null time of day or
// date-time stands for the 0 the table and the INI copy use for "unset" / "never".
struct TRegistroUCBackup {
    // The columns of slot 1, 2 or 3 (HORARIO_n, ATIVO_n, PASTA_BACKUP_n, ULTIMO_BACKUP_n).
    struct Horario {
        QTime HORARIO = QTime(0, 0);
        QString ATIVO = QStringLiteral("N");
        QString PASTA_BACKUP;
        QDateTime ULTIMO_BACKUP;
    };

    int ID_UCBACKUP = 0;
    QString MACADRESS;
    QString COMPUTADOR;
    std::array<Horario, 3> Horarios;
    QString UNID_PASTA_LINUX;
    QString TIPO_SERVIDOR = QStringLiteral("W");
    QString EMAILBACKUP;
    bool PastasSeparadas = false;

    // Slot 1, 2 or 3.
    Horario& Slot(int p_Numero) { return Horarios.at(static_cast<std::size_t>(p_Numero - 1)); }
    const Horario& Slot(int p_Numero) const {
        return Horarios.at(static_cast<std::size_t>(p_Numero - 1));
    }
};

// Reads and writes this terminal's full-backup row of UC_BACKUP on the main connection, and
// its copy in section [BACKUP] of the program's MIRAX_DIDUVU.INI.
class TSQLConnection;

class TUC_BackupCTR {
public:
    // The record as last loaded or written; none (key 0) before.
    TRegistroUCBackup& Registro() { return FRegistro; }
    const TRegistroUCBackup& Registro() const { return FRegistro; }

    // Loads the row found by MAC address, else by computer name, else resets the record; then
    // reads PastasSeparadas from CONFIGURACAO. Query errors reach the caller.
    void CarregaDadosBackup(const QString& p_MacAddress, const QString& p_Computador);
    // Writes the record to UC_BACKUP (a new key from ID_UCBACKUP_GEN when it has none) and,
    // when that succeeded, to the INI copy. A stored last-run time is never moved backwards:
    // each column keeps the later of the stored and the recorded value.
    bool GravaDadosBackup();
    // The generator's current value, without incrementing it, on p_Conexao (the program's main
    // connection when null).
    static qint64 RetornaGenerator(const QString& p_NomeGen, TSQLConnection* p_Conexao = nullptr);

    // "MIRAX_DIDUVU.INI" of the program folder, which holds the [BACKUP] copy.
    static QString ArquivoIni();

private:
    TRegistroUCBackup FRegistro;
};
