/*
 * Blends a block's unprocessed input with its processed result. beginBlock must run before the
 * buffer is processed in place, because it saves the input, delayed by dryDelay samples if set;
 * endBlock then mixes that copy in through fade.
 */
#include "audio/path/Bypasser.h"

#include "audio/dsp/LocalVectorOps.h"

namespace tmv
{
Bypasser::Bypasser() = default;

void Bypasser::beginBlock (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto newState = fade.beginBlock();

    for (int c = 0; c < 2; ++c)
    {
        // The buffer needs at least two channels, and n must not exceed the prepared block size
        // that dryCopy holds.
        const auto* source = buffer.getReadPointer (c);

        if (dryDelay > 0)
        {
            // No dry copy is needed in this state, but the delay line still takes the input so
            // that a later fade finds the preceding samples there.
            if (newState == processing)
                dryDelays[c].push (source, n);
            else
                dryDelays[c].process (source, dryCopy.getWritePointer (c), n);
        }
        else if (newState != processing)
        {
            localvec::vectorCopy (source, dryCopy.getWritePointer (c), n);
        }
    }
}

void Bypasser::endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (fade.getState() != processing)
        fade.mix (buffer, dryCopy, n);
}

void Bypasser::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    dryCopy.setSize (2, juce::jmax (1, configuration.getBlockSize()), false, true, true);
    dryCopy.clear();
    fade.prepare (CrossFade::lengthFor (configuration.getSampleRate()));

    for (auto& d : dryDelays)
        d.setSize (configuration, dryDelay);
}

void Bypasser::reset() noexcept
{
    fade.reset();
    dryCopy.clear();

    for (auto& d : dryDelays)
        d.clear();
}
} // namespace tmv
