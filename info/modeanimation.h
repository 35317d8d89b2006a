#pragma once

#include <QtGlobal>

namespace mirelo {

// The brightness levels that the mode window animates. A fresh value is the state of a newly
// opened window; every tick of its timer makes one step.
struct ModeAnimation
{
    qint16 riseLevel = 0;   // samples[1]: mode 1, off gradually to on
    qint16 fallLevel = 256; // samples[2]: mode 2, on gradually to off
    qint16 pulseLevel = 0;  // samples[4]: modes 4 and 5, off to on and back
    bool pulseFalling = false;

    void step();
};

// The sample colour of a level as the platform's 0x00BBGGRR colour value: levels 0 to 255 are
// black to full red.
struct LevelColour
{
    int red = 0;
    int green = 0;
    int blue = 0;
};
LevelColour levelColour(int level);

} // namespace mirelo
