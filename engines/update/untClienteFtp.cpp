#include "engines/update/untClienteFtp.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untTarefa.h"
#include "base/platform/untCurl.h"
#include "base/platform/untDescritor.h"
#include "engines/update/untResumoSha256.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr long kSegundosConexao = 30;
constexpr long kSegundosResposta = 60;
// Bytes a second below which a data connection counts as stalled.
constexpr long kVelocidadeMinima = 1024;
constexpr long kMsAceiteAtivo = 30000;
// How often at most a transfer's bytes so far are told.
constexpr auto kIntervaloRelato = std::chrono::milliseconds(10);

// Before 8.9.0 libcurl closes an upload's data connection without reading what the server sent
// after a TLS 1.3 handshake (its session tickets, late when the server is busy): the close then
// resets the connection, the server loses what it had not read yet and answers 426. There the
// sessions stop at TLS 1.2, whose handshake leaves nothing unread.
long versoesTls() {
    return Curl().version_info(CURLVERSION_NOW)->version_num < 0x080900
               ? long(CURL_SSLVERSION_DEFAULT) | long(CURL_SSLVERSION_MAX_TLSv1_2)
               : long(CURL_SSLVERSION_DEFAULT);
}

// A name the server's folder holds, never a path nor anything that ends an FTP command.
bool ehNomeSimples(const QString& p_Nome) {
    if (p_Nome.isEmpty() || p_Nome == QLatin1String(".") || p_Nome == QLatin1String(".."))
        return false;
    for (const QChar c : p_Nome)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString textoErro(CURLcode p_Codigo) {
    switch (p_Codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Servidor FTP não encontrado");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor FTP");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor FTP recusou o usuário ou a senha");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Pasta inacessível no servidor FTP");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("Arquivo não encontrado no servidor FTP");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("A transferência foi interrompida antes do fim");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor FTP não respondeu a tempo ou transferiu devagar demais");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor FTP recusou a conexão segura (TLS)");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Falha na conexão segura (TLS) com o servidor FTP");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Não foi possível gravar o arquivo recebido");
    case CURLE_READ_ERROR:
        return QStringLiteral("Não foi possível ler o arquivo a enviar");
    default:
        return QStringLiteral("Falha na comunicação com o servidor FTP");
    }
}

} // namespace

// The libcurl handle of one session: its cached connection is the session's control channel.
class TClienteFtp::TSessao {
public:
    explicit TSessao(long p_NivelTls) : NivelTls(p_NivelTls), FCurl(NovoCurl()) {
        if (!FCurl)
            throw ErroFtp("Não foi possível iniciar o cliente FTP.");
    }
    // QUIT, and the connection closes: briefly, and with no callback of a request gone.
    ~TSessao() {
        Curl().easy_reset(FCurl);
        Curl().easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(FCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 5L);
        Curl().easy_cleanup(FCurl);
    }
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;

    CURL* curl() const { return FCurl; }
    char* erro() { return FErro; }
    // The TLS level the session logged in with; its requests keep it, so they reuse the login.
    const long NivelTls;

private:
    CURL* FCurl;
    char FErro[CURL_ERROR_SIZE] = {};
};

