/*
 * Signs the manifest, proves its signature through OpenSSL's EVP calls, and turns its text into
 * entries and back. On the reading side Confere drives everything: leAssinatura splits the
 * signature file, the key id found there selects one of the caller's keys, confereAssinatura
 * checks the raw bytes, and TManifesto::Le parses them. On the writing side Texto gives the bytes
 * to publish, and Assina signs exactly the bytes it is handed. Refusals leave through recusa as
 * ErroManifesto, whereas DiferencaDoManifesto, which holds a local file against one entry, returns
 * its reason as text.
 */
#include "engines/update/untManifesto.h"

#include "engines/backup/untConferenciaCopia.h"
#include "engines/update/untLibCrypto.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <memory>

namespace {
// Texto and Assina write these two literals, and Le and leAssinatura compare them whole, so
// changing either one makes files already published unreadable.
const QByteArray kCabecalho = QByteArrayLiteral("MIRAX-MANIFESTO 1");
const QByteArray kAlgoritmo = QByteArrayLiteral("ed25519");
constexpr int kTamanhoChave = 32;
constexpr int kTamanhoAssinatura = 64;
constexpr int kTamanhoId = 8;

using TChaveEvp = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TContextoEvp = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Being noreturn, it lets the code after a check rely on that check, and lets Confere end on a
// refusal without returning a value.
[[noreturn]] void recusa(const QString& p_Motivo) {
    throw ErroManifesto(p_Motivo.toStdString());
}

TChaveEvp chavePrivada(const QByteArray& p_Privada) {
    // The length comes first because the call below is told to read 32 bytes whatever the array
    // holds.
    if (p_Privada.size() != kTamanhoChave)
        recusa(QStringLiteral("a chave privada não tem 32 bytes"));
    TChaveEvp chave(Crypto().PKEY_new_raw_private_key(
                        EVP_PKEY_ED25519, nullptr,
                        reinterpret_cast<const unsigned char*>(p_Privada.constData()),
                        kTamanhoChave),
                    Crypto().PKEY_free);
    if (!chave)
        recusa(QStringLiteral("a chave privada não pôde ser carregada"));
    return chave;
}

QByteArray publicaDe(EVP_PKEY* p_Chave) {
    QByteArray publica(kTamanhoChave, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written, which is why the
    // length is tested besides the result.
    size_t tamanho = kTamanhoChave;
    if (Crypto().PKEY_get_raw_public_key(p_Chave, reinterpret_cast<unsigned char*>(publica.data()),
                                         &tamanho) != 1 ||
        tamanho != kTamanhoChave)
        recusa(QStringLiteral("a chave pública não pôde ser obtida"));
    return publica;
}

// Answers false for a key that cannot be loaded or a failed allocation as well as for a wrong
// signature; the caller reports them all as a signature that does not match.
bool confereAssinatura(const QByteArray& p_Publica, const QByteArray& p_Mensagem,
                       const QByteArray& p_Assinatura) {
    const TChaveEvp chave(Crypto().PKEY_new_raw_public_key(
                              EVP_PKEY_ED25519, nullptr,
                              reinterpret_cast<const unsigned char*>(p_Publica.constData()),
                              static_cast<size_t>(p_Publica.size())),
                          Crypto().PKEY_free);
    const TContextoEvp contexto(Crypto().MD_CTX_new(), Crypto().MD_CTX_free);
    // Each result is compared with 1 because EVP may answer a negative number on error, which a
    // plain truth test would take for success. The digest argument stays null: Ed25519 does its
    // own hashing and takes the whole message in one call.
    return chave && contexto &&
           Crypto().DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) == 1 &&
           Crypto().DigestVerify(contexto.get(),
                                 reinterpret_cast<const unsigned char*>(p_Assinatura.constData()),
                                 static_cast<size_t>(p_Assinatura.size()),
                                 reinterpret_cast<const unsigned char*>(p_Mensagem.constData()),
                                 static_cast<size_t>(p_Mensagem.size())) == 1;
}

// Invalid base64 gives an empty array instead of an exception, so callers must check the decoded
// length, as leAssinatura and DeTexto do.
QByteArray base64Estrito(const QByteArray& p_Texto) {
    const auto lido =
        QByteArray::fromBase64Encoding(p_Texto, QByteArray::AbortOnBase64DecodingErrors);
    return lido ? *lido : QByteArray();
}

struct TAssinaturaLida {
    QByteArray Id;
    QByteArray Valor;
};

TAssinaturaLida leAssinatura(const QByteArray& p_Texto) {
    // Surrounding white space is tolerated, but a doubled space inside the line makes a fourth,
    // empty field and the signature is refused.
    const QList<QByteArray> campos = p_Texto.trimmed().split(' ');
    TAssinaturaLida lida;
    if (campos.size() == 3 && campos[0] == kAlgoritmo) {
        lida.Id = QByteArray::fromHex(campos[1]);
        lida.Valor = base64Estrito(campos[2]);
    }
    // fromHex skips characters that are not hex digits, so the id is encoded again and compared
    // with its source; upper case or stray characters fail here. With fewer than two fields
    // value(1) is empty and the size test has already failed.
    if (lida.Id.size() != kTamanhoId || lida.Id.toHex() != campos.value(1) ||
        lida.Valor.size() != kTamanhoAssinatura)
        recusa(QStringLiteral("a assinatura do manifesto não está no formato esperado"));
    return lida;
}

// Accepts a non-negative decimal in its one canonical spelling: writing the parsed value back must
// give the same bytes. "120" passes, while "0120", "+120", an empty text or a number beyond 64
// bits is refused.
qint64 inteiro(const QByteArray& p_Texto, const QString& p_Linha) {
    bool ok = false;
    const qint64 valor = p_Texto.toLongLong(&ok);
    if (!ok || valor < 0 || QByteArray::number(valor) != p_Texto)
        recusa(QStringLiteral("número inválido na linha \"%1\" do manifesto").arg(p_Linha));
    return valor;
}

// Cuts only at the first two spaces, so a path may itself contain spaces. For "120 <64 hex digits>
// /a b.ini" a is 3 and b is 68, the hash is the 64 characters from position 4, and the path is "/a
// b.ini".
TEntradaManifesto leEntrada(const QByteArray& p_Resto, const QString& p_Linha) {
    const qsizetype a = p_Resto.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : p_Resto.indexOf(' ', a + 1);
    if (b < 0)
        recusa(QStringLiteral("linha incompleta no manifesto: \"%1\"").arg(p_Linha));
    TEntradaManifesto e;
    e.Tamanho = inteiro(p_Resto.left(a), p_Linha);
    const QByteArray hex = p_Resto.mid(a + 1, b - a - 1);
    e.Sha256 = QByteArray::fromHex(hex);
    e.Caminho = QString::fromUtf8(p_Resto.mid(b + 1));
    // The hash must be lower-case hex of 32 bytes, proved by encoding it again, and the path must
    // be absolute on the server.
    if (e.Sha256.size() != 32 || e.Sha256.toHex() != hex || !e.Caminho.startsWith(u'/'))
        recusa(QStringLiteral("linha inválida no manifesto: \"%1\"").arg(p_Linha));
    return e;
}
} // namespace

