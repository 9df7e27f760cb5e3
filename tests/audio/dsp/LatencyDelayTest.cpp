#include "audio/dsp/LatencyDelay.h"
#include "audio/path/SignalPathTestProcessor.h"

#include <gtest/gtest.h>

using namespace tmv;

TEST (LatencyDelay, DelaysByWholeSamplesInAnyBlockSplit)
{
    struct Row { int delay, blockSize; };
    const Row rows[] = { { 192, 64 }, { 192, 512 }, { 192, 1 }, { 0, 32 }, { 5, 7 }, { 300, 100 } };
    const int total = 1500;
    juce::AudioBuffer<float> noise (1, total);
    tmvtest::fillNoise (noise, 11);
    const auto* in = noise.getReadPointer (0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "delay " << row.delay << ", blocks of " << row.blockSize);
        LatencyDelay d;
        d.setSize (PlaybackConfiguration (48000, 1, 1, row.blockSize), row.delay);
        EXPECT_EQ (d.getRingLength(), (row.delay / row.blockSize + 2) * row.blockSize);

        std::vector<float> out ((size_t) total);
        juce::Random random (row.blockSize);
        for (int start = 0; start < total;)
        {
            const int n = juce::jmin (total - start, 1 + random.nextInt (row.blockSize));
            // In place, as the chain uses it.
            std::copy (in + start, in + start + n, out.begin() + start);
            d.process (out.data() + start, out.data() + start, n);
            start += n;
        }

        for (int i = 0; i < total; ++i)
            ASSERT_EQ (out[(size_t) i], i < row.delay ? 0.0f : in[i - row.delay]) << i;
    }
}
