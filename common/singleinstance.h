#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace mirelo {

// One running instance per user: a lock file in the user's private runtime folder
// (platform::privateRuntimeFolder()). A lock left behind by a process that no longer runs is
// taken over.
class SingleInstance
{
public:
    enum class Outcome
    {
        // This is the only instance.
        Acquired,
        // Another running instance holds the lock.
        HeldElsewhere,
        // There is no lock to be had: no private folder, or the lock could not be made there
        // (no space). The program still starts, without a single-instance hand-over: refusing
        // to run over a missing lock file would help nobody.
        Unavailable,
    };

    // An empty `lockPath` is no lock at all.
    explicit SingleInstance(const QString& lockPath = defaultLockPath());

    Outcome tryAcquire();

    // "mirelo.lock" in the private runtime folder; empty when there is none.
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace mirelo
