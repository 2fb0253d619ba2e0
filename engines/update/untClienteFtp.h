#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

// A failed FTP request, with a text for the user (never the password).
class ErroFtp : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The direction of a transfer, as the progress events report it.
enum class TModoTransferencia { Leitura, Escrita };

// The update server's FTP client: one session at a time over IPv4, binary transfers, passive or
// active data connections. Where the server offers TLS (AUTH TLS; its certificate checked
// against the system's authorities, or the file named by MIRAX_FTP_CAINFO) the session uses it
// for the control channel and the data; in active mode on libcurl 7.87 and 7.88, which hang
// encrypting active data connections, for the control channel only. On libcurl before 8.9.0,
// which lets a TLS 1.3 upload end in a reset, TLS goes up to version 1.2. A server without
// TLS is spoken to in plain FTP, which shows the user name, the password, the file names and
// their contents to anyone on the way.
//
// Every request runs on a worker thread while the calling thread keeps processing its events
// (AntiCongelamento, every 10 ms at most) and receives the progress events; a request made
// while another one runs (from an event processed meanwhile) is refused with ErroFtp.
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

    // Called on the calling thread. A status line for the user.
    std::function<void(const QString&)> OnStatus;
    // A transfer starts: the size the server announced for it (0 when it announced none).
    std::function<void(TModoTransferencia, qint64)> OnWorkBegin;
    // Bytes transferred so far.
    std::function<void(TModoTransferencia, qint64)> OnWork;
    std::function<void(TModoTransferencia)> OnWorkEnd;
    // What runs while a request waits; by default the application's pending events.
    std::function<void()> AntiCongelamento;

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
    // takes its name only once complete (as long as the server announced); a transfer cut
    // short raises and leaves p_Destino as it was. Without p_Sobrescreve an existing
    // p_Destino is refused.
    void Get(const QString& p_Arquivo, const QString& p_Destino, bool p_Sobrescreve);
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
    bool FOcupado = false;
    QString FPasta;
};
