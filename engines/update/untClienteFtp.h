#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// A failed FTP request, with a text for the user (never the password).
class ErroFtp : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A download whose bytes are not the file expected (its size, or its SHA-256); nothing of it
// was kept.
class ErroArquivoDiferente : public ErroFtp {
public:
    ErroArquivoDiferente(const QString& p_Texto, bool p_NoTamanho)
        : ErroFtp(p_Texto.toStdString()), FNoTamanho(p_NoTamanho) {}
    bool NoTamanho() const { return FNoTamanho; }

private:
    bool FNoTamanho;
};

// The direction of a transfer, as the progress events report it.
enum class TModoTransferencia { Leitura, Escrita };

// What a download must be; an empty Sha256 checks the size only.
struct TArquivoEsperado {
    qint64 Tamanho = -1;
    QByteArray Sha256; // 32 raw bytes
};

// The update server's FTP client: one session at a time over IPv4, binary transfers, passive or
// active data connections. The session is encrypted (AUTH TLS, then TLS on the control channel
// and on every data connection) and the server's certificate and name are checked against the
// system's authorities or the file ArquivoAutoridades names; a server that refuses TLS, or
// whose certificate fails, is refused before the user name is sent. Only SemTls speaks plain
// FTP, which shows the user name, the password, the file names and their contents to anyone on
// the way; each such login writes a log line saying so. Active mode on libcurl 7.87 and 7.88,
// which hang encrypting active data connections, is refused unless SemTls (CifraDadosAtivos).
// On libcurl before 8.9.0, which lets a TLS 1.3 upload end in a reset, TLS goes up to 1.2.
//
// A request made on the thread of the windows runs on a worker while that thread goes on
// serving its events, and its progress events come back there; a request made on any other
// thread runs on it and tells its progress there. A request made while another one runs (from
// an event served meanwhile, or from another thread) is refused with ErroFtp.
class TClienteFtp {
public:
    TClienteFtp();
    ~TClienteFtp();
    TClienteFtp(const TClienteFtp&) = delete;
    TClienteFtp& operator=(const TClienteFtp&) = delete;

    QString Host;
    quint16 Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
    // Plain FTP, for a server that cannot speak TLS.
    bool SemTls = false;
    // A PEM file of the authorities the server's certificate is checked against, for a server
    // whose certificate is not in the system's store; empty: the system's.
    QString ArquivoAutoridades;
    // A data connection that moves less than 1 KiB a second for this long is given up.
    static constexpr long kSegundosLentoPadrao = 60;
    long SegundosLento = kSegundosLentoPadrao;

    // Called on the thread that made the request. A status line for the user.
    std::function<void(const QString&)> OnStatus;
    // A transfer starts: the size expected or announced for it (0 when none is known yet).
    std::function<void(TModoTransferencia, qint64)> OnWorkBegin;
    // Bytes transferred so far.
    std::function<void(TModoTransferencia, qint64)> OnWork;
    std::function<void(TModoTransferencia)> OnWorkEnd;

    // Whether this libcurl encrypts active data connections.
    static bool CifraDadosAtivos();

    bool Connected() const { return FConectado; }
    // A request is running.
    bool Ocupado() const { return FOcupado; }

    // Logs in; the session stays open for the next requests until Disconnect.
    void Connect();
    // Ends the session (QUIT). Nothing happens while a request runs.
    void Disconnect();
    // The folder later names are taken from: absolute ("/httpdocs") or below the current one.
    void ChangeDir(const QString& p_Pasta);
    QString RetrieveCurrentDir() const { return FPasta; }
    // The size the server gives for the file; -1 when it has no such file or gives no size.
    qint64 Size(const QString& p_Arquivo);
    // Downloads the file into p_Destino. The file arrives under a temporary name beside it and
    // takes its name only once complete and checked: with p_Esperado.Tamanho >= 0 exactly that
    // many bytes, with p_Esperado.Sha256 that hash (taken as the bytes arrive); without them,
    // exactly the size the server announced (its answer to SIZE, or to RETR), and a server
    // that announces none is refused, as nothing tells a whole file from a cut one. Any other
    // outcome raises ErroFtp naming the file and the reason and leaves p_Destino as it was.
    // Without p_Sobrescreve an existing p_Destino is refused.
    void Get(const QString& p_Arquivo, const QString& p_Destino, bool p_Sobrescreve,
             const TArquivoEsperado& p_Esperado = {});
    // Uploads p_Origem under the name p_Arquivo, replacing the server's copy.
    void Put(const QString& p_Origem, const QString& p_Arquivo);
    // Renames a file of the current folder on the server, replacing p_Para where the server
    // allows it (vsftpd and the usual servers do).
    void Rename(const QString& p_De, const QString& p_Para);
    // Deletes a file of the current folder on the server.
    void Delete(const QString& p_Arquivo);

private:
    class TSessao;
    struct TPedido;
    class TRelato;

    void comandos(const QStringList& p_Comandos, const QString& p_Descricao);
    void recusaSeOcupado() const;
    void exigeConexao() const;
    void executa(TPedido& p_Pedido);
    void aguarda(TPedido& p_Pedido, const std::function<void()>& p_Trabalho);
    ErroFtp erro(const TPedido& p_Pedido) const;
    void status(const QString& p_Texto) const;
    QString url(const QString& p_Arquivo, bool p_Pasta) const;
    QString caminho(const QString& p_Pasta) const;

    std::unique_ptr<TSessao> FSessao;
    bool FConectado = false;
    std::atomic<bool> FOcupado{false};
    QString FPasta;
};
