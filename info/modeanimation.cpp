#include "modeanimation.h"

namespace mirelo {

void ModeAnimation::step()
{
    // The wrap tests are deliberately uneven (255 and 0 rather than 256 and 0): the rising
    // sample never reaches full red, the falling one restarts at 255 and never shows black.
    riseLevel = static_cast<qint16>(riseLevel + 32);
    if (riseLevel >= 255) {
        riseLevel = 0;
    }

    fallLevel = static_cast<qint16>(fallLevel - 32);
    if (fallLevel <= 0) {
        fallLevel = 255;
    }

    if (!pulseFalling) {
        pulseLevel = static_cast<qint16>(pulseLevel + 32);
        if (pulseLevel >= 223) {
            pulseFalling = true;
        }
    } else {
        pulseLevel = static_cast<qint16>(pulseLevel - 32);
        if (pulseLevel <= 0) {
            pulseFalling = false;
        }
    }
}

LevelColour levelColour(int level)
{
    const auto value = static_cast<quint32>(level);
    return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>((value >> 16) & 0xFF)};
}

} // namespace mirelo
