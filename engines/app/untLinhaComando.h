#pragma once

#include <QString>

// The command line, in the conventions of the system's tools: --help, --version (and the
// older --versao), an unknown option refused with exit code 2, and the commands a technician
// or a monitoring tool runs in a suite folder.
struct TLinhaComando {
    enum class Modo {
        Janela,         // the program with its window
        SemJanela,      // --sem-janela
        Estado,         // --estado [--json]
        BackupAgora,    // --backup-agora [N]
        Restaurar,      // --restaurar [PONTO [--destino ARQUIVO]]
        ColocarNoLugar, // --colocar-no-lugar ARQUIVO
        Encerra,        // answered already (help, version, a refused line): end with Codigo
    };
    Modo Modo = Modo::Janela;
    int Codigo = 0;
    bool Json = false;
    // The slot of --backup-agora ("1", "2" or "3"); empty: the first active one.
    QString Slot;
    // --restaurar's point (its file; empty: list them) and --destino; --colocar-no-lugar's file.
    QString Ponto;
    QString Destino;
    QString Restaurado;

    // Help and version texts go to standard output, a refusal to standard error.
    static TLinhaComando Le(int argc, char* argv[]);
};

// --estado: this folder's backups as one status line and details (or JSON), with the monitoring
// plugins' exit codes (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN). Reads only: no folder lock.
int ExecutaEstado(int argc, char* argv[], bool p_Json);
// --backup-agora: this terminal's full-backup slot now, with its report mail, holding the
// folder's lock as the program does; 0 only when the backup was made and verified.
int ExecutaBackupAgora(int argc, char* argv[], const QString& p_Slot);

// --restaurar: the restore points of this folder's main database, newest first; with a point,
// restores it into a new file (--destino, or beside the live database). 0 only when restored.
int ExecutaRestaurar(int argc, char* argv[], const QString& p_Ponto, const QString& p_Destino);
// --colocar-no-lugar: the restored file in the place of the live database, with the
// technician's password of the day from MIRAX_DIDUVU_SENHA_TECNICO or the first line of
// standard input (never an argument). 0 only when it is in place.
int ExecutaColocarNoLugar(int argc, char* argv[], const QString& p_Restaurado);
