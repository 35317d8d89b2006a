#pragma once

#include <QLockFile>
#include <QString>

namespace mirelo {

// One running instance per user: a lock file in the per-user runtime folder. A lock left behind
// by a process that no longer runs is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());

    // False only when another running instance holds the lock. When the lock cannot be made at
    // all (no runtime folder, no space) the program still starts: refusing to run over a
    // missing lock file would help nobody.
    bool tryAcquire();

    static QString defaultLockPath();

private:
    QLockFile m_lock;
};

} // namespace mirelo
