#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

using CURL = void;
class TEnvioSmtp;

// A message that could not be sent: what() says why in Portuguese, naming the server;
// Detalhe() is the SMTP client's own text, for the log. Neither holds the password.
class ErroEnviaEmail : public std::runtime_error {
public:
    explicit ErroEnviaEmail(const QString& p_Texto, const QString& p_Detalhe = QString())
        : std::runtime_error(p_Texto.toStdString()), FDetalhe(p_Detalhe) {}
    const QString& Detalhe() const { return FDetalhe; }

private:
    QString FDetalhe;
};

// The password never leaves the machine unencrypted: without TLS there is no login and the
// message is not sent.
enum class TModoTls {
    Implicito, // TLS from the first byte (smtps)
    Exigido,   // STARTTLS; a server that does not offer it is refused
};

enum class TVersaoTls { Tls12 };

// How the account logs in and protects the connection, chosen by the sender's domain.
struct TSegurancaEmail {
    QString MecanismoLogin;
    TModoTls ModoTls = TModoTls::Exigido;
    TVersaoTls VersaoMinimaTls = TVersaoTls::Tls12;
};

// A small SMTP sender: one account, one message at a time. The login user name is always the
// sender address. Certificates are verified against the system's authorities, or against the
// file named by MIRAX_SMTP_CAINFO when that variable is set.
class TEnviaEmail {
public:
    TEnviaEmail();
    ~TEnviaEmail();
    TEnviaEmail(const TEnviaEmail&) = delete;
    TEnviaEmail& operator=(const TEnviaEmail&) = delete;

    // The security of the first domain of the table that occurs in the address (case ignored).
    static TSegurancaEmail SegurancaPorEmail(const QString& p_Email);

    // p_UsuarioConta and p_NomeUsuario are accepted and not used. Every account logs in with
    // LOGIN, so the authentication switch p_Aut_SSL changes nothing either.
    void DefineContaEmail(const QString& p_SMTP, const QString& p_Email,
                          const QString& p_UsuarioConta, const QString& p_Senha,
                          const QString& p_NomeUsuario, const QString& p_Porta,
                          const QString& p_Aut_SSL);
    void InicializaEmail();
    // Sends the message; false when no account is defined. Raises ErroEnviaEmail. This program
    // has no status window, so p_MostraStatus changes nothing.
    bool EnviarEmail(bool p_MostraStatus);

    const TSegurancaEmail& Seguranca() const { return FSeguranca; }

    QString EmailDestinatario() const { return FEmailDestinatario; }
    void setEmailDestinatario(const QString& p_Valor) { FEmailDestinatario = p_Valor; }
    QString NomeDestinatario() const { return FNomeDestinatario; }
    void setNomeDestinatario(const QString& p_Valor) { FNomeDestinatario = p_Valor; }
    QString EmailCopia() const { return FEmailCopia; }
    void setEmailCopia(const QString& p_Valor) { FEmailCopia = p_Valor; }
    QString EmailCopiaOculta() const { return FEmailCopiaOculta; }
    void setEmailCopiaOculta(const QString& p_Valor) { FEmailCopiaOculta = p_Valor; }
    QString Assunto() const { return FAssunto; }
    void setAssunto(const QString& p_Valor) { FAssunto = p_Valor; }
    QString Corpo() const { return FCorpo; }
    void setCorpo(const QString& p_Valor) { FCorpo = p_Valor; }
    // File paths; sending drops the entries that are empty or a single space.
    QStringList Anexos() const { return FAnexos; }
    void setAnexos(const QStringList& p_Valor) { FAnexos = p_Valor; }

private:
    // The host and port as the messages name them: "smtp.exemplo.com.br (porta 587)".
    QString Servidor() const;
    void MontaMensagem(TEnvioSmtp& p_Envio);
    void AnexaArquivos(TEnvioSmtp& p_Envio);
    void DefineConexao(TEnvioSmtp& p_Envio) const;

    CURL* FSmtp;
    QString FHost;
    int FPorta = 0;
    QString FEmailRemetente;
    QString FSenha;
    TSegurancaEmail FSeguranca;
    QString FEmailDestinatario;
    QString FNomeDestinatario;
    QString FEmailCopia;
    QString FEmailCopiaOculta;
    QString FAssunto;
    QString FCorpo;
    QStringList FAnexos;
};
