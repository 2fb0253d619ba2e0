#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server (vsftpd) on 127.0.0.1 and a free port, with a configuration file and a PAM
// service of its own. It logs in one local account made for the tests (created when missing,
// no home, no shell) and serves the folder raiz() as "/" of that account; the folders of the
// update server's layout are there from the start. Needs root, as vsftpd and useradd do.
class ServidorFtpTeste {
public:
    enum class Seguranca {
        SemTls,     // plain FTP only
        Tls,        // AUTH TLS offered; a client configured without TLS logs in too
        TlsExigido, // AUTH TLS offered and required for the login
    };

    explicit ServidorFtpTeste(Seguranca p_Seguranca = Seguranca::Tls);
    ~ServidorFtpTeste();
    ServidorFtpTeste(const ServidorFtpTeste&) = delete;
    ServidorFtpTeste& operator=(const ServidorFtpTeste&) = delete;

    static QString usuario();
    static QString senha();

    // Starts the server, waiting until it listens. Raises std::runtime_error when it does not.
    void inicia();
    // Kills the server and every session it has open, at once, as a crash would.
    void mata();
    bool ativo() const;
    quint16 porta() const { return FPorta; }
    // AUTH TLS is offered, with certificado().
    bool tls() const { return FSeguranca != Seguranca::SemTls; }

    // The folder the account sees as "/".
    QString raiz() const;
    // A file of the account at the FTP path p_Caminho ("/httpdocs/x.ini"), its folders made.
    void grava(const QString& p_Caminho, const QByteArray& p_Conteudo) const;
    // A sparse file of that size: large transfers without filling the disk.
    void gravaGrande(const QString& p_Caminho, qint64 p_Tamanho) const;
    QByteArray le(const QString& p_Caminho) const;
    bool existe(const QString& p_Caminho) const;
    void remove(const QString& p_Caminho) const;

    // What the server logged (connections, commands, transfers) since it started or since the
    // last limpaLog.
    QString log() const;
    void limpaLog();
    // The certificate a client must trust when the server offers TLS (PEM).
    QString certificado() const;

private:
    QString arquivoLocal(const QString& p_Caminho) const;
    void garantePasta(const QString& p_Pasta) const;
    QString arquivoLog() const;
    void escreveConfiguracao() const;

    Seguranca FSeguranca;
    QTemporaryDir FPasta;
    QProcess FProcesso;
    quint16 FPorta = 0;
    qint64 FInicioLog = 0;
};
