#include "LockCounter.h"

#include "CallTraces.h"

#include <dlfcn.h>

namespace
{
// Static TLS of the executable, as in the allocation counter: reading it never locks or allocates.
thread_local bool armed = false;
thread_local bool tracing = false;
thread_local LockCounts counts;
thread_local const void* objects[maxCountedLockObjects];
thread_local int numObjects = 0;

inline void noteLock (const void* object) noexcept
{
    if (! armed || isRecordingCallTrace())
        return;

    ++counts.locks;

    if (tracing)
        recordCallTrace ("lock", 0);

    for (int i = 0; i < numObjects; ++i)
        if (objects[i] == object)
            return;

    if (numObjects < maxCountedLockObjects)
        objects[numObjects++] = object;
}

inline void noteTryLock() noexcept
{
    if (armed && ! isRecordingCallTrace())
        ++counts.tryLocks;
}

inline void noteWait() noexcept
{
    if (armed && ! isRecordingCallTrace())
        ++counts.waits;
}
} // namespace

#if TMVHOST_INTERPOSE_LOCKS

// No pthread or time header is included: the definitions below must be the only ones here, and
// the C linkage makes the opaque pointer types match glibc's. glibc keeps its own entries under
// the names below (the pthread ones only as compatibility versions, bound with .symver).
__asm__ (".symver tmvhostMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver tmvhostMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver tmvhostReadLock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver tmvhostWriteLock, __pthread_rwlock_wrlock@GLIBC_2.2.5");
__asm__ (".symver tmvhostTryReadLock, __pthread_rwlock_tryrdlock@GLIBC_2.2.5");
__asm__ (".symver tmvhostTryWriteLock, __pthread_rwlock_trywrlock@GLIBC_2.2.5");

extern "C"
{
int tmvhostMutexLock (void* mutex);
int tmvhostMutexTryLock (void* mutex);
int tmvhostReadLock (void* lock);
int tmvhostWriteLock (void* lock);
int tmvhostTryReadLock (void* lock);
int tmvhostTryWriteLock (void* lock);
int __sched_yield();
int __nanosleep (const void* request, void* remaining);

int pthread_mutex_lock (void* mutex)
{
    noteLock (mutex);
    return tmvhostMutexLock (mutex);
}

int pthread_mutex_trylock (void* mutex)
{
    noteTryLock();
    return tmvhostMutexTryLock (mutex);
}

int pthread_rwlock_rdlock (void* lock)
{
    noteLock (lock);
    return tmvhostReadLock (lock);
}

int pthread_rwlock_wrlock (void* lock)
{
    noteLock (lock);
    return tmvhostWriteLock (lock);
}

int pthread_rwlock_tryrdlock (void* lock)
{
    noteTryLock();
    return tmvhostTryReadLock (lock);
}

int pthread_rwlock_trywrlock (void* lock)
{
    noteTryLock();
    return tmvhostTryWriteLock (lock);
}

int sched_yield()
{
    noteWait();
    return __sched_yield();
}

int nanosleep (const void* request, void* remaining)
{
    noteWait();
    return __nanosleep (request, remaining);
}
}

#endif

void armLockCounter (bool traced) noexcept
{
    counts = {};
    numObjects = 0;
    tracing = traced;
    armed = true;
}

LockCounts disarmLockCounter() noexcept
{
    armed = false;
    tracing = false;
    return counts;
}

bool lockCounterIsActive() noexcept
{
#if TMVHOST_INTERPOSE_LOCKS
    // What a library loaded later binds to: the first definition in the global scope.
    return dlsym (RTLD_DEFAULT, "pthread_mutex_lock") == reinterpret_cast<void*> (&pthread_mutex_lock);
#else
    return false;
#endif
}

int lockObjectsSeen (const void* const*& seen) noexcept
{
    seen = objects;
    return numObjects;
}
