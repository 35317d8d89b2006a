#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirelo {

namespace {

#ifndef Q_OS_WIN
FileLook lookFromStat(const struct stat& st)
{
    FileLook look;
    look.exists = true;
    look.regular = S_ISREG(st.st_mode);
    look.size = static_cast<qint64>(st.st_size);
    if (S_ISDIR(st.st_mode)) {
        look.kind = FileKind::Folder;
    } else if (S_ISFIFO(st.st_mode)) {
        look.kind = FileKind::Pipe;
    } else if (S_ISSOCK(st.st_mode)) {
        look.kind = FileKind::Socket;
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        look.kind = FileKind::Device;
    } else if (!look.regular) {
        look.kind = FileKind::Special;
    }
    return look;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

FileReadResult readFailure(ReadProblem problem, QString systemError = {})
{
    FileReadResult result;
    result.problem = problem;
    result.systemError = std::move(systemError);
    return result;
}

FileSaveResult saveFailure(SaveProblem problem, bool oldFileKept, QString systemError = {})
{
    return {problem, std::move(systemError), oldFileKept};
}

#ifdef Q_OS_WIN
// After QSaveFile refused to create its file: the most likely cause.
SaveProblem openFailureProblem(const QString& name)
{
    // A link is saved beside the file it names, so that file's folder is the one that matters.
    QFileInfo target(name);
    if (target.isDir()) {
        return SaveProblem::IsFolder;
    }
    if (target.exists()) {
        target.setFile(target.canonicalFilePath());
    }
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) {
        return SaveProblem::FolderMissing;
    }
    if (target.exists() && !target.isWritable()) {
        return SaveProblem::FileReadOnly;
    }
    if (!folder.isWritable()) {
        return SaveProblem::FolderReadOnly;
    }
    return SaveProblem::CannotCreate;
}

#endif

} // namespace

FileLook lookAtFile(const QString& name)
{
    if (name.isEmpty()) {
        return {};
    }
#ifdef Q_OS_WIN
    const QFileInfo info(name);
    FileLook look;
    look.exists = info.exists();
    look.regular = info.isFile();
    look.size = look.regular ? info.size() : 0;
    if (info.isDir()) {
        look.kind = FileKind::Folder;
    } else if (look.exists && !look.regular) {
        look.kind = FileKind::Special;
    }
    return look;
#else
    struct stat st = {};
    if (::stat(QFile::encodeName(name).constData(), &st) != 0) {
        FileLook look;
        look.systemError = systemText(errno);
        return look;
    }
    return lookFromStat(st);
#endif
}

ReadRefusal readRefusal(const FileLook& look)
{
    if (!look.exists) {
        return ReadRefusal::None;
    }
    if (!look.regular) {
        return ReadRefusal::NotAFile;
    }
    if (look.size > largestReadableFileSize) {
        return ReadRefusal::TooLarge;
    }
    return ReadRefusal::None;
}

bool refusesReplacing(const FileLook& look)
{
    return look.exists && !look.regular;
}

ReadOpening openForReading(const QString& name, QFile& file)
{
    ReadOpening opening;
    const FileLook look = lookAtFile(name);
    if (!look.exists) {
        opening.systemError = look.systemError;
        return opening;
    }
    if (const ReadRefusal refusal = readRefusal(look); refusal != ReadRefusal::None) {
        opening.outcome = ReadOpening::Outcome::Refused;
        opening.refusal = refusal;
        opening.look = look;
        return opening;
    }
#ifdef Q_OS_WIN
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly)) {
        opening.systemError = file.errorString();
        return opening;
    }
