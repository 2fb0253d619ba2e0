#include "base/platform/untCurl.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace {
void* zerada(size_t p_Tamanho) {
    return std::calloc(1, p_Tamanho);
}

template <class F> void carrega(void* p_Biblioteca, F& p_Funcao, const char* p_Nome) {
    p_Funcao = reinterpret_cast<F>(dlsym(p_Biblioteca, p_Nome));
    if (!p_Funcao)
        throw std::runtime_error(std::string("libcurl sem a função ") + p_Nome);
}

// Never unloaded: its handles and global state live until the process ends.
TLibCurl carregaCurl() {
    void* biblioteca = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        throw std::runtime_error(std::string("Não foi possível carregar a libcurl: ") + dlerror());
    TLibCurl c{};
    carrega(biblioteca, c.global_init_mem, "curl_global_init_mem");
    carrega(biblioteca, c.version_info, "curl_version_info");
    carrega(biblioteca, c.easy_init, "curl_easy_init");
    carrega(biblioteca, c.easy_setopt, "curl_easy_setopt");
    carrega(biblioteca, c.easy_perform, "curl_easy_perform");
    carrega(biblioteca, c.easy_reset, "curl_easy_reset");
    carrega(biblioteca, c.easy_cleanup, "curl_easy_cleanup");
    carrega(biblioteca, c.easy_strerror, "curl_easy_strerror");
    carrega(biblioteca, c.slist_append, "curl_slist_append");
    carrega(biblioteca, c.slist_free_all, "curl_slist_free_all");
    carrega(biblioteca, c.mime_init, "curl_mime_init");
    carrega(biblioteca, c.mime_addpart, "curl_mime_addpart");
    carrega(biblioteca, c.mime_data, "curl_mime_data");
    carrega(biblioteca, c.mime_filedata, "curl_mime_filedata");
    carrega(biblioteca, c.mime_type, "curl_mime_type");
    carrega(biblioteca, c.mime_encoder, "curl_mime_encoder");
    carrega(biblioteca, c.mime_free, "curl_mime_free");
    return c;
}
} // namespace

const TLibCurl& Curl() {
    static const TLibCurl curl = carregaCurl();
    return curl;
}

CURL* NovoCurl() {
    const TLibCurl& curl = Curl();
    static const CURLcode inicio = curl.global_init_mem(CURL_GLOBAL_ALL, &zerada, &std::free,
                                                        &std::realloc, &::strdup, &std::calloc);
    return inicio == CURLE_OK ? curl.easy_init() : nullptr;
}
