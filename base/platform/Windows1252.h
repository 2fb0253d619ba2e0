#pragma once

#include <QByteArray>
#include <QString>

// The suite's files and logs are in the Windows ANSI code page (1252), whatever the Linux locale.
namespace Windows1252 {
QString decodifica(const QByteArray& bytes);
// Characters outside the code page become "?", as the Windows conversion does.
QByteArray codifica(const QString& texto);
} // namespace Windows1252
