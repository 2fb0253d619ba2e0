#pragma once

#include "engines/backup/untRestauracaoBackup.h"
#include "engines/restore/untPontosRestauracao.h"
#include "engines/restore/untRelatorRestauracao.h"

#include <QDateTime>
#include <QString>

// A restore point brought back into a new database file, never over anything: a full backup
// through the service manager's restore, a chain through its incremental restore reading the
// chain's files where they lie (from copies beside the target when the server cannot open them
// there). The chain is only read: a file of it that changed during the restore fails it. The server
// writes under a working name beside the target; only a database that opened online and whose
// tables were counted takes the target's name. Whatever way the work ends short, nothing is left
// under the target's name and the working files are gone.

struct TParametrosRestauracao {
    QString Host;  // the database server
    QString Senha; // SYSDBA's
    TPontoRestauracao Ponto;
    // The new database file. The server reaches the folders of the point and of the target by
    // the names this terminal uses.
    QString Destino;
    // The size of the database over the size of its full backup, as seen before; 0 when
    // unknown.
    double RazaoBancoBackup = 0;
};

struct TResultadoRestauracao {
    enum class TEstado { Restaurado, Cancelado, Falhou };
    TEstado Estado = TEstado::Falhou;
    QString Mensagem;            // the outcome, for the page, the log and standard error
    TVerificacaoBackup Contagem; // of the restored database
};

TResultadoRestauracao RestauraPonto(const TParametrosRestauracao& p_Parametros,
                                    TRelatorRestauracao& p_Relator);

// The target by default: beside the live database, "<name>_RESTAURADO_<yyyyMMdd_hhmmss>.FDB".
QString ArquivoRestauradoPadrao(const QString& p_BancoAtual, const QDateTime& p_Momento);

// The bytes the restore will write into the target's folder, before the margin: the restored
// database (a full backup's size times the ratio seen before, twice it when none was seen; a
// chain's files together). A chain restored from copies of its files checks for their room
// again when it makes them.
qint64 EspacoDaRestauracao(const TPontoRestauracao& p_Ponto, double p_RazaoBancoBackup);