const QString TManifesto::kArquivo = QStringLiteral("manifesto.txt");
const QString TManifesto::kArquivoAssinatura = QStringLiteral("manifesto.txt.sig");

// Compares exactly, case included. The pointer leads into Arquivos, so it lasts only while this
// manifest lives and that vector is unchanged.
const TEntradaManifesto* TManifesto::Entrada(const QString& p_Caminho) const {
    for (const TEntradaManifesto& e : Arquivos)
        if (e.Caminho == p_Caminho)
            return &e;
    return nullptr;
}

// Writes the fields without validating them; Le is where a bad path or a duplicate is refused. The
// date is converted to UTC and loses its milliseconds.
QByteArray TManifesto::Texto() const {
    QByteArray t = kCabecalho + '\n';
    t += "sequencia " + QByteArray::number(Sequencia) + '\n';
    t += "assinado " + Assinado.toUTC().toString(Qt::ISODate).toUtf8() + '\n';
    for (const TVersaoAnunciada& v : Versoes)
        t += "versao " + v.Versao.toUtf8() + ' ' + v.Secao.toUtf8() + '\n';
    for (const TEntradaManifesto& e : Arquivos)
        t += "arquivo " + QByteArray::number(e.Tamanho) + ' ' + e.Sha256.toHex() + ' ' +
             e.Caminho.toUtf8() + '\n';
    return t;
}

