#pragma once

#include "engines/backup/untHistoricoBackup.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TSQLConnection;

// How the backups of this suite folder are doing, for a technician's shell and for monitoring
// tools (Nagios, Icinga, Zabbix): one status line, details, JSON, and the plugins' exit codes.

// One full-backup slot of this terminal.
struct TEstadoSlot {
    int Numero = 0;
    bool Ativo = false;
    QString Horario; // "hh:mm"
    QString Pasta;
    std::optional<TUltimaExecucaoBackup> Ultima;
};

// One file of today's incremental chain, as the database's backup history records it.
struct TNivelIncremental {
    int Nivel = 0;
    QDateTime Momento;
    QString Arquivo;
};

struct TEstadoSuite {
    QString Pasta;
    QString Terminal;
    QDateTime Agora;
    int LimiteHoras = 26;
    // Why the state could not be read (not a suite folder, no database); empty when it was.
    QString Erro;
    bool FazBackup = false;
    std::vector<TEstadoSlot> Slots;
    // The newest verified full backup of the main database, by any terminal; invalid: none.
    QDateTime UltimoVerificado;
    QString TerminalAtualizacao;
    QString TerminalIncremental;
    std::vector<TNivelIncremental> IncrementalHoje;
    QString VersaoPrograma;
    // The version of this program the database records, when it is newer than this one.
    QString AtualizacaoPrograma;
};

// The monitoring plugins' states, as their exit codes.
enum class TSituacao { Ok = 0, Alerta = 1, Critico = 2, Desconhecido = 3 };

struct TAvaliacaoEstado {
    TSituacao Situacao = TSituacao::Ok;
    QString Resumo;
    QStringList Problemas;
};

namespace EstadoSuite {
// Unknown without the database; critical without a verified backup within the limit; a warning
// when an active slot's last run failed, or when this terminal makes no full backups.
TAvaliacaoEstado Avalia(const TEstadoSuite& p_Estado);
// The status line first ("MIRAX DIDUVU OK - ..."), then one line per fact.
QString Texto(const TEstadoSuite& p_Estado, const TAvaliacaoEstado& p_Avaliacao);
QByteArray Json(const TEstadoSuite& p_Estado, const TAvaliacaoEstado& p_Avaliacao);
// Reads the last run of each of p_Estado's slots (this terminal's, by p_MacAddress), the newest
// verified backup, rows 6 and 12 and today's chain on p_Conexao; database errors reach the
// caller.
void LeBanco(TSQLConnection& p_Conexao, const QString& p_MacAddress, TEstadoSuite& p_Estado);
} // namespace EstadoSuite
