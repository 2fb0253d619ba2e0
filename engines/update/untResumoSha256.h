#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>

struct evp_md_ctx_st;

// The SHA-256 of bytes given piece by piece, with the processor's own instructions (OpenSSL).
class TResumoSha256 {
public:
    // Raises std::runtime_error when libcrypto cannot be loaded.
    TResumoSha256();
    ~TResumoSha256();
    TResumoSha256(const TResumoSha256&) = delete;
    TResumoSha256& operator=(const TResumoSha256&) = delete;

    // False when OpenSSL fails; the value is then empty.
    bool Adiciona(const void* p_Dados, std::size_t p_Tamanho);
    // The 32 raw bytes of everything added; empty after a failure. Ends the hash.
    QByteArray Valor();

private:
    struct TLibera {
        void operator()(evp_md_ctx_st* p_Contexto) const;
    };
    std::unique_ptr<evp_md_ctx_st, TLibera> FContexto;
};
