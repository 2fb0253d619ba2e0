/*
 * Fills a table of OpenSSL function pointers from libcrypto at run time and hands out one shared
 * copy, so callers go through Crypto() rather than link to the library.
 */
#include "engines/update/untLibCrypto.h"

#include "base/platform/untBibliotecaSobDemanda.h"

namespace {
TLibCrypto carregaCrypto() {
    // The pointers in the returned table outlive this local object and are valid only while the
    // library stays mapped, hence Mantem() once all are bound.
    TBibliotecaSobDemanda biblioteca("libcrypto.so.3");
    TLibCrypto c{};
    biblioteca.Liga(c.MD_CTX_new, "EVP_MD_CTX_new");
    biblioteca.Liga(c.MD_CTX_free, "EVP_MD_CTX_free");
    biblioteca.Liga(c.sha256, "EVP_sha256");
    biblioteca.Liga(c.DigestInit_ex, "EVP_DigestInit_ex");
    biblioteca.Liga(c.DigestUpdate, "EVP_DigestUpdate");
    biblioteca.Liga(c.DigestFinal_ex, "EVP_DigestFinal_ex");
    biblioteca.Liga(c.PKEY_new_raw_private_key, "EVP_PKEY_new_raw_private_key");
    biblioteca.Liga(c.PKEY_new_raw_public_key, "EVP_PKEY_new_raw_public_key");
    biblioteca.Liga(c.PKEY_get_raw_private_key, "EVP_PKEY_get_raw_private_key");
    biblioteca.Liga(c.PKEY_get_raw_public_key, "EVP_PKEY_get_raw_public_key");
    biblioteca.Liga(c.PKEY_free, "EVP_PKEY_free");
    biblioteca.Liga(c.PKEY_CTX_new_id, "EVP_PKEY_CTX_new_id");
    biblioteca.Liga(c.PKEY_CTX_free, "EVP_PKEY_CTX_free");
    biblioteca.Liga(c.PKEY_keygen_init, "EVP_PKEY_keygen_init");
    biblioteca.Liga(c.PKEY_keygen, "EVP_PKEY_keygen");
    biblioteca.Liga(c.DigestSignInit, "EVP_DigestSignInit");
    biblioteca.Liga(c.DigestSign, "EVP_DigestSign");
    biblioteca.Liga(c.DigestVerifyInit, "EVP_DigestVerifyInit");
    biblioteca.Liga(c.DigestVerify, "EVP_DigestVerify");
    biblioteca.Mantem();
    return c;
}
} // namespace

const TLibCrypto& Crypto() {
    // Concurrent first callers wait for one load; if it raises, the static stays unset and the
    // next call tries again.
    static const TLibCrypto crypto = carregaCrypto();
    return crypto;
}
