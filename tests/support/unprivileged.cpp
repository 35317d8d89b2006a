/*
 * Runs a program without root's rights and collects its exit code and standard output, and opens
 * folders so that such a program can reach its files.
 */
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace mirelo::test {

UnprivilegedRun runUnprivileged(const QString& program, const QStringList& arguments, int timeoutMs)
{
    UnprivilegedRun run;
    QString command = program;
    QStringList args = arguments;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            run.whyNot = QStringLiteral("running as root and setpriv is not installed");
            return run;
        }
        command = setpriv;
        // setpriv replaces itself with the program, so the exit status read below is the program's
        // own.
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), program} +
               arguments;
    }
    QProcess process;
    // Standard error goes straight to the test's own; only standard output is collected.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(command, args);
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        // The error text is taken before kill(), which can change it.
        run.whyNot = QStringLiteral("could not run %1: %2").arg(command, process.errorString());
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A nonzero exit code still counts as having run; only a crash does not.
    run.ran = process.exitStatus() == QProcess::NormalExit;
    if (!run.ran) {
        run.whyNot = QStringLiteral("%1 crashed").arg(program);
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

void openUpForOthers(const QString& top, const QString& folder)
{
    // Canonical paths resolve symbolic links, so the prefix test and the comparison with `root`
    // work on real paths.
    const QString root = QDir(top).canonicalPath();
    for (QString dir = QDir(folder).canonicalPath(); dir.startsWith(root);
         dir = QFileInfo(dir).path()) {
        // Adds read and search rights to those already set, never write. With top /tmp/t and
        // folder /tmp/t/a/b, this opens b, then a, then t itself before the loop ends.
        QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ExeOther | QFile::ReadOther |
                                       QFile::ExeGroup | QFile::ReadGroup);
        if (dir == root) {
            break;
        }
    }
}

} // namespace mirelo::test
