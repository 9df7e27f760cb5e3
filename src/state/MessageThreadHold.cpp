/*
 * Takes the message manager's lock for another thread with a limited wait, and remembers across
 * the process when that wait has failed.
 */
#include "state/MessageThreadHold.h"

#include <thread>

namespace tmv
{
namespace
{
std::atomic<bool> givenUp { false };
} // namespace

bool MessageThreadHold::hold()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Apart from a repeated hold, held stays false here, so release has nothing to undo.
    if (held || mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
        return true;

    if (givenUp.load())
        return false;

    // The lock's own wait is unbounded; a watchdog aborts it after the time-out.
    juce::WaitableEvent answered;
    std::thread watchdog ([this, &answered] {
        if (! answered.wait (timeoutMs))
            lock.abort();
    });

    held = lock.tryEnter();
    // Signalling before the join ends the watchdog's wait early; the join keeps answered alive
    // until the thread has finished with it.
    answered.signal();
    watchdog.join();

    if (! held)
        givenUp.store (true);

    return held;
}

void MessageThreadHold::release() noexcept
{
    if (held)
    {
        lock.exit();
        held = false;
    }
}

bool MessageThreadHold::hasGivenUp() noexcept
{
    return givenUp.load();
}

void MessageThreadHold::resetGivenUp() noexcept
{
    givenUp.store (false);
}
} // namespace tmv
