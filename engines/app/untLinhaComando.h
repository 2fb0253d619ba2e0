#pragma once

#include <QString>

// The command line, in the conventions of the system's tools: --help, --version (and the
// older --versao), an unknown option refused with exit code 2, and the commands a technician
// or a monitoring tool runs in a suite folder.
struct TLinhaComando {
    enum class Modo {
        Janela,      // the program with its window
        SemJanela,   // --sem-janela
        Estado,      // --estado [--json]
        BackupAgora, // --backup-agora [N]
        Encerra,     // answered already (help, version, a refused line): end with Codigo
    };
    Modo Modo = Modo::Janela;
    int Codigo = 0;
    bool Json = false;
    // The slot of --backup-agora ("1", "2" or "3"); empty: the first active one.
    QString Slot;

    // Help and version texts go to standard output, a refusal to standard error.
    static TLinhaComando Le(int argc, char* argv[]);
};

// --estado: this folder's backups as one status line and details (or JSON), with the monitoring
// plugins' exit codes (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN). Reads only: no folder lock.
int ExecutaEstado(int argc, char* argv[], bool p_Json);
// --backup-agora: this terminal's full-backup slot now, with its report mail, holding the
// folder's lock as the program does; 0 only when the backup was made and verified.
int ExecutaBackupAgora(int argc, char* argv[], const QString& p_Slot);
