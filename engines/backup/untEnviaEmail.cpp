/*
 * Builds one e-mail as a MIME message and has libcurl deliver it over SMTP with TLS. EnviarEmail
 * wraps the curl handle that TEnviaEmail keeps between sends in a TEnvioSmtp, fills that with
 * headers, recipients, text, attachments and connection options, and only then starts the
 * transfer. TEnvioSmtp owns the lists and MIME tree curl points at, so it has to live until the
 * transfer ends. DefineContaEmail must come before a send, and the message fields stay filled
 * until InicializaEmail clears them. Invalid addresses, unreadable attachments and curl errors
 * surface as ErroEnviaEmail.
 */
#include "engines/backup/untEnviaEmail.h"

#include "base/app/untRelogio.h"
#include "base/platform/untCurl.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <curl/curl.h>
#include <new>

namespace {
struct TLinhaSeguranca {
    QLatin1StringView Texto;
    TModoTls ModoTls;
};

// The domains whose servers are known; any other gets STARTTLS too. The password goes only
// over TLS: "STARTTLS when offered" would let anyone on the way hide the offer and read it.
constexpr TLinhaSeguranca kTabelaSeguranca[] = {
    {QLatin1StringView("@gmail"), TModoTls::Implicito},
    {QLatin1StringView("@hotmail"), TModoTls::Exigido},
    {QLatin1StringView("@outlook"), TModoTls::Exigido},
    {QLatin1StringView("@quorvante"), TModoTls::Exigido},
    {QLatin1StringView("@yahoo"), TModoTls::Exigido},
    {QLatin1StringView("@r7"), TModoTls::Implicito},
    {QLatin1StringView("@bol"), TModoTls::Exigido},
};

// Every account logs in with LOGIN, user name = sender address.
constexpr QLatin1StringView kMecanismoLogin("LOGIN");
// Base64 of 42 bytes keeps an encoded word within the 75 characters mail readers accept.
constexpr qsizetype kBytesPorPalavraCodificada = 42;
constexpr long kSegundosConexao = 30;
constexpr long kSegundosSemProgresso = 60;

// The curl constant sets a minimum: TLS 1.2 or anything later is accepted.
long versaoCurl(TVersaoTls p_Versao) {
    switch (p_Versao) {
    case TVersaoTls::Tls12:
        break;
    }
    return CURL_SSLVERSION_TLSv1_2;
}

// Header values are one line: a line break in a value would start a header of its own.
QString linhaUnica(const QString& p_Texto) {
    // A whole run of breaks becomes one space, so "a\r\n\r\nb" gives "a b".
    static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
    return QString(p_Texto).replace(quebras, QStringLiteral(" "));
}

// True for empty text, so an empty subject is written as it is and not as encoded words.
bool ehAsciiImprimivel(const QString& p_Texto) {
    return std::all_of(p_Texto.begin(), p_Texto.end(), [](QChar c) {
        return c == u'\t' || (c.unicode() >= 0x20 && c.unicode() < 0x7F);
    });
}

// Cuts the Latin-1 bytes into RFC 2047 words: 42 bytes give 56 Base64 characters, plus 17 of
// framing makes 73. Latin-1 uses one byte per character, so no cut splits a letter; 100 characters
// become words of 42, 42 and 16 bytes. Mail readers drop the space between adjacent encoded words,
// which joins the text again.
QByteArray palavrasCodificadas(const QString& p_Texto) {
    const QByteArray bytes = p_Texto.toLatin1();
    QByteArrayList palavras;
    for (qsizetype i = 0; i < bytes.size(); i += kBytesPorPalavraCodificada)
        palavras << "=?ISO-8859-1?B?" + bytes.mid(i, kBytesPorPalavraCodificada).toBase64() + "?=";
    return palavras.join(' ');
}

// Line breaks go first: they are not printable ASCII and would otherwise force plain text into
// encoded words.
QByteArray textoCabecalho(const QString& p_Texto) {
    const QString linha = linhaUnica(p_Texto);
    return ehAsciiImprimivel(linha) ? linha.toLatin1() : palavrasCodificadas(linha);
}

// A display name goes out as a quoted string, so that commas or parentheses in it are not read as
// address syntax; encoded words must stay outside quotes to be decoded.
QByteArray nomeCabecalho(const QString& p_Nome) {
    const QString linha = linhaUnica(p_Nome).trimmed();
    if (!ehAsciiImprimivel(linha))
        return palavrasCodificadas(linha);
    QByteArray citado = linha.toLatin1();
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // before each quote would be doubled too.
    citado.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + citado + '"';
}

// Expects an address that already went through enderecoEnvelope, since nothing is checked here. A
// blank name leaves just the address in angle brackets.
QByteArray enderecoCabecalho(const QString& p_Nome, const QString& p_Endereco) {
    const QByteArray endereco = '<' + p_Endereco.toLatin1() + '>';
    return p_Nome.trimmed().isEmpty() ? endereco : nomeCabecalho(p_Nome) + ' ' + endereco;
}

// The address as the SMTP commands carry it: plain ASCII, nothing that could end the command
// line or the address early.
QString enderecoEnvelope(const QString& p_Endereco) {
    // Spaces around the address are forgiven; one inside it makes the address invalid.
    const QString endereco = p_Endereco.trimmed();
    const bool valido =
        !endereco.isEmpty() && std::all_of(endereco.begin(), endereco.end(), [](QChar c) {
            return c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'<' && c != u'>';
        });
    if (!valido)
        throw ErroEnviaEmail(
            QStringLiteral("Endereço de e-mail inválido: \"%1\"").arg(linhaUnica(p_Endereco)));
    return endereco;
}

// The message travels as CRLF lines.
QByteArray textoCorpo(const QString& p_Corpo) {
    QString texto = p_Corpo;
    // Every kind of break is first reduced to \n and then widened; widening directly would turn an
    // existing \r\n into \r\r\n. "a\r\nb\rc" becomes "a\r\nb\r\nc".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toLatin1();
}

// Why curl gave up, as the user reads it.
QString motivoDaFalha(CURLcode p_Resultado, const QString& p_Servidor, const QString& p_Conta) {
    switch (p_Resultado) {
    // The result of CURLUSESSL_ALL in DefineConexao when the server offers no STARTTLS.
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor SMTP %1 não oferece STARTTLS: sem conexão criptografada "
                              "a senha da conta não é enviada.")
            .arg(p_Servidor);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral(
                   "Não foi possível abrir uma conexão criptografada (TLS) com o servidor SMTP %1.")
            .arg(p_Servidor);
    // An authority file that cannot be loaded lands here as well, because without it no
    // certificate can be checked.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("O certificado do servidor SMTP %1 não foi reconhecido.")
            .arg(p_Servidor);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor SMTP %1 não foi encontrado.").arg(p_Servidor);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor SMTP %1.").arg(p_Servidor);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor SMTP %1 não respondeu a tempo.").arg(p_Servidor);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor SMTP %1 recusou o login da conta %2.")
            .arg(p_Servidor, p_Conta);
    default:
        return QStringLiteral("O servidor SMTP %1 não aceitou o e-mail.").arg(p_Servidor);
    }
}

