#pragma once

#include <QFont>

namespace mirelo {

// The window texts ask for the fonts by their Japanese Windows names; elsewhere these names map
// to installed Japanese fonts (proportional and fixed pitch).
QString proportionalFontName(); // "ＭＳ Ｐゴシック"
QString fixedFontName();        // "ＭＳ ゴシック"

// Call once after the application object exists.
void installFontSubstitutions();

QFont proportionalFont(int pointSize = 9, bool bold = false);
QFont fixedFont(int pointSize = 9, bool bold = false);

} // namespace mirelo
