#pragma once

#include "base/database/untFbCliente.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Only a restore proves a backup: gbak writes a file that looks complete after a run cut short,
// a truncated file restores "successfully" into a database left in maintenance, and damaged
// bytes restore with rows silently dropped. The verification restores the backup into a
// scratch database beside it on the server, requires a restore that reported nothing and left
// the database online, counts the rows of every user table and drops the database again.

struct TVerificacaoBackup {
    bool Ok = false;
    int Tabelas = 0;
    qint64 Registros = 0;
    QString Falha; // what failed, when not Ok

    // "Backup verificado: N tabelas, M registros"; the failure otherwise.
    QString Resumo() const;
};

// Feeds a restore that reads its backup from the caller (fb::kEntradaServico as its file) on
// the restore's service attachment, passing each line the service writes to p_Linha.
using AlimentaRestauracao =
    std::function<void(fb::Servico& p_Servico, const std::function<void(const QString&)>& p_Linha)>;

struct TRestauracaoTeste {
    QString Host;
    QString Senha;           // SYSDBA's
    QString ArquivoServidor; // the backup file as the server names it
    QString BancoServidor;   // the scratch database as the server names it
    QString BancoLocal;      // the same file as this terminal reaches it
    // When given, the restore's backup comes from it instead of ArquivoServidor.
    AlimentaRestauracao Alimenta;
};

// SYSDBA on the database p_Banco of the server p_Host, in p_Charset: UTF8 unless told, as table
// names may hold any character the metadata does.
fb::ParametrosConexao ParametrosSysdba(const QString& p_Host, const QString& p_Banco,
                                       const QString& p_Senha,
                                       const QString& p_Charset = QStringLiteral("UTF8"));

// The user tables to count, and how many of them are counted: told before the first and after
// each one.
using AoContarTabelas = std::function<void(const QStringList& p_Tabelas, qsizetype p_Contadas)>;

// Opens a database a restore has just made, requires it online (a restore that stopped early
// leaves it in maintenance) and counts the rows of every user table.
TVerificacaoBackup ContaBancoRestaurado(const fb::ParametrosConexao& p_Banco,
                                        const AoContarTabelas& p_AoContar = {});

// Drops a restored database through the server when it answers (the file is its own); removes
// p_Local from the disk otherwise, as after the server died in the middle of the restore.
void RemoveBancoRestaurado(const fb::ParametrosConexao& p_Banco, const QString& p_Local);

// Restores, checks, counts and drops; the scratch database is gone afterwards on every path,
// through the server when it answers and from the disk when it does not.
TVerificacaoBackup VerificaRestauracao(const TRestauracaoTeste& p_Restauracao);

// A scratch database name of this terminal: "VERIFICA_" + a tag of the terminal identity + "_"
// + a random part + ".FDB".
QString NomeBancoVerificacao(const QString& p_Terminal);

// Removes the scratch databases a run left in the folder when it was killed (with the program
// or the server): this terminal's at once, another terminal's only when older than a day, as
// its run may still be going on. Answers how many were removed.
int VarreBancosVerificacao(const QString& p_PastaLocal, const QString& p_Terminal,
                           const QDateTime& p_Agora);
