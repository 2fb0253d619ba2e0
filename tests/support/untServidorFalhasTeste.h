#pragma once

#include <sys/types.h>

// The shared Firebird server for the tests that kill it (they run alone).
namespace ServidorFalhasTeste {
// The SuperServer's process; its guard starts a new one when it dies. 0 when none runs.
pid_t ProcessoFirebird();
// Back again and serving: the guard restarts it, and the start script covers a stopped guard.
bool ServidorAtende();
} // namespace ServidorFalhasTeste
