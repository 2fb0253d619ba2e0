#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>

// This terminal's full-backup settings in the form the scheduler and the pages read and the
// settings page edits; loaded from and stored into its UC_BACKUP row (or the INI copy).
struct TConfigBackup {
    // Slot 1, 2 or 3 (HORARIO_n, ATIVO_n, PASTA_BACKUP_n, ULTIMO_BACKUP_n).
    struct Horario {
        QString HORARIO; // "hh:mm"; empty or "00:00" when unset
        bool ATIVO = false;
        QString PASTA_BACKUP;
        QDateTime ULTIMO_BACKUP; // null: never
    };

    bool Habilitado = false; // this terminal makes full backups
    std::array<Horario, 3> Horarios;
    QString UNID_PASTA_LINUX;
    QString TIPO_SERVIDOR = QStringLiteral("W");
    QString EMAILBACKUP;
    // Every full backup is restored into a scratch database to prove it (MIRAX_DIDUVU.INI,
    // [BACKUP] VERIFICAR_RESTAURACAO, "N" turns it off).
    bool VerificarRestauracao = true;
    // Where this terminal is the database server, the restore runs at the same time as the
    // backup, fed from its stream ([BACKUP] RESTAURACAO_SOBREPOSTA, "N" restores the finished
    // file instead, as on the other terminals).
    bool RestauracaoSobreposta = true;

    Horario& Slot(int p_Numero) { return Horarios.at(static_cast<std::size_t>(p_Numero - 1)); }
    const Horario& Slot(int p_Numero) const {
        return Horarios.at(static_cast<std::size_t>(p_Numero - 1));
    }
};
