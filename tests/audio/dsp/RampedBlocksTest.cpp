/*
 * Compares the block functions for ramped gains and ramped delays with references worked out
 * sample by sample. A test builds its ramps with rampFrom, passes seeded noise or constant samples
 * through the function and checks the output exactly, or within a small tolerance where rounding
 * may differ. The ramp and the DelayRing carry the state between blocks, so the same objects must
 * be handed over for consecutive blocks in order. The last test ties this together: cutting the
 * same samples into other block lengths must not change a bit.
 */
#include "audio/dsp/RampedBlocks.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace tmv;

namespace
{
using tmvtest::noise;

// The start value is published and jumped to first, so it is reached without a ramp. The target is
// published last and not taken yet; the block function under test has to do that with its own
// update.
RampedValue rampFrom (float start, float target, float rampLength, bool proportional = false)
{
    RampedValue ramp;
    ramp.setTarget (start);
    ramp.jumpToTarget();
    ramp.setRampLength (rampLength);

    if (proportional)
        ramp.setProportional();

    ramp.setTarget (target);
    return ramp;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // The size check comes first so that memcmp never reads past the shorter vector. Comparing
    // bits is stricter than ==, which would accept 0.0 for -0.0.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** Runs a block function over n samples cut into the given block lengths (repeated). */
void runSplit (int n, const std::vector<int>& lengths, const std::function<void (int start, int length)>& blockFunction)
{
    int start = 0;

    for (size_t i = 0; start < n; ++i)
    {
        // The last block is cut to what is left, so exactly n samples are covered: with n = 3000
        // the list { 7, 100, 893 } runs three times. The list must not be empty and needs positive
        // lengths, or start would stop advancing.
        const int length = std::min (lengths[i % lengths.size()], n - start);
        blockFunction (start, length);
        start += length;
    }
}

// The first entry is longer than any n used here and so means one whole block, the reference for
// the others in the last test.
const std::vector<std::vector<int>> splits = { { 1000000 }, { 1 }, { 7, 100, 893 }, { 64 }, { 3, 1, 250 } };
} // namespace

TEST (RampedBlocks, FinishedGainZeroesKeepsOrScales)
{
    struct Row
    {
        float gain;
        const char* name;
    };

    const Row rows[] = { { 0.0f, "zero" }, { 1.0f, "one" }, { 0.5f, "half" }, { -2.0f, "minus two" } };
    const auto input = noise (257, 11);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto gain = rampFrom (row.gain, row.gain, 100.0f);
        auto samples = input;
        applyRampedGain (samples.data(), gain, (int) samples.size());

        if (row.gain == 1.0f)
        {
            // A gain of 1 must leave even the sign of a zero alone, which the == comparison below
            // could not tell.
            EXPECT_TRUE (sameBits (samples, input));
        }

        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ (samples[i], input[i] * row.gain) << "index " << i;
    }
}

TEST (RampedBlocks, RunningGainFollowsTheLinearRamp)
{
    const int n = 600;
    const auto input = noise (n, 12);
    auto gain = rampFrom (0.0f, 1.0f, 400.0f);
    auto samples = input;
    applyRampedGain (samples.data(), gain, n);

    for (int i = 0; i < n; ++i)
    {
        // The first sample already has one step: sample 0 gets 1/400, sample 399 gets exactly 1
        // and the last 200 samples keep it.
        const double g = i < 400 ? (i + 1) / 400.0 : 1.0;
        ASSERT_NEAR (samples[(size_t) i], input[(size_t) i] * g, 1.0e-5) << "index " << i;
    }
}

TEST (RampedBlocks, BufferGainAdvancesOnceForAllChannels)
{
    juce::AudioBuffer<float> buffer (3, 50);

    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 50);

    auto gain = rampFrom (1.0f, 0.0f, 100.0f);
    applyRampedGainToBuffer (buffer, gain, 50);
    // Fifty samples use fifty of the 100 steps whatever the channel count; advancing per channel
    // would have ended the ramp in the second channel.
    EXPECT_EQ (gain.getRemainingSamples(), 50);
    EXPECT_FALSE (buffer.hasBeenCleared());

    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (2, i));
        ASSERT_NEAR (buffer.getSample (0, i), 1.0 - (i + 1) / 100.0, 1.0e-5);
    }
}

