#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace mirelo {

// `outer` moved, and made smaller down to `least`, until it lies inside `area` as far as it
// can; when even `least` does not fit, its top-left corner stays on the area.
QRect fitInside(QRect outer, QSize least, const QRect& area);

// The frame the window manager draws around a window, known once the window is shown and
// framed; none before.
QMargins frameMarginsOf(const QWidget& window);

// From now on every window of the program opens whole on its screen's available area, frame
// included: when a window shows, and again once the window manager has put its frame around it
// (the frame is known only then), it is made smaller where it must be (never below what its
// layout needs) and moved until its frame lies inside. The user's own moves and resizes after
// that are left alone. Once, at start-up, with the application made.
void keepWindowsOnScreen();

// `window`, not yet shown, opens with its frame's top-left corner at `frameTopLeft` (and on the
// screen, with keepWindowsOnScreen()): before the first showing only the inner place can be set,
// and the frame is put where it belongs once it is known.
void placeFrameAt(QWidget& window, QPoint frameTopLeft);

} // namespace mirelo