TManifesto TManifesto::Le(const QByteArray& p_Texto) {
    // The closing line feed shows that the last line was not cut short. It also makes split return
    // one empty trailing element, which is dropped below; an empty line anywhere else is refused.
    if (!p_Texto.endsWith('\n'))
        recusa(QStringLiteral("o manifesto está incompleto"));
    QList<QByteArray> linhas = p_Texto.split('\n');
    linhas.removeLast();
    if (linhas.value(0) != kCabecalho)
        recusa(QStringLiteral("o manifesto não está no formato esperado"));
    TManifesto m;
    bool temSequencia = false;
    bool temData = false;
    QSet<QString> caminhos;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray& linha = linhas[i];
        const QString texto = QString::fromUtf8(linha);
        const qsizetype espaco = linha.indexOf(' ');
        const QByteArray tipo = linha.left(espaco);
        // A line without a space leaves this empty, and none of the kinds below accepts an empty
        // rest.
        const QByteArray resto = espaco < 0 ? QByteArray() : linha.mid(espaco + 1);
        // The flag, not the value, records that the line was seen, since 0 is a valid sequence. A
        // second such line fails this test and falls through to the final refusal; the date line
        // works alike.
        if (tipo == "sequencia" && !temSequencia) {
            m.Sequencia = inteiro(resto, texto);
            temSequencia = true;
        } else if (tipo == "assinado" && !temData) {
            m.Assinado = QDateTime::fromString(QString::fromUtf8(resto), Qt::ISODate);
            if (!m.Assinado.isValid())
                recusa(QStringLiteral("data inválida no manifesto: \"%1\"").arg(texto));
            temData = true;
        } else if (tipo == "versao" && resto.indexOf(' ') > 0) {
            // The text has the version first and the struct has the section first, hence the
            // swapped order below. "1.0.1 BANCO_MIRAX" gives s = 5, Versao "1.0.1" and Secao
            // "BANCO_MIRAX"; further spaces stay in the section.
            const qsizetype s = resto.indexOf(' ');
            m.Versoes.push_back(
                {QString::fromUtf8(resto.mid(s + 1)), QString::fromUtf8(resto.left(s))});
        } else if (tipo == "arquivo") {
            TEntradaManifesto e = leEntrada(resto, texto);
            // Entrada returns the first match, so a second entry for the same path would be
            // silently ignored if it were let in.
            if (caminhos.contains(e.Caminho))
                recusa(QStringLiteral("o manifesto lista %1 duas vezes").arg(e.Caminho));
            caminhos.insert(e.Caminho);
            m.Arquivos.push_back(std::move(e));
        } else {
            recusa(QStringLiteral("linha inválida no manifesto: \"%1\"").arg(texto));
        }
    }
    if (!temSequencia || !temData)
        recusa(QStringLiteral("o manifesto não traz a sequência e a data da assinatura"));
    return m;
}

QByteArray TChavePublica::Id() const {
    return Assinatura::IdChave(Chave);
}

TChavePublica TChavePublica::DeTexto(const QString& p_Nome, const QString& p_Texto) {
    // Characters outside Latin-1 become question marks, which the strict decoding then rejects, so
    // they end in the same refusal as a wrong length.
    const QByteArray chave = base64Estrito(p_Texto.trimmed().toLatin1());
    if (chave.size() != kTamanhoChave)
        recusa(QStringLiteral("a chave pública %1 da configuração não é uma chave Ed25519 "
                              "(base64 de 32 bytes)")
                   .arg(p_Nome));
    return {p_Nome, chave};
}

