#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <stdexcept>
#include <vector>

// The maker's signed list of what its update server serves: for each file its server path,
// size and SHA-256, the versions the version file announces, a sequence that only grows and
// the moment it was signed. Beside it sits a detached Ed25519 signature of its exact bytes.
//
//   MIRAX-MANIFESTO 1
//   sequencia 1767225600
//   assinado 2026-01-01T00:00:00Z
//   versao 1.0.1 BANCO_MIRAX
//   arquivo 120 <sha256 hex> /httpdocs/norvel_2012/script_mirax_1_0_1.ini
//
// The signature file is one line: "ed25519 <key id, 16 hex> <signature, base64>". A key id is
// the first 8 bytes of the SHA-256 of the raw public key, so it cannot disagree with the key.

class ErroManifesto : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TEntradaManifesto {
    QString Caminho; // server path, "/httpdocs/norvel_2012/x.ini"
    qint64 Tamanho = -1;
    QByteArray Sha256; // 32 raw bytes
};

struct TVersaoAnunciada {
    QString Secao;
    QString Versao;
};

class TManifesto {
public:
    static const QString kArquivo;
    static const QString kArquivoAssinatura;

    qint64 Sequencia = 0;
    QDateTime Assinado;
    std::vector<TVersaoAnunciada> Versoes;
    std::vector<TEntradaManifesto> Arquivos;

    // The entry of the server path; null when the manifest does not list it.
    const TEntradaManifesto* Entrada(const QString& p_Caminho) const;

    QByteArray Texto() const;
    // Raises ErroManifesto on anything but the format above.
    static TManifesto Le(const QByteArray& p_Texto);
};

// A public key as the deployment settings hold it: base64 of the raw 32 bytes.
struct TChavePublica {
    QString Nome; // the setting it came from, for messages
    QByteArray Chave;

    QByteArray Id() const;
    // Raises ErroManifesto naming p_Nome when the text is not such a key.
    static TChavePublica DeTexto(const QString& p_Nome, const QString& p_Texto);
};

namespace Assinatura {
struct TParChaves {
    QByteArray Privada; // the 32-byte seed
    QByteArray Publica;
};

TParChaves GeraChaves();
// The public key of a private seed.
QByteArray ChavePublica(const QByteArray& p_Privada);
QByteArray IdChave(const QByteArray& p_Publica);
// The signature file's text for p_Mensagem.
QByteArray Assina(const QByteArray& p_Privada, const QByteArray& p_Mensagem);

// The manifest, once its signature proved by one of p_Chaves: the signature is checked before
// anything of the manifest is read. Raises ErroManifesto with the reason.
TManifesto Confere(const QByteArray& p_Manifesto, const QByteArray& p_Assinatura,
                   const QList<TChavePublica>& p_Chaves);
} // namespace Assinatura

// Why the file at p_Local is not the manifest's entry (size first, then SHA-256); empty when it
// is.
QString DiferencaDoManifesto(const TEntradaManifesto& p_Entrada, const QString& p_Local);
