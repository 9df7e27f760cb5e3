#pragma once

#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/dsp/RampedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
/** The dry/wet cross-fade of 0.2 s for one channel (with the path's bypassers; the room
    simulator's stages use it) (states as Bypasser's). Threading as
    Bypasser: setBypassed on any thread, blocks on the audio thread, prepare and reset while
    processing is suspended. */
class SingleChannelBypasser
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bypassStateChanged() = 0;
    };

    SingleChannelBypasser();

    void setBypassed (bool shouldBeBypassed) noexcept;
    void setListener (Listener* newListener) noexcept { listener.store (newListener); }

    /** Copy of one channel of the block size, cleared; ramps of 0.2 s. */
    void prepare (const PlaybackConfiguration& configuration);
    /** Ramps at their targets, copy cleared, state recomputed. */
    void reset() noexcept;

    /** Audio thread: state recomputed (listener told of a change); copy kept unless processing. */
    void beginBlock (const float* samples, int n) noexcept;
    /** Audio thread: unless processing, samples = wet x samples + dry x copy. */
    void endBlock (float* samples, int n) noexcept;

    /** 0 bypassed, 1 processing, 2 fading towards bypass, 3 fading towards processing. */
    std::int32_t computeState() const noexcept;
    std::int32_t getState() const noexcept { return state.load(); }
    bool isBypassed() noexcept;
    bool isProcessing() noexcept;
    /** Audio thread, between beginBlock and endBlock: the dry copy, for an owner that delays it. */
    float* getDryCopy() noexcept { return dryCopy.get(); }

private:
    juce::HeapBlock<float> dryCopy;
    int dryCopyLength = 0;
    std::atomic<std::int32_t> state { 1 };
    RampedValue dry;
    RampedValue wet;
    std::atomic<Listener*> listener { nullptr };
};
} // namespace tmv
