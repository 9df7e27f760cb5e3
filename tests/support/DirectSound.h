#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tmvtest
{
/** Per channel of a stereo output, the sample of its direct sound (its loudest sample) and that
    sample's value. */
struct DirectSound
{
    int arrival[2] {};
    float level[2] {};
};

inline DirectSound directSoundOf (const juce::AudioBuffer<float>& output)
{
    DirectSound direct;

    for (int c = 0; c < juce::jmin (2, output.getNumChannels()); ++c)
    {
        const auto* samples = output.getReadPointer (c);
        const auto* loudest = std::max_element (samples, samples + output.getNumSamples(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
        direct.arrival[c] = (int) (loudest - samples);
        direct.level[c] = *loudest;
    }

    return direct;
}

/** Both channels arrive at the same samples with the same levels (within float rounding). */
inline void expectSameDirectSound (const DirectSound& actual, const DirectSound& expected, const std::string& what)
{
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (actual.arrival[c], expected.arrival[c]) << what << ", channel " << c;
        EXPECT_NEAR (actual.level[c], expected.level[c], 1.0e-6f * std::abs (expected.level[c])) << what << ", channel " << c;
    }
}
} // namespace tmvtest
