#pragma once

#include "audio/dsp/AudioProcessingComponent.h"

namespace tmv
{
/** Brings the input to two channels: copies the input's channels to the output when the two are
    different buffers, and duplicates a mono input (numInputs 1) to channel 1. Audio thread. */
class StereoChannelConverter : public AudioProcessingComponent
{
public:
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept override;

    /** Only the mono duplication, in place: channel 0 to channel 1 when numInputs is 1. */
    void duplicateMono (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

    bool isMonoInput() const noexcept { return configuration.getNumInputs() == 1; }
};
} // namespace tmv
