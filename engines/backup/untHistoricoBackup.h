#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class TSQLConnection;

// One full backup of one database, as every terminal of the site can read it back: who made
// it, when, how it ended and whether a restore proved it.
struct TExecucaoBackup {
    QString Terminal; // the terminal identity (MAC address : computer name)
    QString MacAddress;
    QString Computador;
    QString Banco;        // "MIRAX" (main database) or "USUARIO"
    QString CaminhoBanco; // host:path of the database
    QString NumBackup;    // "1", "2", "3" or "AVULSO"
    QDateTime Inicio;
    QDateTime Fim;
    bool Sucesso = false;
    bool Verificado = false;
    std::optional<int> Tabelas;
    std::optional<qint64> Registros;
    qint64 Tamanho = 0; // of the backup file, 0 when none was made
    QString Arquivo;    // the server-side name
    QString Destino;
    QString Mensagem; // the verification's summary or what failed
};

// The newest run of a database, or of a terminal.
struct TUltimaExecucaoBackup {
    QDateTime Fim;
    bool Sucesso = false;
    bool Verificado = false;
    QString Terminal;
    QString Mensagem;
};

// Table UC_BACKUP_HISTORICO of the suite's database, one row per database backed up. UC_BACKUP
// belongs to the suite and keeps one row per terminal with only the last successful times; the
// history is this program's own, made by it when missing, so a failed run never hides the good
// one before it and every terminal's outcome stays readable. Every call works on an open
// connection; database errors reach the caller.
class THistoricoBackup {
public:
    static const QString& NomeTabela();
    // Creates the table when it is missing. Two terminals may try at the same moment: the one
    // whose creation loses finds the other's table and goes on.
    static void GaranteTabela(TSQLConnection& p_Conexao);
    // Records a run (creating the table when needed); texts are cut to their columns.
    static void Registra(TSQLConnection& p_Conexao, const TExecucaoBackup& p_Execucao);

    // The end of the newest successful and verified backup of the database; invalid when none.
    static QDateTime UltimoVerificado(TSQLConnection& p_Conexao, const QString& p_Banco);
    // The size of the newest successful backup file of the database; 0 when none.
    static qint64 TamanhoUltimo(TSQLConnection& p_Conexao, const QString& p_Banco);
    // The successful backups of the database, newest first, as far as the restore points need
    // them: times, verification, size and files.
    static std::vector<TExecucaoBackup> Sucessos(TSQLConnection& p_Conexao, const QString& p_Banco);
    // Every run recorded, oldest first; empty when the table is missing.
    static std::vector<TExecucaoBackup> Todas(TSQLConnection& p_Conexao);
    // Records the runs of p_Execucoes the table does not hold yet (the same terminal, database,
    // slot, start and end), in their order; answers how many. A restored database's history
    // ends at its backup: this brings back what the database it replaced knew.
    static int Completa(TSQLConnection& p_Conexao, const std::vector<TExecucaoBackup>& p_Execucoes);
    static std::optional<TUltimaExecucaoBackup> UltimaExecucao(TSQLConnection& p_Conexao,
                                                               const QString& p_Banco);
    // The newest run of one slot ("1", "2", "3" or "AVULSO") of a terminal, by its MAC address.
    static std::optional<TUltimaExecucaoBackup> UltimaExecucaoSlot(TSQLConnection& p_Conexao,
                                                                   const QString& p_MacAddress,
                                                                   const QString& p_NumBackup);
    // The newest run of each terminal, by its MAC address.
    static QHash<QString, TUltimaExecucaoBackup> UltimasPorTerminal(TSQLConnection& p_Conexao);

private:
    static bool Existe(TSQLConnection& p_Conexao);
};
