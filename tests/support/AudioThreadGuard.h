#pragma once

namespace tmvtest
{
/** Test-only proof that code run on one thread neither allocates nor takes a waiting lock.

    While a guard is alive, the thread that constructed it counts every heap allocation and release
    (malloc, calloc, realloc, the aligned allocators, and with them every operator new and delete;
    under AddressSanitizer and ThreadSanitizer through the sanitizer's allocator hooks) and every
    lock acquisition that may wait (pthread mutex lock and timed lock, reader/writer read and write
    locks, semaphore waits, pthread spin locks; juce::CriticalSection and std::mutex end in the
    pthread mutex). Single tries (trylock, sem_trywait) are counted apart: one try never waits.
    Other threads are never counted. Guards nest; the innermost one counts.

    Arm it on the audio thread around the call under test, e.g. around processBlock:
        tmvtest::AudioThreadGuard guard;
        holder.processBlock (buffer);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe(); */
class AudioThreadGuard
{
public:
    AudioThreadGuard() noexcept;
    ~AudioThreadGuard();

    /** Stops counting on this thread before destruction (so the test's own checks are not counted). */
    void disarm() noexcept;

    long getAllocations() const noexcept { return allocations; }
    long getDeallocations() const noexcept { return deallocations; }
    long getLockAcquisitions() const noexcept { return lockAcquisitions; }
    long getTryLocks() const noexcept { return tryLocks; }

    /** No allocation, no release and no waiting lock. */
    bool isClean() const noexcept { return allocations == 0 && deallocations == 0 && lockAcquisitions == 0; }

    /** The counts as text, for failure messages (call after disarm: it allocates). */
    const char* describe();

    /** Whether this binary really counts: allocates, frees and locks once under a guard of its
        own and reports whether all three were seen. A test binary that relies on the guard can
        assert it once, so a link in which the hooks are missing cannot pass silently. */
    static bool verifyCounting();

private:
    friend struct GuardCounting;

    long allocations = 0;
    long deallocations = 0;
    long lockAcquisitions = 0;
    long tryLocks = 0;
    AudioThreadGuard* previous = nullptr;
    bool armed = false;
    char text[160] {};

    AudioThreadGuard (const AudioThreadGuard&) = delete;
    AudioThreadGuard& operator= (const AudioThreadGuard&) = delete;
};
} // namespace tmvtest