// Masks the password as typed and as the Base64 that LOGIN sends. An empty password returns early
// because replacing an empty string would insert the mask between all characters.
QString semSegredo(QString p_Texto, const QString& p_Senha) {
    if (p_Senha.isEmpty())
        return p_Texto;
    const QString oculto = QStringLiteral("****");
    return p_Texto.replace(p_Senha, oculto)
        .replace(QString::fromLatin1(p_Senha.toUtf8().toBase64()), oculto);
}
} // namespace

// What curl points at during one send. curl is told to forget it before it is freed.
class TEnvioSmtp {
public:
    // The handle is reused, so options of an earlier send are wiped before this one sets its own.
    explicit TEnvioSmtp(CURL* p_Smtp) : FSmtp(p_Smtp) {
        Curl().easy_reset(FSmtp);
        FMime = Curl().mime_init(FSmtp);
        if (!FMime)
            throw std::bad_alloc();
    }
    // Also runs when a step of the send throws, so the handle keeps no pointer to freed memory for
    // the next message. Lists that were never filled are null, which slist_free_all accepts.
    ~TEnvioSmtp() {
        Curl().easy_reset(FSmtp);
        Curl().mime_free(FMime);
        Curl().slist_free_all(FCabecalhos);
        Curl().slist_free_all(FDestinatarios);
    }
    TEnvioSmtp(const TEnvioSmtp&) = delete;
    TEnvioSmtp& operator=(const TEnvioSmtp&) = delete;

