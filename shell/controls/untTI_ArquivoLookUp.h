#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The file of a text edit's remembered entries: one entry a line in Windows-1252 (read as UTF-8
// when it starts with a UTF-8 byte order mark), each ended by CR LF, so "\r\n" alone is one empty
// entry.

// The entries, or no value when the file does not exist or cannot be read.
std::optional<QStringList> LeItensLookUp(const QString& p_Arquivo);
// Writes the whole list; false when the file cannot be written.
bool GravaItensLookUp(const QString& p_Arquivo, const QStringList& p_Itens);
