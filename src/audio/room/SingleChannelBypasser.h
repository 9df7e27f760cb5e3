#pragma once

#include "audio/dsp/CrossFade.h"
#include "audio/dsp/PlaybackConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tmv
{
/** The dry/wet cross-fade of 0.2 s for one channel (the ramped CrossFade), as the room
    simulator's stages use it (states as CrossFade's). Threading as Bypasser: setBypassed on any
    thread, blocks on the audio thread, prepare and reset while processing is suspended. */
class SingleChannelBypasser
{
public:
    using Listener = CrossFade::Listener;

    SingleChannelBypasser() = default;

    void setBypassed (bool shouldBeBypassed) noexcept { fade.setBypassed (shouldBeBypassed); }
    void setListener (Listener* newListener) noexcept { fade.setListener (newListener); }

    /** Copy of one channel of the block size, cleared; ramps of 0.2 s. */
    void prepare (const PlaybackConfiguration& configuration);
    /** Ramps at their targets, copy cleared, state recomputed. */
    void reset() noexcept;

    /** Audio thread: state recomputed (listener told of a change); copy kept unless processing. */
    void beginBlock (const float* samples, int n) noexcept;
    /** Audio thread: unless processing, samples = wet x samples + dry x copy. */
    void endBlock (float* samples, int n) noexcept;

    /** 0 bypassed, 1 processing, 2 fading towards bypass, 3 fading towards processing. */
    std::int32_t computeState() const noexcept { return fade.computeState(); }
    std::int32_t getState() const noexcept { return fade.getState(); }
    bool isBypassed() noexcept { return fade.isBypassed(); }
    bool isProcessing() noexcept { return fade.isProcessing(); }
    /** Audio thread, between beginBlock and endBlock: the dry copy, for an owner that delays it. */
    float* getDryCopy() noexcept { return dryCopy.get(); }

private:
    juce::HeapBlock<float> dryCopy;
    int dryCopyLength = 0;
    CrossFade fade { CrossFade::Law::ramped, CrossFade::processing };
};
} // namespace tmv
