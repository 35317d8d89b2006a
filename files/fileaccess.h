#pragma once

#include <QString>

class QFile;

namespace mirelo {

// Every file this program writes is 733 bytes. Anything much larger is no pattern file, and
// the bound keeps a wrong choice (a disk image, a log that never ends) from holding the window
// while it is read.
inline constexpr qint64 largestReadableFileSize = 1024 * 1024;

// What stands under a name, looked at without opening it; links are followed, so a link
// counts as what it points to.
struct FileLook
{
    bool exists = false;
    // A regular file, or a link to one.
    bool regular = false;
    qint64 size = 0;
    // For something that exists and is no regular file: what it is, in the user's words.
    QString kind;
    // When nothing could be looked at: the system's reason.
    QString systemError;
};

FileLook lookAtFile(const QString& name);

// Why Open does not read what the name stands for, in the user's words: anything but a regular
// file (a pipe would hold the window until someone writes into it, a device may never end),
// and a file above the bound. Empty for a file it reads, and when nothing of that name exists.
QString readRefusal(const FileLook& look);

// The reason readRefusal gives for a file of `size` bytes above the bound; a size below 0 is
// one that is not known (a file that grew while it was read).
QString sizeRefusal(qint64 size);

// Why a save does not put a file in the place of what the name stands for: anything that is
// there and is no regular file. Empty when nothing of that name exists or it is a regular file.
QString replaceRefusal(const FileLook& look);

struct ReadOpening
{
    enum class Outcome
    {
        Opened,
        // Nothing of that name, or nothing this user may open for reading.
        NotOpened,
        // Something readRefusal turns down.
        Refused,
    };
    Outcome outcome = Outcome::NotOpened;
    // For Refused: why, in the user's words.
    QString reason;
    // For NotOpened: the system's own text.
    QString systemError;
};

// Opens a file for reading without ever waiting on it. Only what readRefusal lets pass is
// opened at all (opening a device can act on it, a serial adapter's for instance), the open
// itself does not wait, and the opened file is looked at once more, so that a name that came
// to stand for a pipe in between is refused as well. On Opened, `file` is open for reading.
ReadOpening openForReading(const QString& name, QFile& file);

} // namespace mirelo
