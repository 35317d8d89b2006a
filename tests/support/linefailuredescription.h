#pragma once

#include "linefailure.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mirelo::test {

// A line failure as a failed check reports it, for whoever reads the test's output.
inline QString describe(const LineFailure& failure)
{
    return QStringLiteral("%1: kind %2, %3, \"%4\"")
        .arg(failure.device)
        .arg(static_cast<int>(failure.kind))
        .arg(failure.errorName(), failure.systemReason);
}

inline QString describe(const QList<LineFailure>& failures)
{
    QStringList lines;
    for (const LineFailure& failure : failures) {
        lines << describe(failure);
    }
    return lines.join(u'\n');
}

} // namespace mirelo::test