TEST (RampedBlocks, AddScaledRampedAddsNothingAllOrAProduct)
{
    const auto source = noise (100, 13);
    const auto base = noise (100, 14);

    for (const float g : { 0.0f, 1.0f, 0.3f })
    {
        SCOPED_TRACE (g);
        auto gain = rampFrom (g, g, 10.0f);
        auto destination = base;
        addScaledRamped (destination.data(), source.data(), gain, 100);

        // The product rounded first, or fused with the addition (rounded once) on processors
        // with FMA; either is exact for the gains 0 and 1.
        for (size_t i = 0; i < 100; ++i)
        {
            const float separate = base[i] + source[i] * g;
            const float fused = std::fma (source[i], g, base[i]);
            ASSERT_TRUE (destination[i] == separate || destination[i] == fused)
                << i << ": " << destination[i] << " is neither " << separate << " nor " << fused;
        }
    }

    auto gain = rampFrom (0.0f, 1.0f, 50.0f);
    auto destination = base;
    addScaledRamped (destination.data(), source.data(), gain, 100);

    for (size_t i = 0; i < 100; ++i)
        ASSERT_NEAR (destination[i], base[i] + source[i] * std::min (1.0, (i + 1) / 50.0), 1.0e-5);
}

TEST (RampedBlocks, FixedDelayShiftsAcrossBlockBoundaries)
{
    const int n = 2000;
    const auto input = noise (n, 15);
    const int delays[] = { 0, 1, 63, 100, 480 };

    for (const int d : delays)
    {
        SCOPED_TRACE (d);
        DelayRing ring;
        // The ring is sized for the longest delay in the table, 480, and the longest block in the
        // split, 64.
        ring.setSize (480, 64);
        auto delay = rampFrom ((float) d, (float) d, 0.0f);
        std::vector<float> output ((size_t) n);
        runSplit (n, { 64, 17, 5 }, [&] (int start, int length) {
            delayWithRampedDelay (output.data() + start, input.data() + start, ring, delay, length);
        });

        // The first d samples read history from before the start, which must be silence. A delay
        // of 480 reaches back over several blocks.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (output[(size_t) i], i >= d ? input[(size_t) (i - d)] : 0.0f) << "index " << i;
    }
}

TEST (RampedBlocks, RampingDelayInterpolatesTheHistory)
{
    const int n = 8000;
    const auto input = noise (n, 16);
    DelayRing ring;
    ring.setSize (100, 256);
    auto delay = rampFrom (0.0f, 48.0f, 144.0f, true);

    // The delay per sample comes from a copy of the ramp (its own values are tested on their own);
    // the history is interpolated here in double.
    auto trajectory = delay;
    // The copy, made before the block function advances delay, has the target only as published,
    // so it needs its own update() before next() moves it.
    trajectory.update();
    EXPECT_EQ (trajectory.getRemainingSamples(), 6912);
    std::vector<double> delays ((size_t) n);

    for (auto& d : delays)
        d = trajectory.next();

    std::vector<float> output ((size_t) n);
    runSplit (n, { 256 }, [&] (int start, int length) {
        delayWithRampedDelay (output.data() + start, input.data() + start, ring, delay, length);
    });

    for (int k = 0; k < n; ++k)
    {
        const double d = delays[(size_t) k];
        ASSERT_NEAR (d, k < 6912 ? 48.0 * (k + 1) / 6912.0 : 48.0, 0.05) << "sample " << k;
        // The read position lies between two input samples, weighted by the fraction. For k = 0
        // the delay is 48/6912, about 0.007, so below is -1, the fraction about 0.993 and the
        // result about 0.993 times input[0], as history before the start counts as 0.
        const double position = k - d;
        const int below = (int) std::floor (position);
        const double fraction = position - below;
        auto at = [&] (int i) { return i >= 0 ? (double) input[(size_t) i] : 0.0; };
        const double expected = (1.0 - fraction) * at (below) + fraction * at (below + 1);
        ASSERT_NEAR (output[(size_t) k], expected, 1.0e-5) << "sample " << k;
    }
}

