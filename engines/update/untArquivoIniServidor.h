#pragma once

#include <QString>

// The INI files that come from the update server are in Windows-1252 or in UTF-8, with or
// without the UTF-8 byte order mark. The INI reader takes a file without a mark as
// Windows-1252: a downloaded file that is valid UTF-8 and not plain ASCII gets the mark, so it
// is read, and written back, as UTF-8. Raises std::runtime_error when the file cannot be read
// or rewritten.
void PreparaIniServidor(const QString& p_Arquivo);
