#pragma once

#include "engines/restore/untColocacaoNoLugar.h"
#include "engines/restore/untPontosRestauracao.h"
#include "engines/restore/untRestauraPonto.h"

#include <QString>
#include <vector>

class TBackUp;
class TSQLConnection;

// The suite folder as the restore sees it, read once on the calling thread from the full
// backup engine's loaded settings (the caller's engine), the incremental settings of the INI and
// the main connection: where its backups are, the live database and its server. The work itself
// gets plain parameters from here and makes its own attachments.
class TSuiteRestauracao {
public:
    // p_Motor: the full backup engine whose folders hold the points; none before the start-up
    // made it. Raises fb::ErroBanco when the history cannot be read.
    static TSuiteRestauracao Le(TSQLConnection& p_Conexao, const TBackUp* p_Motor);

    const std::vector<TPontoRestauracao>& Pontos() const { return FPontos; }
    const QString& BancoAtual() const { return FBancoAtual; }
    // A new file beside the live database, by the clock.
    QString DestinoPadrao() const;

    TParametrosRestauracao Restauracao(const TPontoRestauracao& p_Ponto,
                                       const QString& p_Destino) const;
    // Reads the live database's backup history through p_Conexao, still open.
    TParametrosColocacao Colocacao(TSQLConnection& p_Conexao, const QString& p_Restaurado) const;

private:
    QString FHost;
    QString FBancoAtual;
    std::vector<TPontoRestauracao> FPontos;
    double FRazaoBancoBackup = 0;
};

// What a put in place a kill interrupted on p_Conexao's database (configured, not yet opened by
// this run), finished and told through the message seam under p_Titulo; nothing is said when
// there was none. Only the program that holds the suite folder's lock may call it: a put in
// place runs only under that lock, so a journal found there belongs to a dead run.
void RecuperaColocacaoDaConexao(const TSQLConnection& p_Conexao,
                                const QString& p_Titulo = QStringLiteral("MIRAX"));

// What a put in place leaves behind it: in the database now in place, the runs of the history
// it replaced that its own history lacks (those after its backup, and that backup's own) and a
// row of slot "RESTAURADO"; a line of the log and the report mail to the full backups' address
// in p_Motor (none without it). A failure leaves only the log and the mail.
void RegistraColocacao(TSQLConnection& p_Conexao, const TParametrosColocacao& p_Parametros,
                       const TResultadoColocacao& p_Resultado, const TBackUp* p_Motor);
