#pragma once

#include <QDateTime>

// The one clock of the program. Tests set it to drive time-dependent decisions.
namespace Relogio {
QDateTime agora();
QDate hoje();
// Fixes the clock at the given moment; an invalid moment returns it to the machine's clock.
void define(const QDateTime& momento);
} // namespace Relogio
