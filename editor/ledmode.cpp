/*
 * Looks up an LED mode's display text: both functions pass their own table to one range-checked
 * helper.
 */
#include "editor/ledmode.h"

#include <array>

namespace mirelo {

namespace {

constexpr std::array<const char16_t*, namedModeCount> listTexts{
    u"0 - all off", u"1 - off>on", u"2 - on>off", u"3 - all on", u"4 - off>on>off", u"5 - auto",
};

constexpr std::array<const char16_t*, namedModeCount> legendTexts{
    u"0 : 消灯モード", u"1 : 消灯⇒点灯モード",      u"2 : 点灯⇒消灯モード",
    u"3 : 点灯モード", u"4 : 消灯⇒点灯⇒消灯モード", u"5 : 消灯⇒点灯⇒消灯 自動モード",
};

QString named(const std::array<const char16_t*, namedModeCount>& texts, int mode)
{
    // Tested before the cast, because a negative mode would become a huge index; modes 6 and 7
    // also give a null QString.
    return mode >= 0 && mode < namedModeCount
               ? QString::fromUtf16(texts[static_cast<std::size_t>(mode)])
               : QString();
}

} // namespace

QString ledModeListText(int mode)
{
    return named(listTexts, mode);
}

QString ledModeLegendText(int mode)
{
    return named(legendTexts, mode);
}

} // namespace mirelo
