#include "shell/app/untJanelasMensagem.h"

// Where a test installs no recorder it sees the program's real windows, as the program does.
namespace {
const bool kJanelasInstaladas = (InstalaJanelasMensagem(), true);
}
