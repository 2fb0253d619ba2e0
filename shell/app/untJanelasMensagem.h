#pragma once

// Makes every message of the program show in the shell's windows: the message dialog, the
// plain boxes, the desktop alerts and the progress window.
void InstalaJanelasMensagem();

// The program is ending on a stop signal, whoever is at the screen: every modal dialog open is
// closed (a message with the answer of its default button, any other as cancelled), and from
// now on every message goes to the log as without windows, a dialog answered by its default
// button, so that nothing waits for a user. InstalaJanelasMensagem shows windows again.
void EncerraJanelasMensagem();
