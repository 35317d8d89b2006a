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

} // namespace mirelo::platform