TEST (RampedBlocks, AddDelayedWithRampsScalesAndDelays)
{
    const int n = 1500;
    const auto input = noise (n, 17);
    DelayRing ring;
    ring.setSize (300, 128);
    auto delay = rampFrom (200.0f, 200.0f, 0.0f, true);
    auto gain = rampFrom (0.0f, 0.5f, 100.0f);
    // The output starts at 1 so that adding can be told from overwriting.
    std::vector<float> output ((size_t) n, 1.0f);
    runSplit (n, { 128, 31 }, [&] (int start, int length) {
        addDelayedWithRamps (output.data() + start, input.data() + start, ring, delay, gain, length);
    });

    for (int k = 0; k < n; ++k)
    {
        const double g = std::min (0.5, 0.5 * (k + 1) / 100.0);
        const double x = k >= 200 ? input[(size_t) (k - 200)] : 0.0;
        ASSERT_NEAR (output[(size_t) k], 1.0 + g * x, 1.0e-5) << "sample " << k;
    }
}

TEST (RampedBlocks, WholePerSampleAndSplitBlocksAgree)
{
    const int n = 3000;
    const auto input = noise (n, 18);

    // Every run builds its own ramps and ring, so it starts from the same state and only the split
    // differs between two runs.
    struct Helper
    {
        const char* name;
        std::function<std::vector<float> (const std::vector<int>&)> run;
    };

    const Helper helpers[] = {
        { "applyRampedGain", [&] (const std::vector<int>& split) {
             auto samples = input;
             auto gain = rampFrom (0.2f, 0.9f, 1000.0f);
             runSplit (n, split, [&] (int s, int l) { applyRampedGain (samples.data() + s, gain, l); });
             return samples;
         } },
        { "addScaledRamped", [&] (const std::vector<int>& split) {
             std::vector<float> out ((size_t) n, 0.5f);
             auto gain = rampFrom (1.0f, 0.0f, 1234.0f);
             runSplit (n, split, [&] (int s, int l) { addScaledRamped (out.data() + s, input.data() + s, gain, l); });
             return out;
         } },
        { "delayWithRampedDelay", [&] (const std::vector<int>& split) {
             std::vector<float> out ((size_t) n);
             DelayRing ring;
             ring.setSize (200, n);
             // The distance of 7 at 144 samples each gives 1008 steps, so the 3000 samples cover a
             // moving and a settled delay.
             auto delay = rampFrom (10.0f, 3.0f, 144.0f, true);
             runSplit (n, split, [&] (int s, int l) { delayWithRampedDelay (out.data() + s, input.data() + s, ring, delay, l); });
             return out;
         } },
        { "addDelayedWithRamps", [&] (const std::vector<int>& split) {
             std::vector<float> out ((size_t) n);
             DelayRing ring;
             ring.setSize (200, n);
             auto delay = rampFrom (0.0f, 7.0f, 240.0f, true);
             auto gain = rampFrom (1.0f, 0.25f, 500.0f);
             runSplit (n, split, [&] (int s, int l) { addDelayedWithRamps (out.data() + s, input.data() + s, ring, delay, gain, l); });
             return out;
         } },
    };

    for (const auto& helper : helpers)
    {
        SCOPED_TRACE (helper.name);
        const auto whole = helper.run (splits[0]);

        for (size_t s = 1; s < splits.size(); ++s)
            EXPECT_TRUE (sameBits (whole, helper.run (splits[s]))) << "split " << s;
    }
}
