#include "base/platform/untCurl.h"

#include <cstdlib>
#include <cstring>

namespace {
void* zerada(size_t p_Tamanho) {
    return std::calloc(1, p_Tamanho);
}
} // namespace

CURL* NovoCurl() {
    static const CURLcode inicio = curl_global_init_mem(CURL_GLOBAL_ALL, &zerada, &std::free,
                                                        &std::realloc, &::strdup, &std::calloc);
    return inicio == CURLE_OK ? curl_easy_init() : nullptr;
}