    void adicionaCabecalho(const char* p_Nome, const QByteArray& p_Valor) {
        acrescenta(FCabecalhos, QByteArray(p_Nome) + ": " + p_Valor);
    }
    void adicionaDestinatario(const QString& p_Endereco) {
        acrescenta(FDestinatarios, '<' + p_Endereco.toLatin1() + '>');
    }
    // The charset named here has to match the Latin-1 bytes textoCorpo produces. Quoted-printable
    // keeps accented letters and long lines within what SMTP relays accept.
    void adicionaTexto(const QByteArray& p_Texto) {
        curl_mimepart* parte = Curl().mime_addpart(FMime);
        verifica(Curl().mime_data(parte, p_Texto.constData(), size_t(p_Texto.size())));
        verifica(Curl().mime_type(parte, "text/plain; charset=ISO-8859-1"));
        verifica(Curl().mime_encoder(parte, "quoted-printable"));
    }
    // curl reads the file while sending, so it must stay in place and unchanged until envia
    // returns.
    void adicionaArquivo(const QString& p_Caminho) {
        curl_mimepart* parte = Curl().mime_addpart(FMime);
        if (Curl().mime_filedata(parte, p_Caminho.toLocal8Bit().constData()) != CURLE_OK)
            throw ErroEnviaEmail(QStringLiteral("Não foi possível ler o anexo %1").arg(p_Caminho));
        verifica(Curl().mime_encoder(parte, "base64"));
    }

    // easy_setopt is variadic and converts nothing, so numbers must be passed as long (1L, not 1).
    // curl copies string options, which lets callers pass temporaries; the lists, the MIME tree
    // and the error buffer are only pointed at.
    template <typename T> void opcao(CURLoption p_Opcao, T p_Valor) {
        verifica(Curl().easy_setopt(FSmtp, p_Opcao, p_Valor));
    }
    // Hands the message and the envelope to curl; the connection options are the caller's.
    void envia(const QString& p_Servidor, const QString& p_Conta, const QString& p_Senha) {
        // curl does not fill the buffer for every error; when it stays empty, the generic text of
        // the result code is used below.
        FErro[0] = '\0';
        opcao(CURLOPT_ERRORBUFFER, FErro);
        // The lists are handed over only now because each is null until its first line is
        // appended.
        opcao(CURLOPT_HTTPHEADER, FCabecalhos);
        opcao(CURLOPT_MAIL_RCPT, FDestinatarios);
        opcao(CURLOPT_MIMEPOST, FMime);
        const CURLcode resultado = Curl().easy_perform(FSmtp);
        if (resultado != CURLE_OK) {
            const QString detalhe =
                QString::fromUtf8(FErro[0] ? FErro : Curl().easy_strerror(resultado));
            throw ErroEnviaEmail(motivoDaFalha(resultado, p_Servidor, p_Conta),
                                 semSegredo(detalhe, p_Senha));
        }
    }

private:
    // slist_append copies the line. On failure it returns null and leaves the old list intact, so
    // p_Lista changes only after the check and the destructor can still free it.
    static void acrescenta(curl_slist*& p_Lista, const QByteArray& p_Linha) {
        curl_slist* nova = Curl().slist_append(p_Lista, p_Linha.constData());
        if (!nova)
            throw std::bad_alloc();
        p_Lista = nova;
    }
    static void verifica(CURLcode p_Resultado) {
        if (p_Resultado != CURLE_OK)
            throw ErroEnviaEmail(QStringLiteral("Não foi possível preparar o e-mail."),
                                 QString::fromUtf8(Curl().easy_strerror(p_Resultado)));
    }

