/*
 * Holds the colours and fonts that the controls share, so one change here reaches each control
 * that uses the constant. The colours are plain 0xRRGGBB values without an alpha byte, which
 * QColor's QRgb constructor takes as opaque.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The kit's fixed look: colours (RGB) and fonts shared by the labelled controls.
namespace EstiloTI {
inline constexpr QRgb FundoFoco = 0xFFFFD2;
inline constexpr QRgb BordaFoco = 0xFFB871;
inline constexpr QRgb FundoSomenteLeitura = 0xF4F4F4;
inline constexpr QRgb FundoNormal = 0xFFFFFF;
inline constexpr QRgb TextoAzul = 0x002B55;
inline constexpr QRgb BordaHora = 0x9EAFC7;
inline constexpr QRgb BordaCombo = 0x9EAFC7;
inline constexpr QRgb BordaTexto = 0x98B4D1;
inline constexpr QRgb BordaCheckBox = 0x5F8EDE;
inline constexpr QRgb FundoLabel = 0xCDDDED;
inline constexpr QRgb BordaLabel = 0x98B4D1;
inline constexpr QRgb FundoLabelHora = 0xE0E5EC;
inline constexpr QRgb BordaLabelHora = 0x9EAFC7;

// "#rrggbb" for style sheets.
inline QString Css(QRgb p_Cor) {
    // name() keeps leading zeros: 0x002B55 becomes "#002b55".
    return QColor(p_Cor).name();
}

inline QFont Verdana(bool p_Negrito) {
    // The 9 is a size in points, so the height in pixels depends on the screen's resolution.
    QFont fonte(QStringLiteral("Verdana"), 9);
    fonte.setBold(p_Negrito);
    return fonte;
}

inline QFont Arial() {
    return QFont(QStringLiteral("Arial"), 9);
}
} // namespace EstiloTI
