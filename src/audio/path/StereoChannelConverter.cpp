/*
 * Gives the later stages two filled channels: a copy between buffers where needed, then the
 * in-place mono step.
 */
#include "audio/path/StereoChannelConverter.h"

#include "audio/dsp/LocalVectorOps.h"

namespace tmv
{
void StereoChannelConverter::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                      int numSamples) noexcept
{
    if (&input != &output)
    {
        // The smallest count bounds the copy, so a configured input that either buffer lacks is
        // never accessed.
        const int channels = juce::jmin (configuration.getNumInputs(), input.getNumChannels(), output.getNumChannels());

        for (int c = 0; c < channels; ++c)
            localvec::vectorCopy (input.getReadPointer (c), output.getWritePointer (c), numSamples);
    }

    duplicateMono (output, numSamples);
}

void StereoChannelConverter::duplicateMono (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    // With a single channel there is no second one to write.
    if (! isMonoInput() || buffer.getNumChannels() < 2)
        return;

    localvec::vectorCopy (buffer.getReadPointer (0), buffer.getWritePointer (1), numSamples);
}
} // namespace tmv
