/*
 * Checks how a delay line turns milliseconds into ring and ramp sizes, caps its targets and
 * behaves around prepare and reset. The tests set a maximum delay and ramp times, prepare the
 * line, and then read its parts or run a block through the delay and gain helpers. Those helpers
 * work on the line's own ring and ramps, so one call leaves samples and ramp positions for the
 * next.
 */
#include "audio/dsp/DelayLine.h"
#include "audio/dsp/RampedBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
struct LineRow
{
    const char* owner;
    float maxDelayMs, gainRampMs, delayRampMs;
    int sampleRate, blockSize;
};

const LineRow lineRows[] = {
    { "input offset", 15.0f, 200.0f, 3.0f, 44100, 512 },
    { "input offset", 15.0f, 200.0f, 3.0f, 48000, 64 },
    { "input offset", 15.0f, 200.0f, 3.0f, 96000, 1024 },
    { "direct signal", 100.0f, 200.0f, 5.0f, 44100, 256 },
    { "direct signal", 100.0f, 200.0f, 5.0f, 48000, 480 },
    { "direct signal", 100.0f, 200.0f, 5.0f, 192000, 2048 },
};

// The limits and ramp times are set before prepare, which turns them into samples at the given
// rate.
void prepareLine (DelayLine& line, const LineRow& row)
{
    line.setMaximumDelay (row.maxDelayMs);
    line.setRampTimes (row.gainRampMs, row.delayRampMs);
    line.prepare (PlaybackConfiguration (row.sampleRate, 2, 2, row.blockSize));
}
} // namespace

TEST (DelayLine, PrepareSizesTheRingAndTheRampsFromTheConstants)
{
    for (const auto& row : lineRows)
    {
        SCOPED_TRACE (::testing::Message() << row.owner << " at " << row.sampleRate);
        DelayLine line;
        prepareLine (line, row);

        // ms to samples with halves to even; the ring holds one millisecond more than the largest delay.
        const double fs = row.sampleRate;
        // For 15 ms at 44100 Hz this is 16 * 44.1 = 705.6, rounded to 706. The ring maximum is
        // then 707 and, with blocks of 512, its length is 1219.
        const int m = (int) std::nearbyint ((row.maxDelayMs + 1.0) * fs / 1000.0);
        EXPECT_EQ (line.getRing().getMaximumDelay(), m + 1);
        EXPECT_EQ (line.getRing().getRingLength(), m + row.blockSize + 1);
        EXPECT_EQ (line.getGain().getRampLength(), (float) std::nearbyint (row.gainRampMs * fs / 1000.0));
        EXPECT_EQ (line.getDelay().getRampLength(), (float) std::nearbyint (row.delayRampMs * fs / 1000.0));
        EXPECT_TRUE (line.getDelay().isProportional());
        EXPECT_FALSE (line.getGain().isProportional());
    }
}

TEST (DelayLine, DelayTargetsAreCappedInsideTheRing)
{
    DelayLine line;
    prepareLine (line, lineRows[1]); // 15 ms at 48 kHz: ring maximum 769 samples
    const int maximum = line.getRing().getMaximumDelay();

    struct Row
    {
        int samples;
        int expected;
    };

    const Row sampleRows[] = { { 0, 0 }, { 10, 10 }, { maximum, maximum }, { maximum + 1, maximum }, { 100000, maximum }, { -5, 0 } };

    for (const auto& row : sampleRows)
    {
        line.setDelaySamples (row.samples);
        EXPECT_EQ (line.getDelay().getTarget(), (float) row.expected) << row.samples;
    }

    struct MsRow
    {
        float ms;
        float expected;
    };

    // The cap here is the 15 ms maximum, 720 samples, not the larger ring maximum that limits
    // setDelaySamples. The last two rows straddle the rounding point: 0.0104 ms is 0.4992 samples
    // and gives 0, 0.0105 ms is 0.504 and gives 1.
    const MsRow msRows[] = { { 0.0f, 0.0f }, { 1.0f, 48.0f }, { 15.0f, 720.0f }, { 16.0f, 720.0f }, { -3.0f, 0.0f }, { 0.0104f, 0.0f }, { 0.0105f, 1.0f } };

    for (const auto& row : msRows)
    {
        line.setDelayAndGain (row.ms, 0.5f);
        EXPECT_EQ (line.getDelay().getTarget(), row.expected) << row.ms;
        EXPECT_EQ (line.getGain().getTarget(), 0.5f);
    }
}

TEST (DelayLine, TargetsSetBeforePrepareAreTakenAtOnce)
{
    DelayLine line;
    line.setDelaySamples (0);
    line.setGain (0.5f);
    prepareLine (line, lineRows[1]);

    std::vector<float> input (64, 1.0f), output (64);
    delayWithRampedDelay (output.data(), input.data(), line.getRing(), line.getDelay(), 64);
    applyRampedGain (output.data(), line.getGain(), 64);

    // The very first sample must already be 0.5; a gain still ramping towards its target would
    // give other values.
    for (const float x : output)
        ASSERT_EQ (x, 0.5f);
}

TEST (DelayLine, ResetClearsTheRingAndJumpsBothRamps)
{
    DelayLine line;
    prepareLine (line, lineRows[1]);
    std::vector<float> input (64, 1.0f), output (64);
    delayWithRampedDelay (output.data(), input.data(), line.getRing(), line.getDelay(), 64);

    line.setDelayAndGain (1.0f, 0.25f);
    // The ramps are updated by hand so that the new targets are taken up and there is a running
    // ramp for reset to end.
    line.getDelay().update();
    line.getGain().update();
    EXPECT_TRUE (line.getDelay().isRamping());
    EXPECT_TRUE (line.getGain().isRamping());

    line.reset();
    EXPECT_FALSE (line.getDelay().isRamping());
    EXPECT_FALSE (line.getGain().isRamping());
    EXPECT_EQ (line.getDelay().next(), 48.0f);
    EXPECT_EQ (line.getRing().getWritePosition(), 0);

    // At a delay of 48 samples, the first 48 outputs come from before this block. Any of the ones
    // written earlier and still in the ring would appear there.
    std::vector<float> silence (64, 0.0f);
    delayWithRampedDelay (output.data(), silence.data(), line.getRing(), line.getDelay(), 64);

    for (const float x : output)
        ASSERT_EQ (x, 0.0f);
}
