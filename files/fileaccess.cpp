#include "files/fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirelo {

namespace {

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

// Opens the file for reading. The name may be swapped for a pipe between the look at it and
// the open; opening without waiting and checking what was opened keeps that from blocking.
bool openRegularFile(QFile& file, const QString& name, FileReadResult& failure)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = readFailure(ReadProblem::CannotOpen, qt_error_string(errno));
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        failure = readFailure(ReadProblem::NotRegular);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failure = readFailure(ReadProblem::CannotOpen, file.errorString());
        return false;
    }
#else
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = readFailure(ReadProblem::CannotOpen, file.errorString());
        return false;
    }
#endif
    return true;
}

} // namespace

FileReadResult readWholeFile(const QString& name, qint64 limit)
{
    if (name.isEmpty()) {
        return readFailure(ReadProblem::NoName);
    }
    const QFileInfo info(name);
    if (!info.exists()) {
        return readFailure(ReadProblem::NotFound);
    }
    if (info.isDir()) {
        return readFailure(ReadProblem::IsFolder);
    }
    if (!info.isFile()) {
        return readFailure(ReadProblem::NotRegular);
    }
    if (info.size() > limit) {
        return readFailure(ReadProblem::TooLarge);
    }
    QFile file;
    FileReadResult result;
    if (!openRegularFile(file, name, result)) {
        return result;
    }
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

FileSaveResult saveWholeFile(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty()) {
        return saveFailure(SaveProblem::NoName, false);
    }
    const QFileInfo existing(name);
    const bool existed = existing.isFile();
    // QSaveFile would rename its new file over a device or a pipe; a folder it refuses itself.
    if (existing.exists() && !existing.isFile() && !existing.isDir()) {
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
}

} // namespace mirelo
