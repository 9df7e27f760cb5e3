/*
 * Passes tap sets through a chain of owners: post fills incoming, takePending moves it to next and
 * starts the fade counter, and once the counter has come down to 0 next becomes current. The
 * displaced set travels back through the retired slots to be deleted by collectRetired. The
 * counter is lowered from outside through setFadeCounter, and each serial moves together with its
 * set.
 */
#include "audio/reflections/TapSetExchange.h"

namespace tmv
{
namespace
{
std::unique_ptr<SampleTapList> emptySet()
{
    auto set = std::make_unique<SampleTapList>();
    set->reserve (10);
    return set;
}
} // namespace

TapSetExchange::TapSetExchange()
    : current (emptySet())
{
}

TapSetExchange::~TapSetExchange()
{
    collectRetired();
}

void TapSetExchange::post (SampleTapList taps)
{
    // Allocated before the lock is taken, so the lock is held just for pointer moves and the flag.
    auto fresh = std::make_unique<SampleTapList> (std::move (taps));
    std::unique_ptr<SampleTapList> replaced;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        replaced = std::move (incoming);
        incoming = std::move (fresh);
        incomingSerial = ++postCount;
        pending.store (true, std::memory_order_release);
    }

    collectRetired();
    // replaced is freed here, outside the lock.
}

void TapSetExchange::takePending() noexcept
{
    // Finishing comes before taking, so one call can end a fade and start the next.
    if (fadeCounter == 0)
    {
        // The old set goes to the retired box; a full box postpones the hand-over to a later block.
        for (auto& slot : retired)
        {
            // Declared anew for each slot because a failed exchange overwrites it with the slot's
            // content.
            SampleTapList* empty = nullptr;
            if (slot.compare_exchange_strong (empty, current.get(), std::memory_order_acq_rel))
            {
                (void) current.release();
                // current was released above, as the slot now owns that set; otherwise this reset
                // would delete it on the audio thread.
                current.reset (next.release());
                currentSerial = nextSerial;
                fadeCounter = -1;
                break;
            }
        }
    }

    if (fadeCounter == -1 && pending.load (std::memory_order_acquire) && lock.tryEnter())
    {
        if (incoming != nullptr)
        {
            next.reset (incoming.release()); // next is empty while idle: nothing is freed
            nextSerial = incomingSerial;
            fadeCounter = fadeLength;
        }

        // Cleared under the lock, as post sets it there, so a newer post's flag cannot be wiped.
        pending.store (false, std::memory_order_release);
        lock.exit();
    }
}

void TapSetExchange::reset()
{
    std::unique_ptr<SampleTapList> replaced, unused;

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // A waiting set outranks one being faded in, which is then dropped. The displaced sets are
        // destroyed when the function returns, after the lock is gone.
        if (incoming != nullptr)
        {
            replaced = std::move (current);
            current = std::move (incoming);
            currentSerial = incomingSerial;
            unused = std::move (next);
        }
        else if (fadeCounter >= 0 && next != nullptr)
        {
            replaced = std::move (current);
            current = std::move (next);
            currentSerial = nextSerial;
        }

        pending.store (false, std::memory_order_release);
        fadeCounter = -1;
    }

    collectRetired();
}

void TapSetExchange::collectRetired()
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);
}
} // namespace tmv
