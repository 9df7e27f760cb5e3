#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
/** Keeps the message thread still, between two of its messages, while another thread works on
    objects whose timers and asynchronous callbacks run there. A host that destroys an instance on
    a thread of its own while the plug-in's message thread runs on (an LV2 host on Linux does)
    would otherwise free a timer's owner in the middle of its callback.

    The wait for the message thread is bounded: when it does not answer within the time-out (no
    message loop runs, or it is stuck), hold returns false and the work goes on unheld, as it
    would without this class; from then on the process stops asking, so a host closing many
    instances without a message loop waits once. Not for the audio thread. */
class MessageThreadHold
{
public:
    static constexpr int timeoutMs = 200;

    MessageThreadHold() = default;
    ~MessageThreadHold() { release(); }

    /** Holds the message thread unless this is the message thread, already holds it, or there is
        none. True when the work may go on as if on the message thread. */
    bool hold();

    /** Lets the message thread go on; nothing when it was not held. */
    void release() noexcept;

    bool isHeld() const noexcept { return held; }

    /** Whether a wait timed out in this process, after which no hold waits any more. */
    static bool hasGivenUp() noexcept;

    /** Tests only: forget a time-out, so the next hold waits again. */
    static void resetGivenUp() noexcept;

private:
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
} // namespace tmv
