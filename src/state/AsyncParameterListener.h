#pragma once

#include "state/ParameterListener.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
/** A parameter listener that only marks itself dirty when told (any thread, one atomic
    exchange) and does its work in handleParameterChanges on its 100 ms message-thread timer.
    Many changes within one interval are handled once, with the latest values. */
class AsyncParameterListener : public ParameterListener,
                               public juce::Timer
{
public:
    /** Starts the 100 ms timer; construct on the message thread. */
    AsyncParameterListener();
    ~AsyncParameterListener() override;

    void parametersChanged() override;

    /** The subclass's work; message thread. Re-read the parameters followed here. */
    virtual void handleParameterChanges() = 0;

    /** Message thread: handles the changes flagged since the last tick. */
    void timerCallback() override;

    /** Whether a change is waiting for the next tick. */
    bool isDirty() const noexcept { return dirty.load() != 0; }

    static constexpr int intervalMs = 100;

private:
    std::atomic<std::int32_t> dirty { 0 };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace tmv
