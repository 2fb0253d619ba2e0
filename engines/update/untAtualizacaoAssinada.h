#pragma once

#include "engines/update/untManifesto.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class TClienteFtp;
class TMIRAXUpdate;
class TSQLConnection;

// Where the deployment settings hold the maker's public keys, an update is taken only as the
// server's signed manifest describes it: the manifest first, proved by one of the keys and not
// older than the newest one this database accepted, then every file checked against it before
// it is used. Without a key, everything goes as before, with one log line per run saying so.

// A file of the update server that the manifest refuses, or the manifest itself.
class ErroArquivoRecusado : public std::runtime_error {
public:
    ErroArquivoRecusado(const QString& p_Arquivo, const QString& p_Motivo);
    // The message for the user and the log: the file and the reason.
    QString Texto() const { return QString::fromUtf8(what()); }
};

namespace AtualizacaoAssinada {
// Some key is set: updates must be signed.
bool Exigida();

// The manifest of the update object's server folder, fetched through the open session (its
// current folder being that one) into the download folder and proved; null without keys.
// Raises ErroArquivoRecusado when it is missing, badly signed or unreadable; ErroFtp when the
// transfer fails.
std::shared_ptr<const TManifesto> Obtem(TClienteFtp& p_Ftp, const TMIRAXUpdate& p_Objeto);

// The server path of a file of the server folder p_Pasta.
QString CaminhoServidor(const QString& p_Pasta, const QString& p_Arquivo);

// Downloads p_Arquivo of the session's current folder p_Pasta into p_Local, replacing it.
// With keys set only the file p_Manifesto lists, with its size and SHA-256, is kept (without
// a manifest none is): otherwise the download is removed and ErroArquivoRecusado names the
// file and the reason. Without keys the file is taken as it comes.
void Baixa(TClienteFtp& p_Ftp, const TManifesto* p_Manifesto, const QString& p_Pasta,
           const QString& p_Arquivo, const QString& p_Local);
// A file already in place (local mode) checked as Baixa checks a download; nothing is removed.
void Confere(const TManifesto* p_Manifesto, const QString& p_Pasta, const QString& p_Arquivo,
             const QString& p_Local);

// Refuses (ErroArquivoRecusado) a manifest whose sequence is lower than the highest this
// database accepted for the server folder.
void ConfereSequencia(TSQLConnection& p_Conexao, const QString& p_Pasta,
                      const TManifesto& p_Manifesto);
// Records the manifest's sequence as accepted for the folder, unless a higher one is there.
void RegistraSequencia(TSQLConnection& p_Conexao, const QString& p_Pasta,
                       const TManifesto& p_Manifesto);
// The highest sequence accepted for the folder; none before the first.
std::optional<qint64> SequenciaAceita(TSQLConnection& p_Conexao, const QString& p_Pasta);

// Records, in the caller's transaction, p_Sha256 (hex) of the archive stored in the UC_VERSAO
// row and the sequence of the manifest that vouched for it (none: stored unsigned). The table
// must exist: GaranteTabelaArquivos before the transaction.
void RegistraArquivoVersao(TSQLConnection& p_Conexao, int p_IdVersao, const QString& p_Versao,
                           const QString& p_Sha256, std::optional<qint64> p_Sequencia);
void GaranteTabelaArquivos(TSQLConnection& p_Conexao);
// Why the archive of p_Executavel read from UC_VERSAO, whose SHA-256 (hex) is p_Sha256, may not
// be unpacked: with keys set, it must be the one stored for p_Versao under a manifest, byte for
// byte. Empty when it may (and always without keys).
QString RecusaArquivoVersao(TSQLConnection& p_Conexao, const QString& p_Executavel,
                            const QString& p_Versao, const QString& p_Sha256);
} // namespace AtualizacaoAssinada
