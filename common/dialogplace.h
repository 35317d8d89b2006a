#pragma once

class QWidget;

namespace mirelo {

// Centres a window over its owner (or its screen, when it has none), frames included, and keeps
// it on the owner's screen. The frames are known only once the window manager has mapped the
// windows: call it when the window shows, and once more right after.
void centreOnOwner(QWidget* window);

} // namespace mirelo
