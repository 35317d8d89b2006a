#include "filetexts.h"

namespace mirelo::cli {

namespace {

QString readProblemText(ReadProblem problem)
{
    switch (problem) {
    case ReadProblem::None:
        break;
    case ReadProblem::NoName:
        return QStringLiteral("no file name");
    case ReadProblem::NotFound:
        return QStringLiteral("no such file");
    case ReadProblem::IsFolder:
        return QStringLiteral("it is a folder");
    case ReadProblem::NotRegular:
        return QStringLiteral("not a regular file (a device, a pipe or a socket), so it is not "
                              "read");
    case ReadProblem::TooLarge:
        return QStringLiteral("larger than 1 MiB; no pattern file is that large");
    case ReadProblem::CannotOpen:
        return QStringLiteral("cannot open it");
    case ReadProblem::ReadFailed:
        return QStringLiteral("reading it failed");
    }
    return {};
}

QString saveProblemText(SaveProblem problem)
{
    switch (problem) {
    case SaveProblem::None:
        break;
    case SaveProblem::NoName:
        return QStringLiteral("no file name");
    case SaveProblem::IsFolder:
        return QStringLiteral("a folder of that name is in the way");
    case SaveProblem::NotRegular:
        return QStringLiteral("something that is not a file (a device or a pipe) has that name");
    case SaveProblem::ForeignLink:
        return QStringLiteral("it is a link another user put in a shared folder; it is not "
                              "followed");
    case SaveProblem::FolderMissing:
        return QStringLiteral("the folder does not exist");
    case SaveProblem::FileReadOnly:
        return QStringLiteral("the file is read-only");
    case SaveProblem::FolderReadOnly:
        return QStringLiteral("the folder is not writable");
    case SaveProblem::CannotCreate:
        return QStringLiteral("cannot create the file");
    case SaveProblem::DiskFull:
        return QStringLiteral("the disk is full");
    case SaveProblem::WriteFailed:
        return QStringLiteral("writing failed");
    case SaveProblem::ReplaceFailed:
        return QStringLiteral("cannot put the new file in place of the old one");
    }
    return {};
}

QString withSystemError(QString text, const QString& systemError)
{
    if (!systemError.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(systemError);
    }
    return text;
}

} // namespace

QString formatName(PatternFormat format)
{
    switch (format) {
    case PatternFormat::Eep:
        return QStringLiteral(".eep");
    case PatternFormat::Bin:
        return QStringLiteral(".bin");
    case PatternFormat::Csv:
        break;
    }
    return QStringLiteral(".csv");
}

QString readFailureText(const QString& name, PatternFormat format, const PatternFileRead& read)
{
    if (!read.file.ok()) {
        return QStringLiteral("%1: cannot read: %2")
            .arg(name, withSystemError(readProblemText(read.file.problem), read.file.systemError));
    }
    return QStringLiteral("%1: not a %2 pattern: %3")
        .arg(name, formatName(format), read.contentError);
}

QString saveFailureText(const QString& name, const FileSaveResult& saved)
{
    QString text =
        QStringLiteral("%1: cannot write: %2")
            .arg(name, withSystemError(saveProblemText(saved.problem), saved.systemError));
    if (saved.oldFileKept) {
        text += QStringLiteral("; the file that was there is unchanged");
    }
    return text;
}

} // namespace mirelo::cli
