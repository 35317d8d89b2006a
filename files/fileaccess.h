#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace mirelo {

// Pattern files are read and written whole, with the guards every front end needs.

// Every file this program writes is 733 bytes. Anything much larger is no pattern file, and
// the bound keeps a wrong choice (a disk image, a log that never ends) from holding the window
// while it is read.
inline constexpr qint64 largestReadableFileSize = 1024 * 1024;

// What may stand under a name.
enum class FileKind
{
    Regular,
    Folder,
    Pipe,
    Socket,
    Device,
    // Anything else that is no regular file.
    Special,
};

// What stands under a name, looked at without opening it; links are followed, so a link
// counts as what it points to.
struct FileLook
{
    bool exists = false;
    // A regular file, or a link to one.
    bool regular = false;
    // What it is, when it exists.
    FileKind kind = FileKind::Regular;
    qint64 size = 0;
    // When nothing could be looked at: the system's reason.
    QString systemError;
};

FileLook lookAtFile(const QString& name);

// Why Open does not read what the name stands for: anything but a regular file (a pipe would
// hold the window until someone writes into it, a device may never end), and a file above the
// bound. None for a file it reads, and when nothing of that name exists.
enum class ReadRefusal
{
    None,
    NotAFile,
    TooLarge,
};
ReadRefusal readRefusal(const FileLook& look);

// Whether a save must leave what the name stands for alone: anything that is there and is no
// regular file. False when nothing of that name exists or it is a regular file.
bool refusesReplacing(const FileLook& look);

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
    // For Refused: why, and what stands there.
    ReadRefusal refusal = ReadRefusal::None;
    FileLook look;
    // For NotOpened: the system's own text.
    QString systemError;
};

// Opens a file for reading without ever waiting on it. Only what readRefusal lets pass is
// opened at all (opening a device can act on it, a serial adapter's for instance), the open
// itself does not wait, and the opened file is looked at once more, so that a name that came
// to stand for a pipe in between is refused as well. On Opened, `file` is open for reading.
ReadOpening openForReading(const QString& name, QFile& file);

// The same guards for a whole-file read or save, with what went wrong as a kind rather than a
// text, so that each front end puts it in its own words.

enum class ReadProblem
{
    None,
    NoName,
    NotFound,
    IsFolder,
    // A pipe, a socket, a device: something that may never end or may block.
    NotRegular,
    TooLarge,
    CannotOpen,
    ReadFailed,
};

struct FileReadResult
{
    ReadProblem problem = ReadProblem::None;
    QByteArray bytes;
    // The system's own error text, when there is one.
    QString systemError;

    bool ok() const { return problem == ReadProblem::None; }
};

// Reads a regular file of at most `limit` bytes. Anything else is refused before a byte is read,
// so a name that turns out to be a pipe or a device never blocks the caller. A link to a regular
// file is read like the file.
FileReadResult readWholeFile(const QString& name, qint64 limit = largestReadableFileSize);

enum class SaveProblem
{
    None,
    NoName,
    IsFolder,
    // Something that is not a file stands under the name (a device, a pipe); a save would put a
    // plain file in its place.
    NotRegular,
    // The name is a symbolic link that another user put in a shared folder (sticky, writable
    // for everyone), owned neither by this user nor by the folder's owner: followed, it could
    // make the save replace any file of the user's. Refused, as the kernel's protected_symlinks
    // refuses following it.
    ForeignLink,
    FolderMissing,
    FileReadOnly,
    FolderReadOnly,
    CannotCreate,
    DiskFull,
    WriteFailed,
    ReplaceFailed,
};

struct FileSaveResult
{
    SaveProblem problem = SaveProblem::None;
    // The system's own error text, when there is one.
    QString systemError;
    // A file of that name was there before the save and is still there, unchanged.
    bool oldFileKept = false;

    bool ok() const { return problem == SaveProblem::None; }
};

// Writes `bytes` as the whole contents of the file, and keeps what it replaces. Usually the new
// file is written beside its target, synced, given the old file's mode, owner and group, and
// renamed into its place, so a save that fails leaves the file that was there byte for byte as
// it was. A file with more than one hard link, or whose owner or group the new file could not
// be given, is written in place instead, with a copy of its old content kept beside it until the
// new content is whole and synced (and written back on a failure), so that its owner, group and
// links stay. A symbolic link is followed and stays a link, except a link that the kernel's
// protected_symlinks would not follow (ForeignLink).
FileSaveResult saveWholeFile(const QString& name, const QByteArray& bytes);

// The same for a file that holds the user's work and is theirs alone (the recovery file): always
// made with mode 0600, and whatever stands under the name is replaced, never followed, so that a
// link put there cannot send the work anywhere else.
FileSaveResult savePrivateFile(const QString& name, const QByteArray& bytes);

} // namespace mirelo
