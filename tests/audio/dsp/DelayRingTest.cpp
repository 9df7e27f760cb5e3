/*
 * Pins down how the delay ring sizes itself, writes, reads and clears, by comparing its output
 * with values worked out from the input. A block is written at the write position, read back at a
 * delay while that position still marks the block's first sample, and then the position is
 * advanced; reading after the advance would shift the delays. Several inputs are ramps starting at
 * 1, so a value names the sample it came from and 0 can only mean silence from before the start.
 */
#include "audio/dsp/DelayRing.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

using tmv::DelayRing;

namespace
{
std::vector<float> ramp (int n)
{
    std::vector<float> v ((size_t) n);

    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) (i + 1);

    return v;
}
} // namespace

TEST (DelayRing, SizesForMaximumDelayPlusBlock)
{
    struct Row
    {
        int maximumDelay, blockSize;
    };

    const Row rows[] = { { 0, 1 }, { 10, 4 }, { 736, 512 }, { 4848, 4096 } };

    for (const auto& row : rows)
    {
        DelayRing ring;
        ring.setSize (row.maximumDelay, row.blockSize);
        // One more than the requested delay is readable, and the ring holds that plus a whole
        // block: 736 and 512 give 737 and 1249.
        EXPECT_EQ (ring.getMaximumDelay(), row.maximumDelay + 1);
        EXPECT_EQ (ring.getRingLength(), row.maximumDelay + row.blockSize + 1);
        EXPECT_EQ (ring.getBlockSize(), row.blockSize);
        EXPECT_EQ (ring.getWritePosition(), 0);
    }
}

TEST (DelayRing, ReadDelayedReturnsTheInputOfDSamplesEarlierAcrossTheWrap)
{
    const int maximumDelay = 50, blockSize = 16, n = 1000;
    const auto input = ramp (n);

    // The delays sit on both sides of the block size 16 and end at 51, the largest the ring
    // reports after being sized for 50.
    for (const int d : { 0, 1, 15, 16, 17, 50, 51 })
    {
        SCOPED_TRACE (d);
        DelayRing ring;
        ring.setSize (maximumDelay, blockSize);
        // The uneven lengths add up to 49 against a ring of 67 slots, so the wrap falls at
        // differing places inside the blocks.
        const int lengths[] = { 16, 5, 16, 1, 11 };

        for (int start = 0, b = 0; start < n; ++b)
        {
            const int length = std::min (lengths[b % 5], n - start);
            // -1 occurs neither in the ramp nor in silence, so a sample that the read leaves
            // unwritten fails the comparison.
            std::vector<float> output ((size_t) length, -1.0f);
            ring.write (input.data() + start, length);
            ring.readDelayed (d, output.data(), length);
            ring.advance (length);

            for (int k = 0; k < length; ++k)
            {
                // A negative source lies before the first input and must read as zero: with d =
                // 17, sample 16 gives -1 and expects 0, while sample 17 gives 0 and expects 1.
                const int source = start + k - d;
                ASSERT_EQ (output[(size_t) k], source >= 0 ? input[(size_t) source] : 0.0f) << "sample " << start + k;
            }

            start += length;
        }
    }
}

TEST (DelayRing, LargestDelayWithAFullBlockStaysInsideTheRing)
{
    DelayRing ring;
    ring.setSize (100, 64);
    // 101 samples of delay plus the 64 just written fill the 165 slots exactly. With one slot
    // less, the write would destroy the oldest sample before it is read.
    const int d = ring.getMaximumDelay();
    const auto input = ramp (64 * 40);

    for (int block = 0; block < 40; ++block)
    {
        std::vector<float> output (64);
        ring.write (input.data() + block * 64, 64);
        ring.readDelayed (d, output.data(), 64);
        ring.advance (64);

        for (int k = 0; k < 64; ++k)
        {
            const int source = block * 64 + k - d;
            ASSERT_EQ (output[(size_t) k], source >= 0 ? input[(size_t) source] : 0.0f) << "block " << block << " sample " << k;
        }
    }
}

TEST (DelayRing, AddDelayedAddsTheScaledRange)
{
    DelayRing ring;
    ring.setSize (20, 8);
    const auto input = ramp (8);

    // Three blocks take the position to 24 of 29 slots, so the fourth block, written without an
    // advance, wraps after five samples.
    for (int i = 0; i < 3; ++i)
    {
        ring.write (input.data(), 8);
        ring.advance (8);
    }

    ring.write (input.data(), 8);
    std::vector<float> output (8, 1.0f);
    ring.addDelayed (10, 0.5f, output.data(), 8);

    // The input repeats every 8 samples, and adding 16 keeps the index from going negative: k = 0
    // reads index 6, which holds 7, and 1 + 0.5 * 7 = 4.5. The initial 1 shows that the read adds
    // instead of overwriting.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (output[(size_t) k], 1.0f + 0.5f * input[(size_t) ((k - 10 + 16) % 8)]);
}

