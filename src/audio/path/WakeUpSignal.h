#pragma once

#include <semaphore.h>

namespace tmv
{
/** A counting wake-up: post() never allocates, locks or waits, so the audio thread may call it;
    wait() blocks the one worker thread until a post arrives. Each post releases one wait. */
class WakeUpSignal
{
public:
    WakeUpSignal() noexcept;
    ~WakeUpSignal();

    /** Any thread, lock-free. */
    void post() noexcept;

    /** Worker thread: blocks until a post is available and consumes it. */
    void wait() noexcept;

private:
    sem_t semaphore;

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;
};
} // namespace tmv
