/*
 * Holds a window at a fixed outer size by an event filter that recomputes the client size on each
 * show.
 */
#include "common/outersize.h"

#include "common/twips.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace mirelo {

namespace {

class OuterSizeKeeper : public QObject
{
public:
    OuterSizeKeeper(QWidget* window, QSize outer)
        : QObject(window)
        , m_window(window)
        , m_outer(outer)
    {
        apply();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // The zero timer lets the show event finish before the frame is measured.
            QTimer::singleShot(0, this, &OuterSizeKeeper::apply);
        }
        return false;
    }

private:
    void apply()
    {
        // With a frame adding 16 by 39 pixels, an outer size of 400 by 300 leaves a client size of
        // 384 by 261.
        const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
        m_window->setFixedSize(QSize(twips(m_outer.width()), twips(m_outer.height())) - frame);
    }

    QWidget* m_window;
    QSize m_outer;
};

} // namespace

void keepOuterSize(QWidget* window, QSize outer)
{
    // The window is the keeper's parent and deletes it.
    new OuterSizeKeeper(window, outer);
}

} // namespace mirelo