namespace {
// How a transfer goes, written where libcurl runs. AoAndar is told after each change there; an
// error it raises cancels the transfer and is kept for the caller.
struct TAndamento {
    std::atomic<qint64> Total{0};
    std::atomic<qint64> Feitos{0};
    std::atomic<bool> Cancela{false};
    std::function<void()> AoAndar;
    std::exception_ptr Erro;
};

// A download's total is the size it must have, set by the download itself: libcurl knows none.
int progresso(void* p_Andamento, curl_off_t p_TotalBaixar, curl_off_t p_Baixados,
              curl_off_t p_TotalEnviar, curl_off_t p_Enviados) {
    auto* andamento = static_cast<TAndamento*>(p_Andamento);
    const bool envio = p_TotalEnviar > 0 || p_Enviados > 0;
    const qint64 total = envio ? p_TotalEnviar : p_TotalBaixar;
    if (total > 0)
        andamento->Total = total;
    andamento->Feitos = envio ? p_Enviados : p_Baixados;
    if (andamento->AoAndar && !andamento->Cancela)
        try {
            andamento->AoAndar();
        } catch (...) {
            andamento->Erro = std::current_exception();
            andamento->Cancela = true;
        }
    return andamento->Cancela ? 1 : 0;
}

template <typename T> void opcao(CURL* p_Curl, CURLoption p_Opcao, T p_Valor) {
    if (Curl().easy_setopt(p_Curl, p_Opcao, p_Valor) != CURLE_OK)
        throw ErroFtp("O cliente FTP não aceitou uma de suas opções.");
}

// FTP commands for a list option of libcurl, freed however the request ends.
class TListaComandos {
public:
    explicit TListaComandos(const std::vector<QByteArray>& p_Comandos) {
        for (const QByteArray& c : p_Comandos)
            FLista = Curl().slist_append(FLista, c.constData());
    }
    ~TListaComandos() { Curl().slist_free_all(FLista); }
    TListaComandos(const TListaComandos&) = delete;
    TListaComandos& operator=(const TListaComandos&) = delete;

    curl_slist* lista() const { return FLista; }

private:
    curl_slist* FLista = nullptr;
};

// A download arrives under a temporary name beside its target and takes the target's name
// only once complete; destroyed before, it leaves nothing behind. It is not flushed to disk
// first: a download is fetched again, never recovered, and the flush would double its time.
class TArquivoRecebido {
public:
    explicit TArquivoRecebido(const QString& p_Destino)
        : FDestino(QFile::encodeName(p_Destino)),
          FTemporario(QFile::encodeName(QFileInfo(p_Destino).path()) + "/.mirax-XXXXXX") {
        FDescritor = ::mkostemp(FTemporario.data(), O_CLOEXEC);
        if (FDescritor < 0)
            FTemporario.clear();
    }
    ~TArquivoRecebido() {
        if (FDescritor >= 0)
            ::close(FDescritor);
        if (!FTemporario.isEmpty())
            ::unlink(FTemporario.constData());
    }
    TArquivoRecebido(const TArquivoRecebido&) = delete;
    TArquivoRecebido& operator=(const TArquivoRecebido&) = delete;

    bool Aberto() const { return FDescritor >= 0; }
    qint64 Recebidos() const { return FRecebidos; }

    bool Escreve(const char* p_Dados, size_t p_Tamanho) {
        while (p_Tamanho > 0) {
            const ssize_t escrito = ::write(FDescritor, p_Dados, p_Tamanho);
            if (escrito < 0 && errno == EINTR)
                continue;
            if (escrito < 0)
                return false;
            p_Dados += escrito;
            p_Tamanho -= static_cast<size_t>(escrito);
            FRecebidos += escrito;
        }
        return true;
    }

    bool Conclui() {
        const bool fechado = ::fchmod(FDescritor, 0644) == 0 && ::close(FDescritor) == 0;
        FDescritor = -1;
        if (!fechado || ::rename(FTemporario.constData(), FDestino.constData()) != 0)
            return false;
        FTemporario.clear();
        return true;
    }

private:
    QByteArray FDestino;
    QByteArray FTemporario;
    int FDescritor = -1;
    qint64 FRecebidos = 0;
};

// The sizes a server announces for a download on its control channel: its answer to SIZE
// ("213 n") and the "(n bytes)" of its answer to RETR. libcurl would cut the download at the
// first one and take a close of the data connection as the end, so the download reads to the
// end and the announcements are checked against what came.
class TAnuncioTamanho {
public:
    void Le(const QByteArray& p_Linha) {
        static const QRegularExpression abertura(QStringLiteral("\\((\\d+) bytes?\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (p_Linha.startsWith("213 ")) {
            anota(FSize, p_Linha.mid(4).trimmed());
        } else if (p_Linha.startsWith("150") || p_Linha.startsWith("125")) {
            const QRegularExpressionMatch m = abertura.match(QString::fromLatin1(p_Linha));
            if (m.hasMatch())
                anota(FAbertura, m.captured(1).toLatin1());
        }
    }
    void DefineSize(qint64 p_Tamanho) { FSize = p_Tamanho; }
    // What the server announced: -1 none.
    qint64 Tamanho() const { return qMax(FSize, FAbertura); }
    bool Divergente() const { return FSize >= 0 && FAbertura >= 0 && FSize != FAbertura; }
    qint64 Size() const { return FSize; }
    qint64 Abertura() const { return FAbertura; }

private:
    static void anota(qint64& p_Campo, const QByteArray& p_Texto) {
        bool ok = false;
        const qint64 valor = p_Texto.toLongLong(&ok);
        if (ok && valor >= 0)
            p_Campo = valor;
    }

    qint64 FSize = -1;
    qint64 FAbertura = -1;
};

// One download on libcurl's thread: the bytes into the file, their hash as they come when one
// is expected, the server's announcements, and the transfer stopped as soon as it passes the
// size it must have.
class TRecepcao {
public:
    TRecepcao(const QString& p_Destino, const TArquivoEsperado& p_Esperado, TAndamento& p_Andamento)
        : Arquivo(p_Destino), FEsperado(p_Esperado), FAndamento(p_Andamento) {
        FAndamento.Total = qMax<qint64>(FEsperado.Tamanho, 0);
    }

