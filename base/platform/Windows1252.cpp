/*
 * Converts between bytes in code page 1252 and Qt's UTF-16 text, one unit at a time. Both
 * directions share one table for 0x80 to 0x9F; outside that range byte and code point are equal.
 */
#include "base/platform/Windows1252.h"

#include <array>

namespace {
// 0x80..0x9F differ from Latin-1; 0 marks the five unassigned bytes, kept as the C1 control.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QChar paraUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kFaixa80[byte - 0x80] != 0)
        return QChar(kFaixa80[byte - 0x80]);
    return QChar(byte);
}

// The table is searched in reverse: U+20AC sits at index 0 and gives 0x80.
char paraByte(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < kFaixa80.size(); ++i)
        if (kFaixa80[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    // Keeps the unassigned bytes reversible: 0x81 decodes to U+0081 and returns to 0x81.
    if (u >= 0x80 && u <= 0x9F)
        return static_cast<char>(u);
    return '?';
}
} // namespace

namespace Windows1252 {
QString decodifica(const QByteArray& bytes) {
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes)
        texto.append(paraUnicode(static_cast<unsigned char>(b)));
    return texto;
}

QByteArray codifica(const QString& texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto)
        bytes.append(paraByte(c));
    return bytes;
}
} // namespace Windows1252
