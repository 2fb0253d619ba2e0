#pragma once

#include "engines/backup/untRegrasIncremental.h"

#include <QString>

// What [BACKUP_INCREMENTAL] of "MIRAX_DIDUVU.INI" keeps: the settings page's edits.
struct TAjustesIncremental {
    QString DESTINO_BACKUP;
    // The root folder (Linux server) or drive (Windows server) of the suite folder on the
    // server, as UNID_PASTA_LINUX of the full backup.
    QString UNID_PASTA;
    int INTERVALO = RegrasIncremental::kIntervaloPadrao;

    // The stored settings; an interval that is no choice is the default.
    static TAjustesIncremental Le();
    void Grava() const;
};

// Everything a run of the incremental backup goes by, made on the thread that starts the engine
// and copied to each run.
struct TConfigIncremental {
    TAjustesIncremental Ajustes;
    // From the suite's "MIRAX_CLIENTE.INI": the database server and the database's path on it.
    QString Servidor;
    QString Banco;
    QString Sistema;
    QString NomeBase;
    // From the full backup's settings.
    QString Tipo_Servidor;
    QString EmailBackup;
    // This terminal's identity, as PARAMETRO_SISTEMA row 12 names the designated one.
    QString Terminal;
    // How long a physical backup state found at the start of a run, or left by a service tool
    // that did not end well, may take to return to normal by itself.
    int EsperaEstadoBackup = 60000;

    // The stored settings, the connection data of the program folder and this terminal, with
    // TIPO_SERVIDOR and EMAILBACKUP of the full backup. Without the connection file it says so
    // (a system box) and leaves the server and the database empty.
    static TConfigIncremental Carrega(const QString& p_Tipo_Servidor, const QString& p_EmailBackup);
    // A destination, an interval and the service tool in the program folder.
    bool Completa() const;
};

// INCREMENTAL_COMPUTADOR of [BACKUP_INCREMENTAL]: the INI's copy of PARAMETRO_SISTEMA row 12.
void GravaCopiaTerminalIncremental(const QString& p_CampoVar);
// "MIRAX_DIDUVU.INI" of the program folder.
QString ArquivoIniIncremental();
// The service tool in the program folder.
QString ArquivoFbsvcmgr();
