#pragma once

#include "audio/reflections/SampleTap.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tmv
{
/** Hands tap sets from the message thread to the audio thread and keeps the state of the
    cross-fade between the set in force and the newest one.

    Threading: post, reset and collectRetired run on the message thread (reset also on the
    preparing thread while processing is suspended); post enters the spin lock, the audio thread
    only tries it once per block in takePending and never waits. The audio thread neither
    allocates nor frees: a set it stops playing goes to a retired box, which the message thread
    empties and frees at its next post or reset. Every retirement follows a take, and every take
    a post, so at most two sets retire between two posts and the box's two slots suffice; should
    both still be full, a finished cross-fade keeps the new set playing as "next" and the hand-over
    of further sets waits for the next post. */
class TapSetExchange
{
public:
    /** Idle, with an empty set in force and a fade length of 128 samples. */
    TapSetExchange();
    ~TapSetExchange();

    /** Message thread: the newest set, taken over; a set still waiting is freed. */
    void post (SampleTapList taps);

    /** Audio thread, at the start of every block: ends a finished cross-fade, then takes a waiting
        set and starts a cross-fade when idle and the lock is won at the first try. */
    void takePending() noexcept;

    /** Not the audio thread: the newest set is in force at once, without a cross-fade. */
    void reset();

    /** Message thread: frees the set the audio thread has retired, if any. */
    void collectRetired();

    /** Samples of a cross-fade; even. Not while the audio thread processes. */
    void setFadeLength (std::int32_t samples) noexcept { fadeLength = samples; }
    std::int32_t getFadeLength() const noexcept { return fadeLength; }

    /** Audio thread: samples left in the running cross-fade; -1 idle, 0 just ended. */
    std::int32_t getFadeCounter() const noexcept { return fadeCounter; }
    void setFadeCounter (std::int32_t samples) noexcept { fadeCounter = samples; }

    /** Audio thread: the set being played, or faded out during a cross-fade. */
    const SampleTapList& getCurrent() const noexcept { return *current; }
    /** Audio thread: the set being faded in; only while the fade counter is 0 or above. */
    const SampleTapList& getNext() const noexcept { return *next; }
    /** Audio thread: the set to play outside a cross-fade (next while its hand-over waits). */
    const SampleTapList& getInForce() const noexcept { return fadeCounter == 0 ? *next : *current; }

    /** Audio thread: the serial numbers of those three sets. Every posted set gets the next one
        (from 1), never reused while this exchange lives, so a set is told apart from one that
        later takes over its memory; the empty set it starts with is 0. */
    std::uint64_t getCurrentSerial() const noexcept { return currentSerial; }
    std::uint64_t getNextSerial() const noexcept { return nextSerial; }
    std::uint64_t getInForceSerial() const noexcept { return fadeCounter == 0 ? nextSerial : currentSerial; }

    /** Whether a posted set waits to be taken. */
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    juce::SpinLock lock;
    std::int32_t fadeCounter = -1;
    std::unique_ptr<SampleTapList> current;
    std::unique_ptr<SampleTapList> next;
    std::unique_ptr<SampleTapList> incoming; // guarded by the lock
    std::uint64_t currentSerial = 0;
    std::uint64_t nextSerial = 0;
    std::uint64_t incomingSerial = 0; // guarded by the lock
    std::uint64_t postCount = 0;      // message thread
    std::atomic<bool> pending { false };
    std::int32_t fadeLength = 128;
    std::atomic<SampleTapList*> retired[2] { { nullptr }, { nullptr } };
    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<SampleTapList*>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (TapSetExchange)
};
} // namespace tmv
