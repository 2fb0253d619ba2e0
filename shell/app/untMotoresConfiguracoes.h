#pragma once

#include "database/untConexao.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Everything the settings page asks of the incremental backup (TNBackUpIncremental) and of
// the index maintenance (TIndexar), in one place. Until those engines are part of the
// program, the bodies keep the engines' settings themselves, in the sections the engines own.

// The incremental backup's settings as the page edits them.
struct TValoresIncremental {
    bool Habilitado = false; // IncrementalHabilitado: switched on and fully configured
    QString Destino;         // DESTINO_BACKUP
    QString UnidPasta;       // UNID_PASTA
    int Intervalo = 1800000; // INTERVALO, milliseconds
};

namespace MotorIncremental {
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
} // namespace MotorIncremental

// The index rebuild schedule of section INDEXAR.
struct TValoresIndexar {
    QString Frequencia = QStringLiteral("S"); // "S" weekly, "M" monthly, "N" none
    int MesDia = 0;
    QString SemDia;
    QString Hora;
    bool Desligar = false;
};

namespace MotorIndexar {
enum Frequencia { Semanal = 0, Mensal = 1, Nenhuma = 2 };

// The settings object, made once at start-up.
void Cria();
TValoresIndexar Carrega();
// An hour that is the empty mask is written empty.
void Grava(const TValoresIndexar& p_Valores);
// The day combo's lines for a frequency: six weekdays, or days 1 to 28; none for "Nenhuma".
QStringList ItensDia(int p_Frequencia);
// A weekly or monthly schedule needs an hour.
bool FaltaHora(int p_Frequencia, const QString& p_Hora);
// The values the tab gives (no frequency counts as "Nenhuma").
TValoresIndexar ValoresDaTela(int p_Frequencia, const QString& p_CodigoDia, const QString& p_Hora,
                              bool p_Desligar);
// "Indexar agora": asks first; on Yes reopens the connection, runs SP_INDEXAR and shows how it
// ended. p_Espera(true/false) sets and resets the waiting cursor. A failure in the database is
// shown, then raised on.
void IndexarAgora(TSQLConnection& p_Conexao, const std::function<void(bool)>& p_Espera);
} // namespace MotorIndexar