    TArquivoRecebido Arquivo;

    bool Recebe(const char* p_Dados, size_t p_Tamanho) {
        if (!Arquivo.Escreve(p_Dados, p_Tamanho))
            return false;
        if (!FEsperado.Sha256.isEmpty() && !FResumo.Adiciona(p_Dados, p_Tamanho))
            return false;
        const qint64 limite = tamanhoDevido();
        FExcedeu = limite >= 0 && Arquivo.Recebidos() > limite;
        return !FExcedeu;
    }

    void Resposta(const QByteArray& p_Linha) {
        FAnuncio.Le(p_Linha);
        if (!temEsperado())
            FAndamento.Total = qMax<qint64>(FAnuncio.Tamanho(), 0);
    }

    // The server's answer to SIZE, asked for before the transfer (-1: none).
    void DefineSize(qint64 p_Tamanho) {
        FAnuncio.DefineSize(p_Tamanho);
        FAndamento.Total = qMax<qint64>(p_Tamanho, 0);
    }

    // More came than the file may have: the transfer was stopped there.
    bool Excedeu() const { return FExcedeu; }

    // Why the file received is not the file expected; empty when it is.
    QString Recusa(const QString& p_Arquivo) {
        const qint64 recebidos = Arquivo.Recebidos();
        if (temEsperado()) {
            if (FEsperado.Tamanho >= 0 && recebidos != FEsperado.Tamanho)
                return FExcedeu ? QStringLiteral("O arquivo %1 recebido do servidor de "
                                                 "atualizações passa do tamanho esperado, %2 "
                                                 "bytes.")
                                      .arg(p_Arquivo)
                                      .arg(FEsperado.Tamanho)
                                : QStringLiteral("O arquivo %1 recebido do servidor de "
                                                 "atualizações não tem o tamanho esperado: %2 "
                                                 "bytes em vez de %3.")
                                      .arg(p_Arquivo)
                                      .arg(recebidos)
                                      .arg(FEsperado.Tamanho);
            if (!FEsperado.Sha256.isEmpty() && FResumo.Valor() != FEsperado.Sha256)
                return QStringLiteral("O arquivo %1 recebido do servidor de atualizações não "
                                      "confere com o esperado (SHA-256 diferente).")
                    .arg(p_Arquivo);
            return QString();
        }
        if (FAnuncio.Divergente())
            return QStringLiteral("O servidor de atualizações anunciou dois tamanhos para %1: "
                                  "%2 e %3 bytes.")
                .arg(p_Arquivo)
                .arg(FAnuncio.Size())
                .arg(FAnuncio.Abertura());
        const qint64 anunciado = FAnuncio.Tamanho();
        if (anunciado < 0)
            return QStringLiteral("O servidor de atualizações não informou o tamanho de %1: "
                                  "sem ele não há como saber se o arquivo chegou inteiro.")
                .arg(p_Arquivo);
        if (FExcedeu)
            return QStringLiteral("O arquivo %1 recebido do servidor de atualizações passa do "
                                  "tamanho que ele anunciou, %2 bytes.")
                .arg(p_Arquivo)
                .arg(anunciado);
        if (recebidos != anunciado)
            return QStringLiteral("Transferência incompleta de %1: recebidos %2 de %3 bytes.")
                .arg(p_Arquivo)
                .arg(recebidos)
                .arg(anunciado);
        return QString();
    }

private:
    // The caller knows what the file must be: the server's announcements do not count.
    bool temEsperado() const { return FEsperado.Tamanho >= 0 || !FEsperado.Sha256.isEmpty(); }
    qint64 tamanhoDevido() const { return temEsperado() ? FEsperado.Tamanho : FAnuncio.Tamanho(); }

