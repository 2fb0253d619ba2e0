/*
 * Opens a shared library, looks up its functions by name and closes it on destruction unless told
 * to keep it.
 */
#include "base/platform/untBibliotecaSobDemanda.h"

#include <dlfcn.h>
#include <stdexcept>

TBibliotecaSobDemanda::TBibliotecaSobDemanda(const char* p_Arquivo)
    : FArquivo(p_Arquivo), FBiblioteca(dlopen(p_Arquivo, RTLD_NOW | RTLD_LOCAL)) {
    // A throw here means the destructor does not run, so dlclose gets no null handle.
    if (!FBiblioteca)
        throw std::runtime_error("Não foi possível carregar " + FArquivo + ": " + dlerror());
}

TBibliotecaSobDemanda::~TBibliotecaSobDemanda() {
    if (!FMantida)
        dlclose(FBiblioteca);
}

void* TBibliotecaSobDemanda::funcao(const char* p_Nome) const {
    void* funcao = dlsym(FBiblioteca, p_Nome);
    if (!funcao)
        throw std::runtime_error(FArquivo + " não tem a função " + p_Nome);
    return funcao;
}
