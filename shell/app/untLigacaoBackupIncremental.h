#pragma once

#include "database/untConexao.h"

#include <QObject>
#include <QString>

// Everything the settings page asks of the incremental backup (TNBackUpIncremental), in one
// place. Until that engine is part of the program, these bodies keep its settings themselves,
// in the section it owns ([BACKUP_INCREMENTAL] of MIRAX_DIDUVU.INI), and there is no timer.

// The incremental backup's settings as the page edits them.
struct TValoresIncremental {
    bool Habilitado = false; // IncrementalHabilitado: switched on and fully configured
    QString Destino;         // DESTINO_BACKUP
    QString UnidPasta;       // UNID_PASTA
    int Intervalo = 1800000; // INTERVALO, milliseconds
};

namespace LigacaoBackupIncremental {
// Whether PARAMETRO_SISTEMA row 12 names this terminal: the database is what every terminal
// sees, so a stale local copy cannot make a second terminal back up.
bool EhTerminalIncremental(TSQLConnection& p_Conexao, const QString& p_Identidade);
// The object of the incremental backup terminal, made once at start-up; it lives as long as
// p_Dono.
void Cria(QObject* p_Dono, const QString& p_TipoServidor, const QString& p_EmailBackup);
TValoresIncremental Valores();
// Takes the edited values and writes DESTINO_BACKUP, UNID_PASTA and INTERVALO.
void Grava(const TValoresIncremental& p_Valores);
// Switches its timer; nothing without the object.
void SetTimer(bool p_Ligado);
// The service tool the incremental backup runs, in the program folder.
QString ArquivoFbsvcmgr();
} // namespace LigacaoBackupIncremental
