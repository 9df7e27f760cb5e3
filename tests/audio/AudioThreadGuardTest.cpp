/*
 * Checks that AudioThreadGuard counts heap and lock operations made by the thread that armed it,
 * and nothing else. A table pairs small actions with the least counts each must cause, and one
 * test runs every row under a fresh guard. The remaining tests cover the guard's limits: after
 * disarming, on another thread, and when guards are nested. Throughout, a guard is armed by
 * construction and disarmed before its counts are read.
 */
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <semaphore.h>
#include <thread>

namespace
{
// Volatile, so the compiler must perform the stores and cannot drop an allocation whose result is
// otherwise unused.
void* volatile sink = nullptr;

struct GuardCase
{
    const char* name;
    void (*action)();
    long allocations;     // at least
    long deallocations;   // at least
    long locks;           // at least
    // Compared exactly, unlike the counts, which are lower bounds because a library may allocate
    // or lock more often than the action shows.
    bool clean;
};

void newAndDelete()
{
    sink = new int (7);
    delete static_cast<int*> (sink);
}

void mallocAndFree()
{
    sink = std::malloc (64);
    std::free (sink);
}

// calloc and realloc each count as an allocation, hence the minimum of 2 in the table.
void callocReallocFree()
{
    sink = std::calloc (4, 16);
    sink = std::realloc (sink, 4096);
    std::free (sink);
}

void audioBufferResize()
{
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.setSize (2, 100000);
}

void stdMutex()
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock (mutex);
}

void juceCriticalSection()
{
    static juce::CriticalSection section;
    const juce::ScopedLock lock (section);
}

void juceReadLock()
{
    static juce::ReadWriteLock rw;
    const juce::ScopedReadLock lock (rw);
}

void semaphoreWait()
{
    sem_t semaphore;
    // The initial count of 1 lets sem_wait return at once; with 0 this single thread would block
    // forever.
    sem_init (&semaphore, 0, 1);
    sem_wait (&semaphore);
    sem_destroy (&semaphore);
}

void spinTryOnly()
{
    static juce::SpinLock spin;
    // tryEnter gives up instead of waiting, so the row expects a clean guard. exit may run only
    // after a successful try.
    if (spin.tryEnter())
        spin.exit();
}

void plainArithmetic()
{
    volatile float x = 1.0f;
    for (int i = 0; i < 100; ++i)
        x = x * 1.0001f;
}

const GuardCase guardCases[] = {
    { "new and delete", newAndDelete, 1, 1, 0, false },
    { "malloc and free", mallocAndFree, 1, 1, 0, false },
    { "calloc, realloc, free", callocReallocFree, 2, 1, 0, false },
    { "AudioBuffer resize", audioBufferResize, 1, 1, 0, false },
    { "std::mutex", stdMutex, 0, 0, 1, false },
    { "juce::CriticalSection", juceCriticalSection, 0, 0, 1, false },
    { "juce::ReadWriteLock read", juceReadLock, 0, 0, 1, false },
    { "sem_wait", semaphoreWait, 0, 0, 1, false },
    { "SpinLock try", spinTryOnly, 0, 0, 0, true },
    { "arithmetic", plainArithmetic, 0, 0, 0, true },
};
} // namespace

TEST (AudioThreadGuard, CountsEachKindOfAllocationAndLock)
{
    for (const auto& row : guardCases)
    {
        tmvtest::AudioThreadGuard guard;
        row.action();
        // Disarm first: SCOPED_TRACE and failure messages build strings, which would add
        // allocations to the counts.
        guard.disarm();

        SCOPED_TRACE (row.name);
        EXPECT_GE (guard.getAllocations(), row.allocations) << guard.describe();
        EXPECT_GE (guard.getDeallocations(), row.deallocations) << guard.describe();
        EXPECT_GE (guard.getLockAcquisitions(), row.locks) << guard.describe();
        EXPECT_EQ (guard.isClean(), row.clean) << guard.describe();
    }
}

TEST (AudioThreadGuard, VerifiesItsOwnHooks)
{
    EXPECT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
}

TEST (AudioThreadGuard, CountsOnlyWhileArmed)
{
    tmvtest::AudioThreadGuard guard;
    guard.disarm();
    mallocAndFree();
    juceCriticalSection();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
}

TEST (AudioThreadGuard, IgnoresOtherThreads)
{
    // The other thread exists before the guard is armed and is released and awaited through
    // atomics only, so this thread itself neither allocates nor locks while armed.
    std::atomic<int> stage { 0 };
    // Spins until the main thread sets stage to 1, so its allocations and locks fall inside the
    // armed stretch.
    std::thread other ([&] {
        while (stage.load() == 0)
        {
        }

        for (int i = 0; i < 10; ++i)
        {
            mallocAndFree();
            juceCriticalSection();
        }

        stage = 2;
    });

    tmvtest::AudioThreadGuard guard;
    stage = 1;

    while (stage.load() != 2)
    {
    }

    // Joining stays outside the armed stretch, so whatever thread teardown does cannot be counted.
    guard.disarm();
    other.join();
    EXPECT_TRUE (guard.isClean()) << guard.describe();
}

TEST (AudioThreadGuard, InnermostGuardCountsAndOuterResumes)
{
    tmvtest::AudioThreadGuard outer;
    {
        tmvtest::AudioThreadGuard inner;
        mallocAndFree();
        inner.disarm();
        EXPECT_GE (inner.getAllocations(), 1);
    }
    // What the inner guard saw must not leak outwards. The outer one counts again once the inner
    // scope has closed.
    EXPECT_EQ (outer.getAllocations(), 0);
    mallocAndFree();
    outer.disarm();
    EXPECT_GE (outer.getAllocations(), 1);
}
