#pragma once

#include <QRect>

namespace mirelo {

// Layout figures are kept in twips; 15 twips make one device-independent pixel and Qt scales
// those for high-DPI screens.
inline constexpr int twipsPerPixel = 15;

constexpr int twips(int value)
{
    return value >= 0 ? (2 * value + twipsPerPixel) / (2 * twipsPerPixel)
                      : -((-2 * value + twipsPerPixel) / (2 * twipsPerPixel));
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace mirelo
