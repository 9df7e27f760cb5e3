#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/CrossFade.h"

#include <cstdint>

namespace tmv
{
/** A linear fade of a signal to silence and back over 0.2 s (the counted CrossFade, the other
    signal being silence).

    The state and the samples left in the running fade are one atomic word, changed on both
    sides: setSilent on the message thread, applyFade on the audio thread when a fade advances or
    ends. When a request arrives while a block is being faded, the block's progress is kept and
    the request is applied on top of it, so neither side's write is lost. prepare and reset run
    while processing is suspended (or under the owner's frame lock). */
class SilenceCrossFadeBypasser : public AudioProcessingComponent
{
public:
    using State = CrossFade::State;
    static constexpr State passing = CrossFade::processing;
    static constexpr State silent = CrossFade::bypassed;
    static constexpr State fadingOut = CrossFade::fadingToBypass;
    static constexpr State fadingIn = CrossFade::fadingToProcessing;

    SilenceCrossFadeBypasser() = default;

    /** True: a passing signal starts fading out (full length), a fade-in turns round from the
        gain it has reached (remaining count mirrored to length - r); false: a silent one starts
        fading in, a fade-out turns round the same way. Any thread. */
    void setSilent (bool shouldBeSilent) noexcept { fade.setBypassed (shouldBeSilent); }

    bool isSilent() const noexcept { return getState() == silent; }
    State getState() const noexcept { return fade.getState(); }
    /** Samples left in the running fade. */
    std::int32_t getRemaining() const noexcept { return fade.getRemaining(); }
    /** Fade length in samples, round(0.2 x sample rate). */
    std::int32_t getLength() const noexcept { return fade.getLength(); }

    /** Audio thread, on the first numOutputs channels: silent zeroes them (unless marked clear);
        fading out scales by 1 - (length - r) / length per sample, then zeroes; fading in scales
        by (length - r) / length. A fade that reaches 0 ends silent or passing. */
    void applyFade (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        fade.fadeToSilence (buffer, juce::jmin (configuration.getNumOutputs(), buffer.getNumChannels()), n);
    }

    /** Fade length for the sample rate; remaining 0; the state stays. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Ends a running fade at once: fading out becomes silent, fading in passing. */
    void reset() noexcept override { fade.reset(); }

private:
    CrossFade fade { CrossFade::Law::counted, CrossFade::bypassed };
};
} // namespace tmv