#else
    // The name may stand for something else by now: O_NONBLOCK keeps the open of a pipe from
    // waiting for a writer, O_NOCTTY keeps a terminal from becoming ours, and what was opened
    // is looked at again before anything reads from it.
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        opening.systemError = systemText(errno);
        return opening;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        opening.systemError = systemText(errno);
        ::close(fd);
        return opening;
    }
    const FileLook opened = lookFromStat(st);
    if (const ReadRefusal refusal = readRefusal(opened); refusal != ReadRefusal::None) {
        ::close(fd);
        opening.outcome = ReadOpening::Outcome::Refused;
        opening.refusal = refusal;
        opening.look = opened;
        return opening;
    }
    file.setFileName(name);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        opening.systemError = file.errorString();
        ::close(fd);
        return opening;
    }
#endif
    opening.outcome = ReadOpening::Outcome::Opened;
    return opening;
}

FileReadResult readWholeFile(const QString& name, qint64 limit)
{
    if (name.isEmpty()) {
        return readFailure(ReadProblem::NoName);
    }
    const FileLook look = lookAtFile(name);
    if (!look.exists) {
        return readFailure(ReadProblem::NotFound, look.systemError);
    }
    if (!look.regular) {
        return readFailure(look.kind == FileKind::Folder ? ReadProblem::IsFolder
                                                         : ReadProblem::NotRegular);
    }
    if (look.size > limit) {
        return readFailure(ReadProblem::TooLarge);
    }
    QFile file;
    const ReadOpening opening = openForReading(name, file);
    if (opening.outcome == ReadOpening::Outcome::Refused) {
        // It came to stand for something else after the look above.
        return readFailure(ReadProblem::NotRegular);
    }
    if (opening.outcome != ReadOpening::Outcome::Opened) {
        return readFailure(ReadProblem::CannotOpen, opening.systemError);
    }
    FileReadResult result;
    // One byte past the limit tells a file that grew since the look above.
    char chunk[16384];
    while (result.bytes.size() <= limit) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            return readFailure(ReadProblem::ReadFailed, file.errorString());
        }
        if (got == 0) {
            return result;
        }
        result.bytes.append(chunk, static_cast<qsizetype>(got));
    }
    return readFailure(ReadProblem::TooLarge);
}

#ifndef Q_OS_WIN
namespace {

// What the name finally stands for once its links are followed, and how it was reached.
struct SaveTarget
{
    QByteArray path;
    // Whether something is there; then what it is.
    bool exists = false;
    struct stat st = {};
    // A link the kernel's protected_symlinks would not follow: in a sticky folder every user
    // may write into, owned neither by this user nor by the folder's owner.
    bool refusedLink = false;
    int error = 0;
};

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return ".";
    }
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

SaveTarget findSaveTarget(const QByteArray& name)
{
    SaveTarget target;
    target.path = name;
    // Links are followed here rather than by the system, so that each one is judged.
    for (int depth = 0; depth < 40; ++depth) {
        if (::lstat(target.path.constData(), &target.st) != 0) {
            target.error = errno;
            return target;
        }
        if (!S_ISLNK(target.st.st_mode)) {
            target.exists = true;
            return target;
        }
        struct stat folder = {};
        const QByteArray folderPath = folderOf(target.path);
        if (::stat(folderPath.constData(), &folder) != 0) {
            target.error = errno;
            return target;
        }
        const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
        if (shared && target.st.st_uid != ::geteuid() && target.st.st_uid != folder.st_uid) {
            target.refusedLink = true;
            return target;
        }
        QByteArray link(4096, '\0');
        const ssize_t length = ::readlink(target.path.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            target.error = length < 0 ? errno : ENAMETOOLONG;
            return target;
        }
        link.truncate(length);
        target.path = link.startsWith('/') ? link : folderPath + '/' + link;
    }
    target.error = ELOOP;
    return target;
}

SaveProblem problemOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return SaveProblem::DiskFull;
    case ENOENT:
    case ENOTDIR:
        return SaveProblem::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
        return SaveProblem::FolderReadOnly;
    case EISDIR:
        return SaveProblem::IsFolder;
    default:
        return SaveProblem::CannotCreate;
    }
}

