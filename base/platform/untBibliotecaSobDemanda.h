#pragma once

#include <string>

// A shared library opened when the program first needs it instead of with the program, and
// never closed: its state lives until the process ends. Raises std::runtime_error with the
// loader's reason when the library or one of its functions is missing.
class TBibliotecaSobDemanda {
public:
    explicit TBibliotecaSobDemanda(const char* p_Arquivo);

    // Points p_Funcao at the library's function p_Nome.
    template <class F> void Liga(F& p_Funcao, const char* p_Nome) const {
        p_Funcao = reinterpret_cast<F>(funcao(p_Nome));
    }

private:
    void* funcao(const char* p_Nome) const;

    std::string FArquivo;
    void* FBiblioteca;
};
