#pragma once

#include <QRect>

class QWidget;

namespace mirelo {

class MainWindow;

// Where the main window opens: where it was last closed (its size, its frame's place,
// maximised or not) when that place still lies on one of the screens and the window fits there;
// otherwise its drawn place and size, moved and made smaller (never below what its controls
// need) until the whole window, frame and status bar included, is on the screen's free area.
// Call it before the window is first shown; the window manager's frame is known only once it
// is shown, and the place is checked again then (keepWindowsOnScreen()).
void placeMainWindow(MainWindow& window);

// Kept in the per-user settings when the window closes.
void rememberMainWindowPlace(const MainWindow& window);

} // namespace mirelo
