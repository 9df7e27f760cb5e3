#pragma once

#include <cstdint>

// Counts the pthread mutex and reader/writer lock acquisitions and the yields and sleeps the
// calling thread makes while it is armed. The unit replaces those C library entries for the whole
// process (forwarding to glibc's own), so a juce::CriticalSection, std::mutex, juce::WaitableEvent
// or spin lock that gives up its time slice inside a loaded plug-in is seen as well; a lock-free
// juce::SpinLock try is not. Per thread, like the allocation counter; built with
// TMVHOST_INTERPOSE_LOCKS=0 (under a sanitizer, which intercepts these itself) it stays at zero.

/** What one armed stretch saw. */
struct LockCounts
{
    std::uint64_t locks = 0;    // blocking mutex and reader/writer lock calls
    std::uint64_t tryLocks = 0; // trylock calls, which never wait
    std::uint64_t waits = 0;    // sched_yield and nanosleep calls
};

/** Starts counting on the calling thread from zero; with traced set, the call stacks of the
    blocking lock calls seen are also kept, while room is left (see CallTraces.h). */
void armLockCounter (bool traced = false) noexcept;

/** Stops counting on the calling thread and returns what it saw since it was armed. */
LockCounts disarmLockCounter() noexcept;

/** True when a loaded library's lock call reaches the counter: the dynamic linker resolves
    pthread_mutex_lock to this executable's definition. */
bool lockCounterIsActive() noexcept;

constexpr int maxCountedLockObjects = 8;

/** The distinct lock objects (addresses) the calling thread locked in its last armed stretch, at
    most maxCountedLockObjects of them; returns their number. */
int lockObjectsSeen (const void* const*& objects) noexcept;
