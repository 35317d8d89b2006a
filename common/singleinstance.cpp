#include "singleinstance.h"

#include "platform.h"

namespace mirelo {

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(lockPath)
{
    // The lock lives as long as the program: it must never go stale by age, only when the
    // process that holds it is gone.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::tryAcquire()
{
    if (m_lock.tryLock(0)) {
        return true;
    }
    return m_lock.error() != QLockFile::LockFailedError;
}

QString SingleInstance::defaultLockPath()
{
    return platform::runtimeFolder() + QStringLiteral("/mirelo.lock");
}

} // namespace mirelo
