/*
 * Looks up the display texts of a numbered mode in two parallel tables and translates them on each
 * call, so they follow the translators installed at that moment.
 */
#include "ledmode.h"

#include <QCoreApplication>

#include <array>

namespace mirelo {

namespace {

// The position is the mode number, so the order matters here and in legendTexts. The macro only
// marks a text for extraction.
constexpr std::array<const char*, namedModeCount> listTexts{
    QT_TRANSLATE_NOOP("mirelo::LedMode", "0 - all off"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "1 - off>on"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "2 - on>off"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "3 - all on"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "4 - off>on>off"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "5 - auto"),
};

constexpr std::array<const char*, namedModeCount> legendTexts{
    QT_TRANSLATE_NOOP("mirelo::LedMode", "0 : 消灯モード"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "1 : 消灯⇒点灯モード"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "2 : 点灯⇒消灯モード"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "3 : 点灯モード"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "4 : 消灯⇒点灯⇒消灯モード"),
    QT_TRANSLATE_NOOP("mirelo::LedMode", "5 : 消灯⇒点灯⇒消灯 自動モード"),
};

// The range check guards the array access. The context string must equal the one in the tables'
// macros, or no translation is found.
QString named(const std::array<const char*, namedModeCount>& texts, int mode)
{
    return mode >= 0 && mode < namedModeCount
               ? QCoreApplication::translate("mirelo::LedMode",
                                             texts[static_cast<std::size_t>(mode)])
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
