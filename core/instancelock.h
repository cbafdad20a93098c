#pragma once

#include <QLockFile>
#include <memory>

// One running copy per program folder: the lock file "kwpalvex" in the root.
// A lock left by a process that died is taken over.
class InstanceLock
{
public:
    InstanceLock();
    // False when another live process holds the lock.
    bool tryAcquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