    const TArquivoEsperado& FEsperado;
    TAndamento& FAndamento;
    TResumoSha256 FResumo;
    TAnuncioTamanho FAnuncio;
    bool FExcedeu = false;
};

size_t recebe(char* p_Dados, size_t, size_t p_Tamanho, void* p_Recepcao) {
    return static_cast<TRecepcao*>(p_Recepcao)->Recebe(p_Dados, p_Tamanho) ? p_Tamanho : 0;
}

// The server's replies on the control channel during one request.
struct TRespostasServidor {
    // A login happened (230): the request opened a new control connection.
    bool Entrou = false;
    // Who else reads the replies.
    std::function<void(const QByteArray&)> Encaminha;
};

size_t resposta(char* p_Dados, size_t, size_t p_Tamanho, void* p_Respostas) {
    auto* respostas = static_cast<TRespostasServidor*>(p_Respostas);
    const QByteArray linha(p_Dados, qsizetype(p_Tamanho));
    if (linha.startsWith("230"))
        respostas->Entrou = true;
    if (respostas->Encaminha)
        respostas->Encaminha(linha);
    return p_Tamanho;
}

size_t envia(char* p_Dados, size_t p_Tamanho, size_t p_Itens, void* p_Descritor) {
    const int fd = *static_cast<int*>(p_Descritor);
    for (;;) {
        const ssize_t lido = ::read(fd, p_Dados, p_Tamanho * p_Itens);
        if (lido >= 0)
            return static_cast<size_t>(lido);
        if (errno != EINTR)
            return CURL_READFUNC_ABORT;
    }
}

// What a request without a body would print: the sizes libcurl reports as headers.
size_t descarta(char*, size_t, size_t p_Tamanho, void*) {
    return p_Tamanho;
}

CURLcode semCorpo(CURL* p_Curl) {
    opcao(p_Curl, CURLOPT_NOBODY, 1L);
    return Curl().easy_perform(p_Curl);
}
} // namespace

// One request: what libcurl does on the worker thread, and what came of it.
struct TClienteFtp::TPedido {
    TPedido(QString p_Url, QString p_Descricao)
        : Url(std::move(p_Url)), Descricao(std::move(p_Descricao)) {}