    // Borrowed from TEnviaEmail, which cleans it up.
    CURL* FSmtp;
    curl_mime* FMime = nullptr;
    curl_slist* FCabecalhos = nullptr;
    curl_slist* FDestinatarios = nullptr;
    char FErro[CURL_ERROR_SIZE];
};

TEnviaEmail::TEnviaEmail() : FSmtp(NovoCurl()) {
    if (!FSmtp)
        throw ErroEnviaEmail(QStringLiteral("Não foi possível iniciar o cliente SMTP."));
}

TEnviaEmail::~TEnviaEmail() {
    Curl().easy_cleanup(FSmtp);
}

TSegurancaEmail TEnviaEmail::SegurancaPorEmail(const QString& p_Email) {
    TSegurancaEmail seguranca;
    seguranca.MecanismoLogin = kMecanismoLogin;
    for (const TLinhaSeguranca& linha : kTabelaSeguranca)
        if (p_Email.contains(linha.Texto, Qt::CaseInsensitive)) {
            seguranca.ModoTls = linha.ModoTls;
            break;
        }
    return seguranca;
}

void TEnviaEmail::DefineContaEmail(const QString& p_SMTP, const QString& p_Email, const QString&,
                                   const QString& p_Senha, const QString&, const QString& p_Porta,
                                   const QString&) {
    FHost = p_SMTP;
    bool ok = false;
    FPorta = p_Porta.toInt(&ok);
    // Port 0 stands for "not given": curl then uses the default of the URL scheme, and Servidor
    // leaves the port out of messages. "587" is kept, while "abc" and "70000" become 0.
    if (!ok || FPorta < 0 || FPorta > 65535)
        FPorta = 0;
    FEmailRemetente = p_Email;
    FSenha = p_Senha;
    FSeguranca = SegurancaPorEmail(p_Email);
}

// Leaves the account alone. Without this call between messages, the copies and attachments of the
// previous one would be sent again.
void TEnviaEmail::InicializaEmail() {
    FEmailDestinatario.clear();
    FNomeDestinatario.clear();
    FEmailCopia.clear();
    FEmailCopiaOculta.clear();
    FAssunto.clear();
    FCorpo.clear();
    FAnexos.clear();
}

// False means only that the sender is empty; any failure after that is thrown, so true means curl
// reported success.
bool TEnviaEmail::EnviarEmail(bool) {
    if (FEmailRemetente.isEmpty())
        return false;
    TEnvioSmtp envio(FSmtp);
    MontaMensagem(envio);
    AnexaArquivos(envio);
    DefineConexao(envio);
    envio.envia(Servidor(), FEmailRemetente, FSenha);
    return true;
}

QString TEnviaEmail::Servidor() const {
    return FPorta ? QStringLiteral("%1 (porta %2)").arg(linhaUnica(FHost)).arg(FPorta)
                  : linhaUnica(FHost);
}

