#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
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

FileSaveResult saveWholeFile(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty()) {
        return saveFailure(SaveProblem::NoName, false);
    }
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
}

} // namespace mirelo