    QString Url;
    QString Descricao; // what the request is about, for its error text
    std::function<CURLcode(CURL*)> Trabalho = semCorpo;
    bool Transferencia = false;
    TModoTransferencia Modo = TModoTransferencia::Leitura;
    TRespostasServidor Respostas;
    CURLcode Codigo = CURLE_OK;
    TAndamento Andamento;
};

TClienteFtp::TClienteFtp() = default;

TClienteFtp::~TClienteFtp() = default;

void TClienteFtp::status(const QString& p_Texto) const {
    if (OnStatus)
        OnStatus(p_Texto);
}

void TClienteFtp::recusaSeOcupado() const {
    if (FOcupado)
        throw ErroFtp("Já existe uma transferência em andamento com o servidor de atualizações.");
}

void TClienteFtp::exigeConexao() const {
    recusaSeOcupado();
    if (!FConectado)
        throw ErroFtp("Não há conexão com o servidor de atualizações.");
}

QString TClienteFtp::caminho(const QString& p_Pasta) const {
    QString pasta = p_Pasta;
    if (!pasta.startsWith(u'/') && !FPasta.isEmpty())
        pasta = FPasta + u'/' + pasta;
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta;
}

// ftp://host:port/ and the path, each name percent-encoded; a leading "%2F" makes the path
// absolute, so the session changes into its folder with one CWD, as given.
QString TClienteFtp::url(const QString& p_Arquivo, bool p_Pasta) const {
    QUrl servidor;
    servidor.setHost(Host.trimmed(), QUrl::StrictMode);
    if (Host.trimmed().isEmpty() || !servidor.isValid())
        throw ErroFtp(
            QStringLiteral("Servidor de atualizações inválido: \"%1\".").arg(Host).toStdString());
    if (!p_Pasta && !ehNomeSimples(p_Arquivo))
        throw ErroFtp(QStringLiteral("Nome de arquivo inválido para o servidor de atualizações: "
                                     "\"%1\".")
                          .arg(p_Arquivo)
                          .toStdString());
    QString texto = QStringLiteral("ftp://") + servidor.host(QUrl::FullyEncoded) + u':' +
                    QString::number(Port) + u'/';
    const QString pasta = caminho(p_Pasta ? p_Arquivo : QString());
    if (pasta.startsWith(u'/'))
        texto += QStringLiteral("%2F");
    for (const QString& parte : pasta.split(u'/', Qt::SkipEmptyParts))
        texto += QString::fromLatin1(QUrl::toPercentEncoding(parte)) + u'/';
    if (!p_Pasta)
        texto += QString::fromLatin1(QUrl::toPercentEncoding(p_Arquivo));
    return texto;
}

ErroFtp TClienteFtp::erro(const TPedido& p_Pedido) const {
    const QString detalhe = FSessao ? QString::fromUtf8(FSessao->erro()).trimmed() : QString();
    return ErroFtp((textoErro(p_Pedido.Codigo) + QStringLiteral(": ") + p_Pedido.Descricao +
                    (detalhe.isEmpty() ? QString() : QStringLiteral(" (") + detalhe + u')'))
                       .toStdString());
}

// Sets the session's options and runs the request; libcurl's outcome stays in the request.
void TClienteFtp::executa(TPedido& p_Pedido) {
    recusaSeOcupado();
    CURL* curl = FSessao->curl();
    // The session's connection survives the reset; only the options start over.
    Curl().easy_reset(curl);
    const QByteArray url = p_Pedido.Url.toUtf8();
    const QByteArray usuario = Username.toUtf8();
    const QByteArray senha = Password.toUtf8();
    const QByteArray autoridades = QFile::encodeName(ArquivoAutoridades);
    // Its trace would carry the login: it stays off.
    opcao(curl, CURLOPT_VERBOSE, 0L);
    opcao(curl, CURLOPT_URL, url.constData());
    opcao(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    opcao(curl, CURLOPT_USERNAME, usuario.constData());
    opcao(curl, CURLOPT_PASSWORD, senha.constData());
    opcao(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    opcao(curl, CURLOPT_USE_SSL, FSessao->NivelTls);
    opcao(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    opcao(curl, CURLOPT_SSLVERSION, versoesTls());
    opcao(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    opcao(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!autoridades.isEmpty())
        opcao(curl, CURLOPT_CAINFO, autoridades.constData());
    opcao(curl, CURLOPT_FTPPORT, Passive ? static_cast<const char*>(nullptr) : "-");
    opcao(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    opcao(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    opcao(curl, CURLOPT_TRANSFERTEXT, 0L);
    opcao(curl, CURLOPT_MAXCONNECTS, 1L);
    opcao(curl, CURLOPT_NOSIGNAL, 1L);
    opcao(curl, CURLOPT_CONNECTTIMEOUT, kSegundosConexao);
    opcao(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kSegundosResposta);
    opcao(curl, CURLOPT_ACCEPTTIMEOUT_MS, kMsAceiteAtivo);
    opcao(curl, CURLOPT_LOW_SPEED_LIMIT, kVelocidadeMinima);
    opcao(curl, CURLOPT_LOW_SPEED_TIME, SegundosLento);
    opcao(curl, CURLOPT_ERRORBUFFER, FSessao->erro());
    opcao(curl, CURLOPT_NOPROGRESS, 0L);
    opcao(curl, CURLOPT_XFERINFOFUNCTION, &progresso);
    opcao(curl, CURLOPT_XFERINFODATA, static_cast<void*>(&p_Pedido.Andamento));
    opcao(curl, CURLOPT_WRITEFUNCTION, &descarta);
    opcao(curl, CURLOPT_HEADERFUNCTION, &resposta);
    opcao(curl, CURLOPT_HEADERDATA, static_cast<void*>(&p_Pedido.Respostas));
    FSessao->erro()[0] = '\0';
    aguarda(p_Pedido, [&p_Pedido, curl] { p_Pedido.Codigo = p_Pedido.Trabalho(curl); });
    // Each login in plain FTP (a reconnection of libcurl's included) leaves its line.
    if (p_Pedido.Respostas.Entrou && FSessao->NivelTls == CURLUSESSL_NONE)
        GravaLog(QStringLiteral("Conexão sem TLS com o servidor de atualizações %1:%2 "
                                "(ServidorAtualizacaoSemTls=S): o usuário, a senha e os arquivos "
                                "trafegaram sem criptografia.")
                     .arg(Host)
                     .arg(Port));
}

// The caller's side of a transfer: its start once anything is known of it, the bytes so far
// (at most every 10 ms, and at the end) and its end, each told on the caller's thread.
class TClienteFtp::TRelato {
public:
    TRelato(const TClienteFtp& p_Cliente, const TPedido& p_Pedido, bool p_NaJanela)
        : FCliente(p_Cliente), FPedido(p_Pedido), FNaJanela(p_NaJanela) {}

    // Where libcurl runs.
    void Anda() {
        const auto agora = std::chrono::steady_clock::now();
        if (FIniciou && agora - FUltimo < kIntervaloRelato)
            return;
        FUltimo = agora;
        entrega([this] { informa(false); });
    }
    // On the caller's thread, once the request is over.
    void Termina() {
        informa(true);
        if (FIniciou && FCliente.OnWorkEnd)
            FCliente.OnWorkEnd(FPedido.Modo);
    }

private:
    void entrega(const std::function<void()>& p_Aviso) const {
        if (FNaJanela)
            Tarefa::NaJanela(p_Aviso);
        else
            p_Aviso();
    }
    void informa(bool p_Fim) {
        // The total is set before the first byte comes: read after the bytes, it holds.
        const qint64 feitos = FPedido.Andamento.Feitos;
        const qint64 total = FPedido.Andamento.Total;
        if (!FIniciou && (total > 0 || feitos > 0 || p_Fim)) {
            FIniciou = true;
            if (FCliente.OnWorkBegin)
                FCliente.OnWorkBegin(FPedido.Modo, qMax<qint64>(total, 0));
        }
        if (FIniciou && feitos != FInformados && FCliente.OnWork)
            FCliente.OnWork(FPedido.Modo, feitos);
        FInformados = feitos;
    }

    const TClienteFtp& FCliente;
    const TPedido& FPedido;
    const bool FNaJanela;
    bool FIniciou = false;
    qint64 FInformados = -1;
    std::chrono::steady_clock::time_point FUltimo;
};

// libcurl works where the request was made, except on the thread of the windows: there it works
// on a worker while the windows go on, and the transfer is told back there.
void TClienteFtp::aguarda(TPedido& p_Pedido, const std::function<void()>& p_Trabalho) {
    struct TOcupacao {
        std::atomic<bool>& Ocupado;
        explicit TOcupacao(std::atomic<bool>& p_Ocupado) : Ocupado(p_Ocupado) { Ocupado = true; }
        ~TOcupacao() { Ocupado = false; }
    } ocupacao(FOcupado);
    const bool naJanela = Tarefa::NaThreadPrincipal();
    TRelato relato(*this, p_Pedido, naJanela);
    if (p_Pedido.Transferencia)
        p_Pedido.Andamento.AoAndar = [&relato] { relato.Anda(); };
    if (naJanela)
        Tarefa::Aguarda(p_Trabalho);
    else
        p_Trabalho();
    // A handler of the caller failed: the transfer was stopped, and its error is the request's.
    if (p_Pedido.Andamento.Erro)
        std::rethrow_exception(p_Pedido.Andamento.Erro);
    if (p_Pedido.Transferencia)
        relato.Termina();
}

bool TClienteFtp::CifraDadosAtivos() {
    // libcurl 7.87.0 up to 8.0.0 leave TLS off an active data connection it was asked to
    // encrypt, and the transfer hangs.
    const unsigned versao = Curl().version_info(CURLVERSION_NOW)->version_num;
    return versao < 0x075700 || versao >= 0x080000;
}

void TClienteFtp::Connect() {
    if (FConectado)
        return;
    recusaSeOcupado();
    if (!SemTls && !Passive && !CifraDadosAtivos())
        throw ErroFtp(QStringLiteral("O modo ativo do FTP não pode ser usado com esta versão da "
                                     "biblioteca libcurl (%1), que não cifra as conexões de "
                                     "dados do modo ativo: use o modo passivo.")
                          .arg(QString::fromLatin1(Curl().version_info(CURLVERSION_NOW)->version))
                          .toStdString());
    status(QStringLiteral("Conectando a %1...").arg(Host));
    FPasta.clear();
    TPedido pedido(url(QString(), true), Host + u':' + QString::number(Port));
    FSessao = std::make_unique<TSessao>(SemTls ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    executa(pedido);
    if (pedido.Codigo != CURLE_OK) {
        const ErroFtp falha = erro(pedido);
        FSessao.reset();
        throw falha;
    }
    FConectado = true;
    status(QStringLiteral("Conectado."));
}

void TClienteFtp::Disconnect() {
    if (FOcupado)
        return;
    FConectado = false;
    FPasta.clear();
    if (!FSessao)
        return;
    // QUIT waits for the server's answer: off this thread, like any other request, and briefly.
    std::unique_ptr<TSessao> sessao = std::move(FSessao);
    TPedido pedido{QString(), QString()};
    aguarda(pedido, [&sessao] { sessao.reset(); });
    status(QStringLiteral("Desconectado."));
}

void TClienteFtp::ChangeDir(const QString& p_Pasta) {
    exigeConexao();
    const QString pasta = caminho(p_Pasta);
    TPedido pedido(url(p_Pasta, true), pasta);
    executa(pedido);
    if (pedido.Codigo != CURLE_OK)
        throw erro(pedido);
    FPasta = pasta;
}

// SIZE sent as a command of the folder, its answer read here: libcurl's own reading of it runs
// strtol past the end of its buffer.
qint64 TClienteFtp::Size(const QString& p_Arquivo) {
    exigeConexao();
    url(p_Arquivo, false);
    TPedido pedido(url(QString(), true), p_Arquivo);
    TAnuncioTamanho anuncio;
    pedido.Respostas.Encaminha = [&anuncio](const QByteArray& l) { anuncio.Le(l); };
    const TListaComandos tamanho({"TYPE I", (QStringLiteral("*SIZE ") + p_Arquivo).toUtf8()});
    pedido.Trabalho = [&tamanho](CURL* c) {
        opcao(c, CURLOPT_QUOTE, tamanho.lista());
        return semCorpo(c);
    };
    executa(pedido);
    if (pedido.Codigo != CURLE_OK)
        throw erro(pedido);
    return anuncio.Size();
}

void TClienteFtp::Get(const QString& p_Arquivo, const QString& p_Destino, bool p_Sobrescreve,
                      const TArquivoEsperado& p_Esperado) {
    exigeConexao();
    if (!p_Sobrescreve && QFileInfo::exists(p_Destino))
        throw ErroFtp(QStringLiteral("O arquivo %1 já existe.").arg(p_Destino).toStdString());
    TPedido pedido(url(p_Arquivo, false), p_Arquivo);
    TRecepcao recepcao(p_Destino, p_Esperado, pedido.Andamento);
    if (!recepcao.Arquivo.Aberto())
        throw ErroFtp(QStringLiteral("Não foi possível criar o arquivo %1: %2.")
                          .arg(p_Destino, QString::fromLocal8Bit(std::strerror(errno)))
                          .toStdString());
    // What the caller expects decides; otherwise the size the server gives, asked for in a
    // request of its own: sent before RETR in the same one, libcurl stalls a second or two.
    if (p_Esperado.Tamanho < 0 && p_Esperado.Sha256.isEmpty())
        recepcao.DefineSize(Size(p_Arquivo));
    pedido.Transferencia = true;
    pedido.Modo = TModoTransferencia::Leitura;
    pedido.Respostas.Encaminha = [&recepcao](const QByteArray& l) { recepcao.Resposta(l); };
    pedido.Trabalho = [&recepcao](CURL* c) {
        opcao(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        opcao(c, CURLOPT_WRITEFUNCTION, &recebe);
        opcao(c, CURLOPT_WRITEDATA, static_cast<void*>(&recepcao));
        return Curl().easy_perform(c);
    };
    status(QStringLiteral("Baixando %1...").arg(p_Arquivo));
    executa(pedido);
    // A connection lost once bytes came cut the file short, whichever channel libcurl read.
    if (pedido.Codigo == CURLE_RECV_ERROR && recepcao.Arquivo.Recebidos() > 0)
        pedido.Codigo = CURLE_PARTIAL_FILE;
    if (pedido.Codigo != CURLE_OK && !recepcao.Excedeu())
        throw erro(pedido);
    const QString recusa = recepcao.Recusa(p_Arquivo);
    if (!recusa.isEmpty())
        throw ErroArquivoDiferente(recusa, recepcao.Arquivo.Recebidos() != p_Esperado.Tamanho);
    if (!recepcao.Arquivo.Conclui())
        throw ErroFtp(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                          .arg(p_Destino, QString::fromLocal8Bit(std::strerror(errno)))
                          .toStdString());
    status(QStringLiteral("Transferência concluída"));
}

void TClienteFtp::Put(const QString& p_Origem, const QString& p_Arquivo) {
    exigeConexao();
    const TDescritor origem(::open(QFile::encodeName(p_Origem).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (origem.fd() < 0 || ::fstat(origem.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        throw ErroFtp(
            QStringLiteral("Não foi possível ler o arquivo %1.").arg(p_Origem).toStdString());
    TPedido pedido(url(p_Arquivo, false), p_Arquivo);
    pedido.Transferencia = true;
    pedido.Modo = TModoTransferencia::Escrita;
    int fd = origem.fd();
    const curl_off_t tamanho = info.st_size;
    pedido.Trabalho = [&fd, tamanho](CURL* c) {
        opcao(c, CURLOPT_UPLOAD, 1L);
        opcao(c, CURLOPT_READFUNCTION, &envia);
        opcao(c, CURLOPT_READDATA, static_cast<void*>(&fd));
        opcao(c, CURLOPT_INFILESIZE_LARGE, tamanho);
        return Curl().easy_perform(c);
    };
    status(QStringLiteral("Enviando %1...").arg(p_Arquivo));
    executa(pedido);
    if (pedido.Codigo != CURLE_OK)
        throw erro(pedido);
    status(QStringLiteral("Transferência concluída"));
}

// Commands on files of the current folder, sent after the CWD into it: the names are checked
// first, so nothing in them can end the command and start another.
void TClienteFtp::comandos(const QStringList& p_Comandos, const QString& p_Descricao) {
    exigeConexao();
    TPedido pedido(url(QString(), true), p_Descricao);
    std::vector<QByteArray> textos;
    for (const QString& c : p_Comandos)
        textos.push_back(c.toUtf8());
    const TListaComandos lista(textos);
    pedido.Trabalho = [&lista](CURL* c) {
        opcao(c, CURLOPT_QUOTE, lista.lista());
        return semCorpo(c);
    };
    executa(pedido);
    if (pedido.Codigo != CURLE_OK)
        throw erro(pedido);
}

void TClienteFtp::Rename(const QString& p_De, const QString& p_Para) {
    for (const QString& nome : {p_De, p_Para})
        url(nome, false);
    comandos({QStringLiteral("RNFR ") + p_De, QStringLiteral("RNTO ") + p_Para}, p_De);
}

void TClienteFtp::Delete(const QString& p_Arquivo) {
    url(p_Arquivo, false);
    comandos({QStringLiteral("DELE ") + p_Arquivo}, p_Arquivo);
}
