#pragma once

#include <QString>

// Starting the program with the desktop session: an XDG autostart entry, the Linux
// counterpart of the Run value "MIRAX Diduvu" of the registry.
namespace InicioAutomatico {
// "MIRAX_DIDUVU.desktop" in the autostart folder of $XDG_CONFIG_HOME (when it holds an
// absolute path), else of ~/.config.
QString ArquivoEntrada();

// The value of the entry's Exec key that runs p_Programa: the path as one quoted argument
// (with '"', '`', '$' and '\' escaped, '%' doubled), then escaped as a string value. A path
// holding '%' is started through /bin/sh.
QString LinhaExec(const QString& p_Programa);

// Writes the entry whole (temporary file, flushed, renamed into place), making the folder when
// missing. False when the folder or the file cannot be written.
bool Grava(const QString& p_Programa);
// Removes the entry; true when none is left.
bool Remove();
} // namespace InicioAutomatico
