#pragma once

#include <QString>

namespace mirelo::platform {

// Everything that differs between Windows and the rest sits behind these few functions.

// The Windows folder: GetWindowsDirectoryW on Windows; elsewhere $WINDIR when set, else the
// program's per-user data folder. Never ends in a separator (except a bare root).
QString windowsFolder();

// The folder of the running executable.
QString programFolder();

// The per-user folder for run-time files such as the single-instance lock.
QString runtimeFolder();

// Settings of the window system that must be made before the application object exists.
// On X11: repaints go to the X server inside their requests rather than through shared memory.
// With shared memory Qt waits for the server (a round trip, two wake-ups) before every repaint
// of an area it has just sent, which the status bar's progress and the preview's LEDs do many
// times a second, each time in the middle of an exchange with the kit. A value of the user's
// own for the same setting is kept. Nothing elsewhere.
void prepareWindowSystem();

// Where the running instance listens for a second start: a local socket that only this user
// can reach. Elsewhere than on Windows it lies in the per-user runtime folder when only this
// user may enter that folder (it is theirs, mode 0700), or else in a folder of the user's own
// made for it in the temp folder, mode 0700; empty when neither can be had, and then there is
// no hand-over. On Windows it is a named pipe's name, the pipe open to this user alone.
QString handOverSocketName();

} // namespace mirelo::platform