bool writeAll(int fd, const char* data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

// Writes `bytes` to `fd` from the start, syncs it and closes it; every step is checked, since
// a full disk may show only at the sync or the close. The error, or 0.
int writeSyncClose(int fd, const QByteArray& bytes)
{
    int error = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size(), 0) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

FileSaveResult failure(SaveProblem problem, bool oldFileKept, int error)
{
    return {problem, error ? systemText(error) : QString(), oldFileKept};
}

// The mode a file made now gets: what is allowed to everyone but the umask takes away.
mode_t newFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The usual save: a new file beside the target, whole and synced, then renamed over it. The
// new file gets the old one's mode, owner and group. Nothing when the owner or group cannot be
// given (the caller then writes in place).
std::optional<FileSaveResult> replaceFile(const SaveTarget& target, const QByteArray& bytes)
{
    QByteArray temporary = target.path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure(problemOf(errno), target.exists, errno);
    }
    if (target.exists) {
        struct stat made = {};
        if (::fstat(fd, &made) != 0 ||
            ((made.st_uid != target.st.st_uid || made.st_gid != target.st.st_gid) &&
             ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0)) {
            ::close(fd);
            ::unlink(temporary.constData());
            return std::nullopt;
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    const mode_t mode = target.exists ? (target.st.st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return failure(SaveProblem::CannotCreate, target.exists, error);
    }
    if (const int error = writeSyncClose(fd, bytes)) {
        ::unlink(temporary.constData());
        return failure(error == ENOSPC || error == EDQUOT ? SaveProblem::DiskFull
                                                          : SaveProblem::WriteFailed,
                       target.exists, error);
    }
    // rename() replaces whatever the name stands for now, never following a link put there
    // meanwhile.
    if (::rename(temporary.constData(), target.path.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(SaveProblem::ReplaceFailed, target.exists, error);
    }
    syncFolder(folderOf(target.path));
    return FileSaveResult{};
}

// Copies what `from` holds from its start into `to`, which is synced. The error, or 0.
int copyContent(int from, int to)
{
    char chunk[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, chunk, sizeof chunk, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return ::fsync(to) == 0 ? 0 : errno;
        }
        if (!writeAll(to, chunk, got, offset)) {
            return errno;
        }
        offset += got;
    }
}

// The save that keeps the file itself, for a file with other hard links or one whose owner or
// group a new file could not get: the old content is copied aside first (beside it, synced),
// the new content written over the file, and the copy removed once the new content is whole
// and synced. On a failure the old content is written back from the copy.
FileSaveResult writeInPlace(const SaveTarget& target, const QByteArray& bytes)
{
    const int fd = ::open(target.path.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return failure(errno == EACCES || errno == EPERM || errno == EROFS
                           ? SaveProblem::FileReadOnly
                           : SaveProblem::CannotCreate,
                       true, errno);
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != target.st.st_dev || opened.st_ino != target.st.st_ino) {
        ::close(fd);
        return failure(SaveProblem::ReplaceFailed, true, 0);
    }
    QByteArray copyName = target.path + ".old-XXXXXX";
    const int copy = ::mkostemp(copyName.data(), O_CLOEXEC);
    if (copy < 0) {
        const int error = errno;
        ::close(fd);
        return failure(problemOf(error), true, error);
    }
    if (const int error = copyContent(fd, copy)) {
        ::close(copy);
        ::unlink(copyName.constData());
        ::close(fd);
        return failure(error == ENOSPC || error == EDQUOT ? SaveProblem::DiskFull
                                                          : SaveProblem::WriteFailed,
                       true, error);
    }
    int error = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size(), 0) || ::ftruncate(fd, bytes.size()) != 0 ||
        ::fsync(fd) != 0) {
        error = errno;
    }
    if (error != 0) {
        // The old content back, from the copy; the copy stays if even that fails.
        const bool restored = ::ftruncate(fd, 0) == 0 && copyContent(copy, fd) == 0;
        ::close(copy);
        ::close(fd);
        if (restored) {
            ::unlink(copyName.constData());
        }
        return failure(error == ENOSPC || error == EDQUOT ? SaveProblem::DiskFull
                                                          : SaveProblem::WriteFailed,
                       restored, error);
    }
    ::close(copy);
    ::unlink(copyName.constData());
    if (::close(fd) != 0) {
        return failure(SaveProblem::WriteFailed, false, errno);
    }
    return {};
}

} // namespace
#endif

