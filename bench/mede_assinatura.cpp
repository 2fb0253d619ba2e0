// Times the check of a signed manifest, for bench/assinatura: the program's whole check
// (signature first, then the reading of the manifest) against OpenSSL's Ed25519 verification
// of the same bytes alone, in the same process.
//   mede_assinatura [entries] [rounds]   (defaults 500 and 2000)

#include "engines/update/untManifesto.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

namespace {
// Each file entry differs in name and size: with i = 3 the entry is script_mirax_1_4_3.ini, 100003
// bytes. The 32 hash bytes are filler, all equal to i cast to char, so they repeat after 256
// entries while the names stay distinct.
TManifesto manifesto(int p_Entradas) {
    TManifesto m;
    m.Sequencia = 1767225600;
    m.Assinado = QDateTime::currentDateTimeUtc();
    m.Versoes.push_back({QStringLiteral("BANCO_MIRAX"), QStringLiteral("1.4.27")});
    for (int i = 0; i < p_Entradas; ++i)
        m.Arquivos.push_back(
            {QStringLiteral("/httpdocs/norvel_2012/script_mirax_1_4_%1.ini").arg(i), 100000 + i,
             QByteArray(32, static_cast<char>(i))});
    return m;
}

// The lengths 32 and 64 are fixed here and not taken from the arrays, so the caller must pass a
// raw public key and a raw signature of at least those sizes. Key and context are built anew on
// each call, so their cost is part of the reference time.
bool verificaSo(const QByteArray& p_Publica, const QByteArray& p_Texto,
                const QByteArray& p_Assinatura) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(p_Publica.constData()),
                                    32),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                           EVP_MD_CTX_free);
    // Ed25519 hashes internally, so the digest argument has to be null and the text goes in whole,
    // in one call. Only 1 means a valid signature; 0 and negative values are both failures.
    return EVP_DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) == 1 &&
           EVP_DigestVerify(contexto.get(),
                            reinterpret_cast<const unsigned char*>(p_Assinatura.constData()), 64,
                            reinterpret_cast<const unsigned char*>(p_Texto.constData()),
                            static_cast<size_t>(p_Texto.size())) == 1;
}
} // namespace

int main(int argc, char** argv) {
    const int entradas = argc > 1 ? std::atoi(argv[1]) : 500;
    const int rodadas = argc > 2 ? std::atoi(argv[2]) : 2000;
    const Assinatura::TParChaves par = Assinatura::GeraChaves();
    const QByteArray texto = manifesto(entradas).Texto();
    const QByteArray arquivoAssinatura = Assinatura::Assina(par.Privada, texto);
    // The third space-separated field holds the signature in base64. It is decoded once, outside
    // the timed loops, so the reference pays for no text handling.
    const QByteArray assinatura = QByteArray::fromBase64(arquivoAssinatura.trimmed().split(' ')[2]);
    const QList<TChavePublica> chaves{{QStringLiteral("1"), par.Publica}};

    QElapsedTimer tempo;
    tempo.start();
    for (int i = 0; i < rodadas; ++i)
        if (!verificaSo(par.Publica, texto, assinatura))
            return 1;
    const qint64 referencia = tempo.nsecsElapsed();
    tempo.restart();
    // Comparing the number of entries read proves that the manifest was parsed too, not just its
    // signature checked.
    for (int i = 0; i < rodadas; ++i)
        if (Assinatura::Confere(texto, arquivoAssinatura, chaves).Arquivos.size() !=
            static_cast<std::size_t>(entradas))
            return 1;
    const qint64 programa = tempo.nsecsElapsed();
    std::printf("manifesto de %d arquivos (%lld bytes), %d conferências\n", entradas,
                static_cast<long long>(texto.size()), rodadas);
    // Nanoseconds become microseconds per check: 40,000,000 ns over 2000 rounds give 20.0 µs.
    std::printf("conferência do programa: %.1f µs; só a verificação Ed25519: %.1f µs\n",
                programa / 1000.0 / rodadas, referencia / 1000.0 / rodadas);
    std::printf("programa / verificação Ed25519: %.2f\n",
                static_cast<double>(programa) / static_cast<double>(referencia));
    return 0;
}
