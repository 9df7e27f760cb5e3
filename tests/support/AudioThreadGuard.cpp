/*
 * Counts the heap and lock calls that a thread makes while an AudioThreadGuard is armed on it. The
 * constructor makes the guard the thread's active one; the hooked functions report to
 * GuardCounting, which adds to that guard or does nothing if there is none, and the real
 * implementation then does the work. Guards nest like a stack, so the newest has to be disarmed
 * first. In sanitizer builds the heap counts come from installed hooks instead of replaced
 * functions.
 */
#include "support/AudioThreadGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TMVTEST_SANITIZER_ALLOCATOR 1
#else
 #define TMVTEST_SANITIZER_ALLOCATOR 0
#endif

namespace tmvtest
{
namespace
{
// The counting thread's innermost guard. Initial-exec TLS: reading it never calls into the
// dynamic loader, so the allocation and lock hooks below cannot recurse.
__attribute__ ((tls_model ("initial-exec"))) thread_local AudioThreadGuard* activeGuard = nullptr;
} // namespace

// Only the innermost guard counts, so an outer one misses what happens inside a nested one. The
// pointer is thread-local, so plain increments are enough. Nothing here may allocate or lock, as
// that would enter the hooks again.
struct GuardCounting
{
    static void allocation() noexcept
    {
        if (auto* g = activeGuard)
            ++g->allocations;
    }

    static void deallocation() noexcept
    {
        if (auto* g = activeGuard)
            ++g->deallocations;
    }

    static void lock() noexcept
    {
        if (auto* g = activeGuard)
            ++g->lockAcquisitions;
    }

    static void tryLock() noexcept
    {
        if (auto* g = activeGuard)
            ++g->tryLocks;
    }
};

AudioThreadGuard::AudioThreadGuard() noexcept
    : previous (activeGuard), armed (true)
{
    activeGuard = this;
}

AudioThreadGuard::~AudioThreadGuard()
{
    disarm();
}

void AudioThreadGuard::disarm() noexcept
{
    // Makes the destructor do nothing after an explicit disarm(). A second restore could bring
    // back a guard that is no longer the right one. Has to run on the thread that made the guard,
    // since activeGuard belongs to that thread.
    if (! armed)
        return;

    armed = false;
    activeGuard = previous;
}

bool AudioThreadGuard::verifyCounting()
{
    // Volatile, so that the compiler cannot drop the malloc() and free() pair and leave the counts
    // at zero.
    static void* volatile sink = nullptr;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;

    AudioThreadGuard guard;
    sink = std::malloc (32);
    std::free (sink);
    pthread_mutex_lock (&mutex);
    pthread_mutex_unlock (&mutex);
    guard.disarm();

    return guard.allocations > 0 && guard.deallocations > 0 && guard.lockAcquisitions > 0;
}

const char* AudioThreadGuard::describe()
{
    // Formats into the existing text buffer, so the next call overwrites what the returned pointer
    // shows.
    std::snprintf (text, sizeof (text), "allocations %ld, deallocations %ld, waiting locks %ld, tries %ld",
                   allocations, deallocations, lockAcquisitions, tryLocks);
    return text;
}
} // namespace tmvtest

using tmvtest::GuardCounting;

//==============================================================================
// Heap: the sanitizers own the allocator and report to installed hooks; otherwise this binary
// replaces the C allocator entry points and forwards them to glibc's own implementations.
#if TMVTEST_SANITIZER_ALLOCATOR

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
void onSanitizerMalloc (const volatile void*, std::size_t) { GuardCounting::allocation(); }
void onSanitizerFree (const volatile void*) { GuardCounting::deallocation(); }

// Exists for its initializer, which installs the hooks during static initialisation. Allocations
// before that go uncounted.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
} // namespace

#else

extern "C"
{
// These names reach glibc's allocator directly. Looking it up with dlsym() could allocate and so
// call malloc() again.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    GuardCounting::allocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    GuardCounting::allocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counts as one allocation whether the block grows in place, moves or is new. The release of
    // an old block is not counted.
    GuardCounting::allocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    // free (nullptr) releases nothing, so it is not counted.
    if (pointer != nullptr)
        GuardCounting::deallocation();

    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    GuardCounting::allocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    GuardCounting::allocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // The alignment has to be a power of two and at least the size of a pointer. With 8-byte
    // pointers, 4 is too small, 24 fails because 24 & 23 is 16, and 16 passes because 16 & 15 is
    // 0. A refused call is not counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    GuardCounting::allocation();
    void* block = __libc_memalign (alignment, size);

    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}
} // extern "C"

#endif

//==============================================================================
// Locks: this binary's definitions count and forward to the next definition in the lookup order
// (the sanitizer's interceptor when there is one, else glibc's).
namespace
{
// Two threads may both find the cache empty, but they store the same address, so no lock is
// needed. A lock here would enter the hooks again.
template <typename Function>
Function nextDefinition (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_release);
    }

    return function;
}

// Each expansion has its own cache, which is constant-initialised and so needs no run-time guard.
// The call is counted before it is forwarded, so one that fails or times out counts as well.
#define TMVTEST_FORWARD(counter, returnType, name, params, args) \
    extern "C" returnType name params                            \
    {                                                            \
        using Function = returnType (*) params;                  \
        static std::atomic<Function> real { nullptr };           \
        GuardCounting::counter();                                \
        return nextDefinition (real, #name) args;                \
    }
} // namespace

// Calls that may wait count as lock, the timed ones and the semaphore waits included. Those that
// return at once count as tryLock.
TMVTEST_FORWARD (lock, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
TMVTEST_FORWARD (lock, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
TMVTEST_FORWARD (tryLock, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
TMVTEST_FORWARD (lock, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
TMVTEST_FORWARD (lock, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
TMVTEST_FORWARD (lock, int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))
TMVTEST_FORWARD (lock, int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))
TMVTEST_FORWARD (tryLock, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
TMVTEST_FORWARD (tryLock, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
TMVTEST_FORWARD (lock, int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
TMVTEST_FORWARD (lock, int, sem_wait, (sem_t * s), (s))
TMVTEST_FORWARD (lock, int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
TMVTEST_FORWARD (tryLock, int, sem_trywait, (sem_t * s), (s))
