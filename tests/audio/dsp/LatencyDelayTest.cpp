/*
 * Checks that the delay returns the input of a fixed number of samples earlier, however the stream
 * is cut into blocks up to the configured size. Both tests run seeded noise through it and compare
 * exactly, expecting zeros until the delay has passed. One processes in place with random block
 * lengths; the other mixes calls that only store input with calls that also produce output.
 */
#include "audio/dsp/LatencyDelay.h"
#include "audio/path/SignalPathTestProcessor.h"

#include <gtest/gtest.h>

using namespace tmv;

TEST (LatencyDelay, DelaysByWholeSamplesInAnyBlockSplit)
{
    // clang-format off
    struct Row { int delay, blockSize; };
    const Row rows[] = { { 192, 64 }, { 192, 512 }, { 192, 1 }, { 0, 32 }, { 5, 7 }, { 300, 100 } };
    // clang-format on
    const int total = 1500;
    juce::AudioBuffer<float> noise (1, total);
    tmvtest::fillNoise (noise, 11);
    const auto* in = noise.getReadPointer (0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "delay " << row.delay << ", blocks of " << row.blockSize);
        LatencyDelay d;
        d.setSize (PlaybackConfiguration (48000, 1, 1, row.blockSize), row.delay);
        // The division is an integer one: the whole blocks in the delay plus two more. A delay of
        // 192 gives 5 * 64 = 320 for blocks of 64 but 2 * 512 = 1024 for blocks of 512.
        EXPECT_EQ (d.getRingLength(), (row.delay / row.blockSize + 2) * row.blockSize);

        std::vector<float> out ((size_t) total);
        juce::Random random (row.blockSize);
        for (int start = 0; start < total;)
        {
            // nextInt excludes its bound, so lengths run from 1 to the block size; the fixed seed
            // makes them repeatable.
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

TEST (LatencyDelay, PushedBlocksLeaveWhatLaterBlocksRead)
{
    // Runs of pushed blocks (output not needed) shorter than, equal to and longer than the delay,
    // then processed ones: every processed sample is the input of delay samples earlier.
    // clang-format off
    struct Row { int delay, blockSize; std::vector<int> lengths; };
    // No length may exceed its row's block size, which the delay is configured for and which is
    // all that the output vector can hold.
    const Row rows[] = { { 192, 512, { 50, 192, 300, 512, 1, 191, 193 } },
                         { 192, 64, { 64, 1, 63, 17 } },
                         { 5, 7, { 7, 3, 5, 6 } },
                         { 300, 100, { 100, 99, 1 } },
                         { 0, 32, { 32, 5 } } };
    // clang-format on
    const int total = 6000;
    juce::AudioBuffer<float> noise (1, total);
    tmvtest::fillNoise (noise, 12);
    const auto* in = noise.getReadPointer (0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "delay " << row.delay << ", blocks of " << row.blockSize);
        LatencyDelay d;
        d.setSize (PlaybackConfiguration (48000, 1, 1, row.blockSize), row.delay);
        std::vector<float> out ((size_t) row.blockSize);
        int block = 0;

        for (int start = 0; start < total; ++block)
        {
            const int n = juce::jmin (total - start, row.lengths[(size_t) block % row.lengths.size()]);

            // Three blocks pushed, two processed, so each run length meets each switch.
            if (block % 5 < 3)
            {
                d.push (in + start, n);
            }
            else
            {
                d.process (in + start, out.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    // Time counts the pushed samples too. With delay 5 the first processed block
                    // covers samples 15 to 20 and needs inputs 10 to 15: five from the last pushed
                    // block and the sixth from its own.
                    const int t = start + i;
                    ASSERT_EQ (out[(size_t) i], t < row.delay ? 0.0f : in[t - row.delay]) << "sample " << t;
                }
            }

            start += n;
        }
    }
}
