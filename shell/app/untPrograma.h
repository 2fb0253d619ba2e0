#pragma once

#include <QProcessEnvironment>
#include <QString>

// The program's entry: single instance, application, main window and data modules.
int ExecutaPrograma(int argc, char* argv[]);

// Whether the windowed program has somewhere to open its windows: an X11 or Wayland display, or
// a Qt platform named in the environment or on the command line ("-platform"), which then
// decides for itself. Without one, Qt's platform plugin aborts the process.
bool TelaDisponivel(const QProcessEnvironment& p_Ambiente, int argc, char* argv[]);
// What the windowed program tells when started without a display.
QString MensagemSemTela();
