#pragma once

#include <QByteArray>
#include <QString>

namespace mirelo {

// Whole-file reads and writes for pattern files, with the guards every front end needs. The
// results say what went wrong as a kind, not as a text, so that the editor and the command-line
// program each put it in their own words.

// Far above any pattern file (the largest, a ".eep", is 733 bytes), low enough that a wrong
// name never fills the memory.
inline constexpr qint64 largestPatternFileSize = 1024 * 1024;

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
FileReadResult readWholeFile(const QString& name, qint64 limit = largestPatternFileSize);

enum class SaveProblem
{
    None,
    NoName,
    IsFolder,
    // Something that is not a file stands under the name (a device, a pipe); a save would put a
    // plain file in its place.
    NotRegular,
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

// Writes `bytes` as the whole contents of the file. The file is written beside its target and
// then put in its place, so a save that fails leaves the file that was there byte for byte as it
// was. A symbolic link is followed and stays a link; an existing file keeps its permissions.
FileSaveResult saveWholeFile(const QString& name, const QByteArray& bytes);

} // namespace mirelo
