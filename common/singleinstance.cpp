#include "singleinstance.h"

#include "platform.h"

namespace mirelo {

SingleInstance::SingleInstance(const QString& lockPath)
{
    if (lockPath.isEmpty()) {
        return;
    }
    m_lock = std::make_unique<QLockFile>(lockPath);
    // The lock lives as long as the program: it must never go stale by age, only when the
    // process that holds it is gone.
    m_lock->setStaleLockTime(0);
}

SingleInstance::Outcome SingleInstance::tryAcquire()
{
    if (!m_lock) {
        return Outcome::Unavailable;
    }
    if (m_lock->tryLock(0)) {
        return Outcome::Acquired;
    }
    return m_lock->error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                         : Outcome::Unavailable;
}

QString SingleInstance::defaultLockPath()
{
    const QString folder = platform::privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/mirelo.lock");
}

} // namespace mirelo
