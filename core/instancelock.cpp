/*
 * Wraps a QLockFile at a fixed path from AppPaths.
 */
#include "instancelock.h"

#include "apppaths.h"

InstanceLock::InstanceLock()
    : m_lock(std::make_unique<QLockFile>(AppPaths::path(QStringLiteral("kwpalvex"))))
{
}

bool InstanceLock::tryAcquire()
{
    // A lock this process already holds counts as success. tryLock(0) returns at once instead of
    // waiting.
    return m_lock->isLocked() || m_lock->tryLock(0);
}