namespace Assinatura {
TParChaves GeraChaves() {
    EVP_PKEY* gerada = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> contexto(
        Crypto().PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), Crypto().PKEY_CTX_free);
    if (!contexto || Crypto().PKEY_keygen_init(contexto.get()) != 1 ||
        Crypto().PKEY_keygen(contexto.get(), &gerada) != 1)
        recusa(QStringLiteral("o par de chaves não pôde ser gerado"));
    // Takes ownership before anything else can throw, so the refusals below still free the
    // generated key.
    const TChaveEvp chave(gerada, Crypto().PKEY_free);
    TParChaves par;
    par.Privada = QByteArray(kTamanhoChave, '\0');
    size_t tamanho = kTamanhoChave;
    if (Crypto().PKEY_get_raw_private_key(
            chave.get(), reinterpret_cast<unsigned char*>(par.Privada.data()), &tamanho) != 1 ||
        tamanho != kTamanhoChave)
        recusa(QStringLiteral("a chave privada não pôde ser obtida"));
    par.Publica = publicaDe(chave.get());
    return par;
}

QByteArray ChavePublica(const QByteArray& p_Privada) {
    // The temporary key lives until the end of the full expression, long enough for publicaDe to
    // read it.
    return publicaDe(chavePrivada(p_Privada).get());
}

QByteArray IdChave(const QByteArray& p_Publica) {
    return QCryptographicHash::hash(p_Publica, QCryptographicHash::Sha256).left(kTamanhoId);
}

// The key id is derived from the private key itself, so the line cannot name a key other than the
// one that signed.
QByteArray Assina(const QByteArray& p_Privada, const QByteArray& p_Mensagem) {
    const TChaveEvp chave = chavePrivada(p_Privada);
    const TContextoEvp contexto(Crypto().MD_CTX_new(), Crypto().MD_CTX_free);
    QByteArray assinatura(kTamanhoAssinatura, '\0');
    size_t tamanho = kTamanhoAssinatura;
    if (!contexto ||
        Crypto().DigestSignInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) != 1 ||
        Crypto().DigestSign(contexto.get(), reinterpret_cast<unsigned char*>(assinatura.data()),
                            &tamanho,
                            reinterpret_cast<const unsigned char*>(p_Mensagem.constData()),
                            static_cast<size_t>(p_Mensagem.size())) != 1 ||
        tamanho != kTamanhoAssinatura)
        recusa(QStringLiteral("o manifesto não pôde ser assinado"));
    return kAlgoritmo + ' ' + IdChave(publicaDe(chave.get())).toHex() + ' ' +
           assinatura.toBase64() + '\n';
}

// The first key whose id matches decides: if its signature fails, the manifest is refused without
// trying the rest. With an empty list every well-formed signature ends as signed by an unknown
// key.
TManifesto Confere(const QByteArray& p_Manifesto, const QByteArray& p_Assinatura,
                   const QList<TChavePublica>& p_Chaves) {
    const TAssinaturaLida lida = leAssinatura(p_Assinatura);
    for (const TChavePublica& chave : p_Chaves) {
        if (chave.Id() != lida.Id)
            continue;
        if (!confereAssinatura(chave.Chave, p_Manifesto, lida.Valor))
            recusa(QStringLiteral("a assinatura do manifesto não confere com a chave %1")
                       .arg(chave.Nome));
        return TManifesto::Le(p_Manifesto);
    }
    recusa(QStringLiteral("o manifesto foi assinado por uma chave desconhecida (%1)")
               .arg(QString::fromLatin1(lida.Id.toHex())));
}
} // namespace Assinatura

QString DiferencaDoManifesto(const TEntradaManifesto& p_Entrada, const QString& p_Local) {
    // The size is compared first because it costs no reading of the file. QFileInfo reports 0 for
    // a missing file, so against an entry of 120 bytes that shows up as a size difference.
    const qint64 tamanho = QFileInfo(p_Local).size();
    if (tamanho != p_Entrada.Tamanho)
        return QStringLiteral("o tamanho (%1 bytes) difere do manifesto (%2 bytes)")
            .arg(tamanho)
            .arg(p_Entrada.Tamanho);
    // The entry keeps raw bytes, so the computed hash is decoded from hex before the comparison.
    if (QByteArray::fromHex(Sha256Arquivo(p_Local, false)) != p_Entrada.Sha256)
        return QStringLiteral("o SHA-256 difere do manifesto");
    return QString();
}
