#pragma once

#include "state/MeteringRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
/** Publishes the peak (linear) of each of the two output channels of every block, only while a
    listener is connected. Audio thread: publish (relaxed stores, then the new-data flag); any
    thread: getValue. A reader may see the channels of two consecutive blocks mixed. */
class LevelBroadcaster : public MeteringBroadcaster
{
public:
    LevelBroadcaster() = default;

    /** The published peak of channel 0 or 1; 0 for any other index. */
    float getValue (int index) const noexcept;

    /** Audio thread: unless nobody listens, stores max(|min|, |max|) of the first n samples of
        channels 0 and 1 (0 for a channel marked clear) and sets the new-data flag. */
    void publish (const juce::AudioBuffer<float>& buffer, int n) noexcept;

private:
    std::atomic<float> values[2] { { 0.0f }, { 0.0f } };
    static_assert (std::atomic<float>::is_always_lock_free);
};

/** An editor's level display: every 120 ms (message thread) it calls levelsChanged and takes the
    new-data flag; getLevel gives 0 while no new block arrived since its own previous tick (other
    displays of the same broadcaster do not count). */
class LevelListener : public MeteringListener,
                      public juce::Timer
{
public:
    static constexpr int intervalMs = 120;

    /** Starts the 120 ms timer. */
    LevelListener();
    ~LevelListener() override;

    /** The subclass reads the levels here through getLevel. */
    virtual void levelsChanged() = 0;

    /** 0 when unconnected or stale, else the broadcaster's value (linear). */
    float getLevel (int index) const noexcept;

    /** Message thread: stale := no publication since this listener's previous tick; levelsChanged;
        flag taken. Nothing when unconnected. */
    void timerCallback() override;

    bool isStale() const noexcept { return stale; }

private:
    bool stale = true;
};
} // namespace tmv
