/*
 * Computes a SHA-256 piece by piece through OpenSSL's digest calls: the constructor starts a
 * context, Adiciona feeds it and Valor closes it. A null FContexto is the one mark of failure, so
 * after a failed step the later calls fail too.
 */
#include "engines/update/untResumoSha256.h"

#include "engines/update/untLibCrypto.h"

void TResumoSha256::TLibera::operator()(evp_md_ctx_st* p_Contexto) const {
    Crypto().MD_CTX_free(p_Contexto);
}

TResumoSha256::TResumoSha256() : FContexto(Crypto().MD_CTX_new()) {
    if (FContexto && Crypto().DigestInit_ex(FContexto.get(), Crypto().sha256(), nullptr) != 1)
        FContexto.reset();
}

TResumoSha256::~TResumoSha256() = default;

bool TResumoSha256::Adiciona(const void* p_Dados, std::size_t p_Tamanho) {
    if (FContexto && Crypto().DigestUpdate(FContexto.get(), p_Dados, p_Tamanho) != 1)
        FContexto.reset();
    return FContexto != nullptr;
}

QByteArray TResumoSha256::Valor() {
    unsigned char valor[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    const bool ok = FContexto && Crypto().DigestFinal_ex(FContexto.get(), valor, &tamanho) == 1;
    // A finished context can't take more data. Dropping it makes a second Valor return empty and a
    // later Adiciona return false.
    FContexto.reset();
    return ok ? QByteArray(reinterpret_cast<const char*>(valor), int(tamanho)) : QByteArray();
}
