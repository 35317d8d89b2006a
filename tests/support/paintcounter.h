#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace mirelo::test {

// Delivers every repaint asked for so far. A widget asks for one with a posted event, which the
// repaint it stands for follows at once; so when the posted events are through, every paint that
// is coming has come, and a count can be read without waiting for a time.
inline void deliverPendingPaints()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace mirelo::test
