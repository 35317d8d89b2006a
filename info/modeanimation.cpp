#include "info/modeanimation.h"

namespace mirelo {

void ModeAnimation::step()
{
    // The wrap tests are deliberately uneven (255 and 0 rather than 256 and 0): the rising
    // sample never reaches full red, the falling one restarts at 255 and never shows black.
    RiseLevel = static_cast<qint16>(RiseLevel + 32);
    if (RiseLevel >= 255) {
        RiseLevel = 0;
    }

    FallLevel = static_cast<qint16>(FallLevel - 32);
    if (FallLevel <= 0) {
        FallLevel = 255;
    }

    if (!PulseFalling) {
        PulseLevel = static_cast<qint16>(PulseLevel + 32);
        if (PulseLevel >= 223) {
            PulseFalling = true;
        }
    } else {
        PulseLevel = static_cast<qint16>(PulseLevel - 32);
        if (PulseLevel <= 0) {
            PulseFalling = false;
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
