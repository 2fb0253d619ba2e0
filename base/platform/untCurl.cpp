/*
 * Binds libcurl's functions at run time and creates transfer handles through them. Curl fills the
 * table on its first call and then returns the same one; NovoCurl gets it there, sets libcurl up
 * once and makes a new handle on each call. A load that raises leaves the static in Curl unset, so
 * the next call tries again.
 */
#include "base/platform/untCurl.h"

#include "base/platform/untBibliotecaSobDemanda.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
// Takes malloc's place in libcurl's setup; free can release what it returns.
void* zerada(size_t p_Tamanho) {
    return std::calloc(1, p_Tamanho);
}

TLibCurl carregaCurl() {
    TBibliotecaSobDemanda biblioteca("libcurl.so.4");
    TLibCurl c{};
    biblioteca.Liga(c.global_init_mem, "curl_global_init_mem");
    biblioteca.Liga(c.version_info, "curl_version_info");
    biblioteca.Liga(c.easy_init, "curl_easy_init");
    biblioteca.Liga(c.easy_setopt, "curl_easy_setopt");
    biblioteca.Liga(c.easy_perform, "curl_easy_perform");
    biblioteca.Liga(c.easy_reset, "curl_easy_reset");
    biblioteca.Liga(c.easy_cleanup, "curl_easy_cleanup");
    biblioteca.Liga(c.easy_strerror, "curl_easy_strerror");
    biblioteca.Liga(c.slist_append, "curl_slist_append");
    biblioteca.Liga(c.slist_free_all, "curl_slist_free_all");
    biblioteca.Liga(c.mime_init, "curl_mime_init");
    biblioteca.Liga(c.mime_addpart, "curl_mime_addpart");
    biblioteca.Liga(c.mime_data, "curl_mime_data");
    biblioteca.Liga(c.mime_filedata, "curl_mime_filedata");
    biblioteca.Liga(c.mime_type, "curl_mime_type");
    biblioteca.Liga(c.mime_encoder, "curl_mime_encoder");
    biblioteca.Liga(c.mime_free, "curl_mime_free");
    // Comes after the last Liga: a missing function raises earlier and biblioteca closes the
    // library, while from here on the pointers in c must outlive biblioteca.
    biblioteca.Mantem();
    return c;
}
} // namespace

const TLibCurl& Curl() {
    static const TLibCurl curl = carregaCurl();
    return curl;
}

CURL* NovoCurl() {
    // Without the library there is no handle: the transfer fails as one the client cannot
    // start, which its callers report, instead of an error they do not expect.
    const TLibCurl* carregada = nullptr;
    try {
        carregada = &Curl();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    const TLibCurl& curl = *carregada;
    // A static local runs this once, before the first easy_init, even when several threads arrive
    // together. The result is kept too: after a failed setup each later call returns null.
    static const CURLcode inicio = curl.global_init_mem(CURL_GLOBAL_ALL, &zerada, &std::free,
                                                        &std::realloc, &::strdup, &std::calloc);
    return inicio == CURLE_OK ? curl.easy_init() : nullptr;
}
