#pragma once

#include <string>

// A shared library opened when the program first needs it instead of with the program. Raises
// std::runtime_error with the loader's reason when the library or one of its functions is
// missing. Closed again with this object unless kept (Mantem) once all its functions are bound:
// a load that failed halfway leaves nothing mapped, and the next attempt opens it afresh.
class TBibliotecaSobDemanda {
public:
    explicit TBibliotecaSobDemanda(const char* p_Arquivo);
    ~TBibliotecaSobDemanda();
    TBibliotecaSobDemanda(const TBibliotecaSobDemanda&) = delete;
    TBibliotecaSobDemanda& operator=(const TBibliotecaSobDemanda&) = delete;

    // Points p_Funcao at the library's function p_Nome.
    template <class F> void Liga(F& p_Funcao, const char* p_Nome) const {
        p_Funcao = reinterpret_cast<F>(funcao(p_Nome));
    }
    // The functions bound stay usable until the process ends: the library is never closed.
    void Mantem() { FMantida = true; }

private:
    void* funcao(const char* p_Nome) const;

    std::string FArquivo;
    void* FBiblioteca;
    bool FMantida = false;
};
