#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/CrossFade.h"
#include "audio/dsp/LatencyDelay.h"

#include <cstdint>

namespace tmv
{
/** A stereo dry/wet cross-fade of 0.2 s around a section of the chain (the ramped CrossFade).
    The owner calls beginBlock before the section (a copy of its input is kept) and endBlock after
    it (the copy is mixed back in by the dry gain, the section's output by the wet gain).

    The dry copy can be delayed by the section's latency (setDryDelay, in samples), so that the
    dry signal stays sample-aligned with the processed one during fades and while bypassed; the
    delay ring is then fed every block, also while fully processing.

    Threading: setBypassed on any thread (two ramp targets, lock-free); beginBlock, endBlock and
    the listener's call on the audio thread; prepare and reset while processing is suspended. */
class Bypasser : public AudioProcessingComponent
{
public:
    using State = CrossFade::State;
    static constexpr State bypassed = CrossFade::bypassed;
    static constexpr State processing = CrossFade::processing;
    static constexpr State fadingToBypass = CrossFade::fadingToBypass;
    static constexpr State fadingToProcessing = CrossFade::fadingToProcessing;

    /** Told on the audio thread when beginBlock finds a new state; reads getState itself. */
    using Listener = CrossFade::Listener;

    /** Dry target 0, wet target 1, both at their targets; processing; no listener; no delay. */
    Bypasser();

    /** True: wet to 0 and dry to 1; false: wet to 1 and dry to 0, from where the ramps are. */
    void setBypassed (bool shouldBeBypassed) noexcept { fade.setBypassed (shouldBeBypassed); }

    void setListener (Listener* newListener) noexcept { fade.setListener (newListener); }

    /** Delay of the dry copy in samples; takes effect at the next prepare. Message thread. */
    void setDryDelay (std::int32_t samples) noexcept { dryDelay = juce::jmax (0, samples); }
    std::int32_t getDryDelay() const noexcept { return dryDelay; }

    /** The state stored by the last beginBlock (any thread). */
    State getState() const noexcept { return fade.getState(); }

    /** The state the ramps give now, without storing it. Audio thread. */
    State computeState() const noexcept { return fade.computeState(); }

    /** Whether the wet ramp has ended at 0 with the dry target at 1; takes the latest targets
        first. Audio thread. */
    bool isBypassed() noexcept { return fade.isBypassed(); }

    /** Audio thread: recomputes the state (telling the listener of a change) and keeps a copy of
        channels 0 and 1 of the buffer unless fully processing. n <= prepared block size. */
    void beginBlock (const juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** Audio thread: unless fully processing, buffer = wet x buffer (every channel) + dry x copy
        (channels 0 and 1). */
    void endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** Sizes the two-channel copy and the delay rings for the block size; ramps of 0.2 s. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Ramps at their targets, copy and rings cleared, state from the dry target. */
    void reset() noexcept override;

    float getDryTarget() const noexcept { return fade.getDryTarget(); }
    float getWetTarget() const noexcept { return fade.getWetTarget(); }

private:
    juce::AudioBuffer<float> dryCopy;
    CrossFade fade { CrossFade::Law::ramped, CrossFade::processing };
    std::int32_t dryDelay = 0;
    LatencyDelay dryDelays[2];
};
} // namespace tmv
