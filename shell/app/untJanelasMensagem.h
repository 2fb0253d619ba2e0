#pragma once

// Makes every message of the program show in the shell's windows: the message dialog, the
// plain boxes, the desktop alerts and the progress window.
void InstalaJanelasMensagem();
