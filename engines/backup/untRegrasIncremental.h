#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

// The decisions of the incremental backup as plain functions of what they are given: the
// interval choices, the working hours, the first interval after a start, the names of the
// files, the command lines, the designated terminal and the level that comes next.
namespace RegrasIncremental {
constexpr int kIntervaloPadrao = 1800000;
constexpr int kIntervaloPartida = 120000;
// A start long after the last file backs up within ten minutes.
constexpr int kIntervaloAtrasado = 600000;

// The choices of the settings page's interval combo.
struct TOpcaoIntervalo {
    int Codigo; // milliseconds
    QString Texto;
};
const std::vector<TOpcaoIntervalo>& OpcoesIntervalo();
// One of the choices; any other value is the default.
int IntervaloValido(qint64 p_Intervalo);
// The INI's or the combo's text: a choice written as a decimal number, else the default.
int IntervaloDoTexto(const QString& p_Texto);

// 05:00:00.000 to 19:00:00.000, both included: any moment past 19:00:00 is outside.
bool DentroDoHorario(const QTime& p_Hora);

enum class TAcaoTimer {
    Nenhuma,  // a run is in progress, or outside the working hours
    Adiar,    // a full backup runs: wait five minutes
    Executar, // make the next backup of the chain
};
TAcaoTimer DecideTimer(const QTime& p_Hora, bool p_IncrementalEmExecucao,
                       bool p_CompletoEmExecucao);

// The first interval after a start: kIntervaloPartida without a file of today; otherwise what
// is left of p_Intervalo since the newest file of today was made (hours and minutes of the
// time of day passed, seconds dropped), kIntervaloAtrasado when more than the interval has
// passed, and the whole interval when the newest file is later than the server's clock.
int IntervaloInicial(const QDateTime& p_AgoraServidor,
                     const std::optional<QDateTime>& p_CriacaoUltimo, int p_Intervalo);

// Base name of the files by product line ("PRYNE" "MIRAXPR2", "NORVEL" "MIRAX", "ZUQA"
// "ZUQA"; TABRIM: the main database's file name from its "Database=" value, without folder
// and extension).
QString NomeBaseIncremental(const QString& p_Sistema, const QString& p_ValorDatabase);

// How the database server and its suite folder are named.
struct TServidorIncremental {
    QString Servidor;     // the database server's host
    QString Sistema;      // the product line, a folder below "MIRAX" on the server
    QString TipoServidor; // "W" or "L"
    QString UnidPasta;    // Linux: the root folder above "MIRAX" (none when empty)
};

// yyyy_mm_dd.
QString DataArquivo(const QDate& p_Data);
// NomeBase_level_yyyy_mm_dd.nbk
QString NomeArquivo(const QString& p_NomeBase, int p_Nivel, const QDate& p_Data);
// The file as the server writes it: "\\Servidor\MIRAX\Sistema\name" on Windows,
// "/[root/]MIRAX/Sistema/name" on Linux.
QString ArquivoNoServidor(const TServidorIncremental& p_Servidor, const QString& p_Nome);
// The share it is moved from, always "\\Servidor\MIRAX\Sistema\name".
QString CaminhoRede(const TServidorIncremental& p_Servidor, const QString& p_Nome);
// The destination file as the reports name it: a share or drive keeps the Windows form.
QString ArquivoDestino(const QString& p_Destino, const QString& p_Nome);

// The arguments of the service tool: the server's service manager, user sysdba, the level and
// the files. The password is not among them.
QStringList ArgumentosFbsvcmgr(const QString& p_Servidor, const QString& p_Banco, int p_Nivel,
                               const QString& p_ArquivoServidor);
// The two command lines the log shows.
QString LinhaComando(const QStringList& p_Argumentos);
QString LinhaMove(const QString& p_CaminhoRede, const QString& p_ArquivoDestino);

// Whether PARAMETRO_SISTEMA row 12 names this terminal (compared exactly).
bool TerminalDesignado(const QString& p_CampoVar, const QString& p_Terminal);

// One row of the database's RDB$BACKUP_HISTORY.
struct TRegistroBackup {
    qint64 Id = 0;
    int Nivel = 0;
    QString Arquivo;
};

// Today's chain as the database and the destination folder know it.
struct TCadeiaDoDia {
    TServidorIncremental Servidor;
    QString NomeBase;
    QDate Data;
    std::vector<TRegistroBackup> Historico;
    std::set<int> NiveisNoDestino; // levels of today's files in the destination
};

struct TProximoNivel {
    int Nivel = 0;
    // Not empty when today's files in the destination are not one chain the database can
    // continue: why. The files must be set aside and a new chain begun at level 0.
    QString Quebra;
};

// The server makes level n over the latest level n - 1 of its history. Today's chain goes on
// from level n when the latest record of every level below n is today's file of that level,
// each later than the one below, and each is in the destination.
TProximoNivel ProximoNivel(const TCadeiaDoDia& p_Cadeia);
} // namespace RegrasIncremental
