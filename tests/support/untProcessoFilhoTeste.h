#pragma once

#include <functional>
#include <sys/types.h>

// Work run in a copy of the test process made by fork(), for the tests that end a program at a
// chosen point of its work and look at what it left. The copy leaves by _exit (0 when the work
// returned, 1 when it raised), so none of the objects it shares with the test are torn down
// twice, and the test reads how it ended. Only the forking thread lives on in the copy, so the
// work must not wait for the others; a copy still running after two minutes is ended by SIGALRM.
namespace ProcessoFilhoTeste {
struct Fim {
    pid_t pid = -1; // -1 when the copy could not be made
    int estado = 0; // as waitpid gives it
};
Fim executa(const std::function<void()>& p_Trabalho);
// Ends the calling process at once, as a kill from outside would: nothing runs after it.
[[noreturn]] void morre();
} // namespace ProcessoFilhoTeste
