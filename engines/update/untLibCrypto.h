#pragma once

#include <openssl/evp.h>

// The OpenSSL functions the program calls (their names without "EVP_"): the SHA-256 of backup
// files and the Ed25519 signatures of the update server's files. The library is loaded the
// first time one is needed: it maps some 1.4 MB that a program waiting in the tray for its next
// backup never uses.
struct TLibCrypto {
    decltype(&EVP_MD_CTX_new) MD_CTX_new;
    decltype(&EVP_MD_CTX_free) MD_CTX_free;
    decltype(&EVP_sha256) sha256;
    decltype(&EVP_DigestInit_ex) DigestInit_ex;
    decltype(&EVP_DigestUpdate) DigestUpdate;
    decltype(&EVP_DigestFinal_ex) DigestFinal_ex;
    decltype(&EVP_PKEY_new_raw_private_key) PKEY_new_raw_private_key;
    decltype(&EVP_PKEY_new_raw_public_key) PKEY_new_raw_public_key;
    decltype(&EVP_PKEY_get_raw_private_key) PKEY_get_raw_private_key;
    decltype(&EVP_PKEY_get_raw_public_key) PKEY_get_raw_public_key;
    decltype(&EVP_PKEY_free) PKEY_free;
    decltype(&EVP_PKEY_CTX_new_id) PKEY_CTX_new_id;
    decltype(&EVP_PKEY_CTX_free) PKEY_CTX_free;
    decltype(&EVP_PKEY_keygen_init) PKEY_keygen_init;
    decltype(&EVP_PKEY_keygen) PKEY_keygen;
    decltype(&EVP_DigestSignInit) DigestSignInit;
    decltype(&EVP_DigestSign) DigestSign;
    decltype(&EVP_DigestVerifyInit) DigestVerifyInit;
    decltype(&EVP_DigestVerify) DigestVerify;
};

// libcrypto, loaded once a process (any thread may ask first). Raises std::runtime_error with
// the loader's reason when the library or one of its functions is missing.
const TLibCrypto& Crypto();
