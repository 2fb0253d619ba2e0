#pragma once

#include <sys/types.h>

// For the tests that kill the shared Firebird server (each a RUN_SERIAL test of its own).
namespace QuedaServidorTeste {
// The SuperServer's process; its guard starts a new one when it dies. 0 when none runs.
pid_t processoFirebird();
// Back again and serving: the guard restarts it, and the start script covers a stopped guard.
bool servidorAtende();
} // namespace QuedaServidorTeste
