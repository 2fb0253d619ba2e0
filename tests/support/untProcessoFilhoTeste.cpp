#include "tests/support/untProcessoFilhoTeste.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A copy that hangs (a lock another thread held at the fork) ends by SIGALRM instead of holding
// the test up.
constexpr unsigned kSegundosMaximos = 120;
} // namespace

namespace ProcessoFilhoTeste {
Fim executa(const std::function<void()>& p_Trabalho) {
    std::fflush(nullptr);
    const pid_t filho = ::fork();
    if (filho < 0)
        return {};
    if (filho == 0) {
        ::alarm(kSegundosMaximos);
        int codigo = 0;
        try {
            p_Trabalho();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Processo filho: %s\n", e.what());
            codigo = 1;
        } catch (...) {
            codigo = 1;
        }
        std::fflush(nullptr);
        ::_exit(codigo);
    }
    int estado = 0;
    while (::waitpid(filho, &estado, 0) < 0)
        if (errno != EINTR)
            return {};
    return {filho, estado};
}

void morre() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(99); // not reached: SIGKILL cannot be caught
}
} // namespace ProcessoFilhoTeste
