/*
 * Gives the machine's time unless define has fixed a moment; a mutex guards that moment, and hoje
 * follows agora.
 */
#include "base/app/untRelogio.h"

#include <mutex>

namespace {
std::mutex gMutex;
QDateTime gFixo;
} // namespace

namespace Relogio {
QDateTime agora() {
    std::lock_guard trava(gMutex);
    return gFixo.isValid() ? gFixo : QDateTime::currentDateTime();
}

QDate hoje() {
    return agora().date();
}

void define(const QDateTime& momento) {
    std::lock_guard trava(gMutex);
    gFixo = momento;
}
} // namespace Relogio