TEST (DelayRing, InterpolatedReadWeighsTheTwoNeighbours)
{
    DelayRing ring;
    ring.setSize (10, 4);
    const float block[] = { 1.0f, 2.0f, 4.0f, 8.0f };
    ring.write (block, 4);
    ring.advance (3); // position now at the slot holding 8

    struct Row
    {
        float delay;
        double expected;
    };

    // The whole part of the delay picks the newer neighbour and the fraction weighs the older one:
    // 2.75 mixes 2 and 1 into 1.25, and 3.5 mixes the oldest sample, 1, with the zero before it.
    const Row rows[] = { { 0.0f, 8.0 }, { 1.0f, 4.0 }, { 0.25f, 0.75 * 8 + 0.25 * 4 }, { 1.5f, 3.0 }, { 2.75f, 0.25 * 2 + 0.75 * 1 }, { 3.5f, 0.5 } };

    for (const auto& row : rows)
        EXPECT_NEAR (ring.readInterpolated (row.delay), row.expected, 1.0e-6) << row.delay;
}

TEST (DelayRing, InterpolatedRunsAddWhatSingleReadsGive)
{
    // A gliding delay across the wrap, whole and fractional delays, the largest one and 0: the
    // run adds, bit for bit, what the single reads at each position ahead give.
    DelayRing ring;
    ring.setSize (300, 64);
    juce::Random random (7);
    std::vector<float> block (64), delays (64), gains (64);
    for (int round = 0; round < 12; ++round)
    {
        for (auto& x : block)
            x = random.nextFloat() * 2.0f - 1.0f;
        ring.write (block.data(), 64);

        for (int k = 0; k < 64; ++k)
        {
            const float glide = 301.0f * (float) ((round * 64 + k) % 97) / 96.0f; // 0 .. 301
            delays[(size_t) k] = (k % 5 == 0) ? std::round (glide) : glide;
            gains[(size_t) k] = 0.5f + random.nextFloat();
        }
        delays[3] = 0.0f;
        delays[9] = (float) ring.getMaximumDelay();

        for (const int ahead : { 0, 17 })
        {
            // The positions ahead must stay inside the block just written, since delay 0 reads the
            // sample at the position itself; 17 ahead leaves 47.
            const int n = 64 - ahead;
            std::vector<float> run (64, 0.25f), single (64, 0.25f);
            ring.addInterpolated (delays.data(), gains.data(), 0.75f, ahead, run.data(), n);
            // The comparison is exact, and floating-point factors grouped in another order could
            // round differently.
            for (int k = 0; k < n; ++k)
                single[(size_t) k] += ring.readInterpolated (delays[(size_t) k], ahead + k) * gains[(size_t) k] * 0.75f;
            // All 64 values are compared, so with 17 ahead the last 17 must still hold 0.25: the
            // run may not write past n.
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ (run[(size_t) k], single[(size_t) k]) << "round " << round << ", ahead " << ahead << ", sample " << k;
        }
        ring.advance (64);
    }
}

TEST (DelayRing, ClearZeroesAfterWritesAndRestartsAtZero)
{
    DelayRing ring;
    ring.setSize (10, 4);
    const float block[] = { 1.0f, 2.0f, 3.0f, 4.0f };

    // The second round writes into the cleared ring, so clearing has to work on reuse as well.
    for (int round = 0; round < 2; ++round)
    {
        ring.write (block, 4);
        ring.advance (4);
        ring.clear();
        EXPECT_EQ (ring.getWritePosition(), 0);

        for (int d = 0; d <= ring.getMaximumDelay(); ++d)
            ASSERT_EQ (ring.readInterpolated ((float) d), 0.0f) << "round " << round << " delay " << d;
    }
}

TEST (DelayRing, ResizeKeepsNothingOfTheOldContents)
{
    DelayRing ring;
    ring.setSize (10, 4);
    const float block[] = { 1.0f, 2.0f, 3.0f, 4.0f };
    ring.write (block, 4);
    ring.advance (4);
    // The size is unchanged here, which catches a resize that returns early without zeroing.
    ring.setSize (10, 4);

    for (int d = 0; d <= ring.getMaximumDelay(); ++d)
        ASSERT_EQ (ring.readInterpolated ((float) d), 0.0f);

    ring.setSize (30, 8);
    EXPECT_EQ (ring.getRingLength(), 39);

    for (int d = 0; d <= ring.getMaximumDelay(); ++d)
        ASSERT_EQ (ring.readInterpolated ((float) d), 0.0f);
}