// An empty or invalid sender or recipient throws here, before anything is sent. Each recipient
// needs its own envelope entry, since the To and Cc headers do not decide delivery.
void TEnviaEmail::MontaMensagem(TEnvioSmtp& p_Envio) {
    const QString remetente = enderecoEnvelope(FEmailRemetente);
    const QString destinatario = enderecoEnvelope(FEmailDestinatario);
    p_Envio.adicionaCabecalho("Date", Relogio::agora().toString(Qt::RFC2822Date).toLatin1());
    p_Envio.adicionaCabecalho("From", enderecoCabecalho(FEmailRemetente, remetente));
    p_Envio.adicionaCabecalho("To", enderecoCabecalho(FNomeDestinatario, destinatario));
    p_Envio.adicionaDestinatario(destinatario);
    if (!FEmailCopia.isEmpty()) {
        const QString copia = enderecoEnvelope(FEmailCopia);
        p_Envio.adicionaCabecalho("Cc", enderecoCabecalho(QString(), copia));
        p_Envio.adicionaDestinatario(copia);
    }
    // A blind copy is only in the envelope.
    if (!FEmailCopiaOculta.isEmpty())
        p_Envio.adicionaDestinatario(enderecoEnvelope(FEmailCopiaOculta));
    p_Envio.adicionaCabecalho("Subject", textoCabecalho(FAssunto));
    p_Envio.adicionaCabecalho("Message-ID",
                              '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                                  remetente.section(u'@', -1).toLatin1() + '>');
    p_Envio.adicionaTexto(textoCorpo(FCorpo));
}

// From the last entry to the first; entries that name no file leave the list.
void TEnviaEmail::AnexaArquivos(TEnvioSmtp& p_Envio) {
    // Going backwards lets removeAt drop an entry without shifting those still to be visited. With
    // "a", " " and "b", the message carries b and then a, and FAnexos keeps "a" and "b".
    for (qsizetype i = FAnexos.size() - 1; i >= 0; --i) {
        if (FAnexos.at(i).isEmpty() || FAnexos.at(i) == QLatin1String(" "))
            FAnexos.removeAt(i);
        else
            p_Envio.adicionaArquivo(FAnexos.at(i));
    }
}

void TEnviaEmail::DefineConexao(TEnvioSmtp& p_Envio) const {
    QUrl url;
    url.setScheme(FSeguranca.ModoTls == TModoTls::Implicito ? QStringLiteral("smtps")
                                                            : QStringLiteral("smtp"));
    url.setHost(FHost, QUrl::StrictMode);
    // The path is the name curl greets the server with.
    url.setPath(QLatin1Char('/') + QSysInfo::machineHostName());
    // The empty host is tested separately because a URL without a host still counts as valid.
    if (FHost.isEmpty() || !url.isValid())
        throw ErroEnviaEmail(
            QStringLiteral("Servidor SMTP inválido: \"%1\"").arg(linhaUnica(FHost)));
    p_Envio.opcao(CURLOPT_URL, url.toEncoded().constData());
    p_Envio.opcao(CURLOPT_PORT, long(FPorta));
    p_Envio.opcao(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    p_Envio.opcao(CURLOPT_SSLVERSION, versaoCurl(FSeguranca.VersaoMinimaTls));
    // The first option checks the certificate chain; the second, with value 2, requires the
    // certificate to name this host.
    p_Envio.opcao(CURLOPT_SSL_VERIFYPEER, 1L);
    p_Envio.opcao(CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray autoridades = qgetenv("MIRAX_SMTP_CAINFO");
    if (!autoridades.isEmpty())
        p_Envio.opcao(CURLOPT_CAINFO, autoridades.constData());
    p_Envio.opcao(CURLOPT_USERNAME, enderecoEnvelope(FEmailRemetente).toUtf8().constData());
    p_Envio.opcao(CURLOPT_PASSWORD, FSenha.toUtf8().constData());
    // Limits curl to this mechanism instead of letting it choose among those the server offers.
    p_Envio.opcao(CURLOPT_LOGIN_OPTIONS,
                  ("AUTH=" + FSeguranca.MecanismoLogin).toLatin1().constData());
    p_Envio.opcao(CURLOPT_MAIL_FROM,
                  ('<' + enderecoEnvelope(FEmailRemetente) + '>').toLatin1().constData());
    // Closes the connection (QUIT) at the end of the send, whatever its outcome.
    p_Envio.opcao(CURLOPT_FORBID_REUSE, 1L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    p_Envio.opcao(CURLOPT_NOSIGNAL, 1L);
    p_Envio.opcao(CURLOPT_CONNECTTIMEOUT, kSegundosConexao);
    // Gives up after 60 seconds below one byte per second. There is no limit on the total time, so
    // a large attachment may take as long as it needs while data keeps moving.
    p_Envio.opcao(CURLOPT_LOW_SPEED_LIMIT, 1L);
    p_Envio.opcao(CURLOPT_LOW_SPEED_TIME, kSegundosSemProgresso);
}