FileSaveResult saveWholeFile(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty()) {
        return saveFailure(SaveProblem::NoName, false);
    }
#ifdef Q_OS_WIN
    const FileLook existing = lookAtFile(name);
    const bool existed = existing.regular;
    // QSaveFile would rename its new file over a device or a pipe; a folder it refuses itself.
    if (existing.exists && !existing.regular && existing.kind != FileKind::Folder) {
        return saveFailure(SaveProblem::NotRegular, false);
    }

    // No direct-write fallback: where the new file cannot be made beside the old one, writing
    // over the old one in place would lose it on a failure, so the save fails instead.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return saveFailure(openFailureProblem(name), existed, file.errorString());
    }
    // Qt buffers the writes, and commit() reports success after a flush that hit a full disk,
    // putting a short or empty file in place of the old one. So the flush is made and checked
    // here, and any failure abandons the new file before commit() can install it.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const SaveProblem problem = file.error() == QFileDevice::ResourceError
                                        ? SaveProblem::DiskFull
                                        : SaveProblem::WriteFailed;
        const QString systemError = file.errorString();
        file.cancelWriting();
        return saveFailure(problem, existed, systemError);
    }
    if (!file.commit()) {
        return saveFailure(SaveProblem::ReplaceFailed, existed, file.errorString());
    }
    return {};
#else
    const SaveTarget target = findSaveTarget(QFile::encodeName(name));
    if (target.refusedLink) {
        return saveFailure(SaveProblem::ForeignLink, true);
    }
    if (!target.exists && target.error != ENOENT) {
        return failure(problemOf(target.error), false, target.error);
    }
    if (target.exists) {
        if (S_ISDIR(target.st.st_mode)) {
            return saveFailure(SaveProblem::IsFolder, false);
        }
        // A new file renamed over a device or a pipe would put a plain file in its place.
        if (!S_ISREG(target.st.st_mode)) {
            return saveFailure(SaveProblem::NotRegular, false);
        }
        if (::access(target.path.constData(), W_OK) != 0) {
            return failure(SaveProblem::FileReadOnly, true, errno);
        }
        if (target.st.st_nlink > 1) {
            return writeInPlace(target, bytes);
        }
    }
    if (std::optional<FileSaveResult> replaced = replaceFile(target, bytes)) {
        return *replaced;
    }
    return writeInPlace(target, bytes);
#endif
}

FileSaveResult savePrivateFile(const QString& name, const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return saveWholeFile(name, bytes);
#else
    if (name.isEmpty()) {
        return saveFailure(SaveProblem::NoName, false);
    }
    SaveTarget target;
    target.path = QFile::encodeName(name);
    // Only the name's own kind matters (a link is not looked through): a folder cannot be
    // replaced, anything else is.
    if (::lstat(target.path.constData(), &target.st) == 0 && S_ISDIR(target.st.st_mode)) {
        return saveFailure(SaveProblem::IsFolder, false);
    }
    QByteArray temporary = target.path + ".XXXXXX";
    // mkostemp makes it 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure(problemOf(errno), false, errno);
    }
    if (const int error = writeSyncClose(fd, bytes)) {
        ::unlink(temporary.constData());
        return failure(error == ENOSPC || error == EDQUOT ? SaveProblem::DiskFull
                                                          : SaveProblem::WriteFailed,
                       false, error);
    }
    if (::rename(temporary.constData(), target.path.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(SaveProblem::ReplaceFailed, false, error);
    }
    syncFolder(folderOf(target.path));
    return {};
#endif
}

} // namespace mirelo
