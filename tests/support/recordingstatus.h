#pragma once

#include "common/statussink.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

namespace mirelo::test {

// Stands in for the status bar: keeps each panel's text and every write in order.
class RecordingStatus : public StatusSink
{
public:
    void setStatusText(int panel, const QString& text) override
    {
        history.append({panel, text});
        if (panel >= 1 && panel <= 4) {
            texts[static_cast<std::size_t>(panel - 1)] = text;
        }
    }
    QString text(int panel) const { return texts.at(static_cast<std::size_t>(panel - 1)); }

    std::array<QString, 4> texts;
    QList<QPair<int, QString>> history;
};

} // namespace mirelo::test
