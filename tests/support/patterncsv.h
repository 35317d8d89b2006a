#pragma once

#include <QByteArray>

namespace mirelo::test {

// The header line of a pattern's .csv file.
inline const QByteArray csvHeader =
    "LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,LED4 mode,LED4 time";

// The header and 64 steps of "0,1" for every LED, with `line` (2 to 65) replaced when given.
inline QByteArray csvWith(int line = 0, const QByteArray& replacement = {})
{
    QByteArray text = csvHeader + '\n';
    for (int l = 2; l <= 65; ++l) {
        text += (l == line ? replacement : QByteArray("0,1,0,1,0,1,0,1")) + '\n';
    }
    return text;
}

} // namespace mirelo::test
