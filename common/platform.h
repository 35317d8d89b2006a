#pragma once

#include <QString>

namespace mirelo::platform {

// Everything that differs between Windows and the rest sits behind these few functions.

// The Windows folder: GetWindowsDirectoryW on Windows; elsewhere $WINDIR when set, else the
// program's per-user data folder. Never ends in a separator (except a bare root).
QString windowsFolder();

// The folder of the running executable.
QString programFolder();

// The folder for the single-instance lock and the hand-over socket: one that only this user
// may enter, list or write into (theirs, not a link, mode 0700), so that nothing another user
// can create there decides whether the program starts or whom it talks to. The per-user runtime
// folder when it passes that test; else a folder of the user's own made for it in the temp
// folder ("mirelo-<uid>"), when that passes it; empty when neither can be had. On Windows the
// per-user runtime folder.
QString privateRuntimeFolder();

// Makes the folder `path` (and any missing folder above it) and keeps it for this user alone:
// made with mode 0700, or, when it exists and is the user's own, narrowed to 0700. For the
// folders of files that hold the user's work. False when it is not a folder of the user's own
// afterwards (a link to one counts as the folder).
bool makePrivateFolder(const QString& path);

// Settings of the window system that must be made before the application object exists.
// On X11: repaints go to the X server inside their requests rather than through shared memory.
// With shared memory Qt waits for the server (a round trip, two wake-ups) before every repaint
// of an area it has just sent, which the status bar's progress and the preview's LEDs do many
// times a second, each time in the middle of an exchange with the kit. A value of the user's
// own for the same setting is kept. Nothing elsewhere.
void prepareWindowSystem();

// Where the running instance listens for a second start: a local socket that only this user
// can reach, in privateRuntimeFolder(); empty when there is none, and then there is no
// hand-over. On Windows it is a named pipe's name, the pipe open to this user alone.
QString handOverSocketName();

} // namespace mirelo::platform
