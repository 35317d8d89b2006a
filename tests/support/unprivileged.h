#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirelo::test {

// Runs a program as an ordinary user. Tests of permission refusals need one, and CI runs as root,
// whom the system lets read and write anything. As root the program runs under setpriv as
// "nobody"; as any other user it simply runs.
struct UnprivilegedRun
{
    bool ran = false; // false: could not be run that way, `whyNot` says why
    QString whyNot;
    int exitCode = -1;
    QByteArray output; // standard output
};

UnprivilegedRun runUnprivileged(const QString& program, const QStringList& arguments,
                                int timeoutMs = 30000);

// Makes a folder and every folder above it up to `top` (exclusive) traversable by other users,
// so that a program running as "nobody" reaches what the test prepared inside a private
// temporary folder.
void openUpForOthers(const QString& top, const QString& folder);

} // namespace mirelo::test
