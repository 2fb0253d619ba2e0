#pragma once

#include "engines/backup/untHistoricoBackup.h"
#include "engines/restore/untRelatorRestauracao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A restored database put in the place of the live one. The live database is shut down
// through the service manager (full shutdown: refused while attachments stay past the time
// limit, never forced), kept under "<name>.ANTES_RESTAURACAO_<data>_<hora>" (never deleted
// here), the restored file takes the live name by one rename on the same file system, and the
// database is brought online. A journal beside the live file, written whole before each step,
// tells the next start what a kill interrupted; every failure after the shutdown puts the old
// file back online before it reports. At every moment the live name holds the old or the new
// database: the old one keeps a second name (a hard link) until the rename replaces it, or,
// where no link can be made, the next start renames it back.

struct TParametrosColocacao {
    QString Host;
    QString Senha;      // SYSDBA's
    QString BancoAtual; // the live database, named as the server and this terminal name it
    QString Restaurado; // the restored database, in the live database's file system
    int TempoLimiteSegundos = 30; // for the attachments to leave
    QDateTime Momento;            // of the kept file's name
    // The live database's backup history before the put in place, for the restored one.
    std::vector<TExecucaoBackup> HistoricoAnterior;
};

struct TResultadoColocacao {
    bool Ok = false;
    QString Mensagem;
    QString Guardado;  // the old file's new name, when it was kept
    QStringList EmUso; // the attachments that kept the database in use
};

TResultadoColocacao ColocaNoLugar(const TParametrosColocacao& p_Parametros,
                                  TRelatorRestauracao& p_Relator);

// "<live file>.ANTES_RESTAURACAO_<yyyyMMdd>_<hhmmss>".
QString NomeGuardado(const QString& p_BancoAtual, const QDateTime& p_Momento);

// What a start finds of a put in place a kill interrupted: nothing (empty) when there was none;
// otherwise the journal is acted on (the old file renamed back where the live name is empty,
// the database brought online) and removed, and the text says which database is in place and
// what was left beside it.
QString RecuperaColocacaoInterrompida(const QString& p_Host, const QString& p_Senha,
                                      const QString& p_BancoAtual);

// The journal of a put in place of p_BancoAtual: "<live file>.RESTAURACAO".
QString ArquivoDiarioColocacao(const QString& p_BancoAtual);

// Tests stop the work at a step as a kill would: a hook that raises leaves files, journal and
// server as they were at that point, with no clean-up.
namespace SeamColocacao {
enum class Etapa { AntesDoDesligamento, DepoisDoDesligamento, EntreAsRenomeacoes, AntesDoOnline };
using Gancho = std::function<void(Etapa)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamColocacao
