/*
 * Runs the input offset stage on seeded noise and compares it with a plain model of a delayed and
 * scaled signal, across sample rates, block lengths, running ramps and bypass fades. Values are
 * written to a ParameterSet, and once the stage exists a direct call of its timerCallback makes it
 * take up a change before the next block. Process returns a reference either to the buffer it was
 * given or to another one, so several tests compare addresses to tell a pass-through from
 * processed output. The last test watches process alone for allocations and waiting.
 */
#include "audio/path/InputOffset.h"
#include "SignalPathTestProcessor.h"
#include "audio/dsp/RampedBlocks.h"
#include "state/ParameterSet.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
constexpr auto gainOffsetId = fourCharCode ("GoLR");
constexpr auto delayOffsetId = fourCharCode ("DoLR");
constexpr auto bypassId = fourCharCode ("IOBy");

struct StageRig
{
    StageRig (int sampleRate, int blockSize, double gainDb = 0.0, double delayMs = 0.0, bool bypassed = false)
        : blockSize (blockSize)
    {
        // All values are in the set before the stage is built from it, so it starts at them. The
        // tests that compare from sample 0 depend on this, as a start-up ramp would spoil their
        // first samples.
        parameters.setValue (gainOffsetId, gainDb);
        parameters.setValue (delayOffsetId, delayMs);
        parameters.setValue (bypassId, bypassed);
        stage = std::make_unique<InputOffset> (parameters);
        stage->prepare (PlaybackConfiguration (sampleRate, 2, 2, blockSize));
    }

    /** Runs the whole input through the stage in blocks of the given length; the result. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockLength)
    {
        juce::AudioBuffer<float> result (2, input.getNumSamples());
        for (int start = 0; start < input.getNumSamples(); start += blockLength)
        {
            // The last block may be shorter: 4096 samples in blocks of 100 give 40 full blocks and
            // one of 96.
            const int n = juce::jmin (blockLength, input.getNumSamples() - start);
            juce::AudioBuffer<float> block (2, n);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, start, n);
            // The returned reference may be the local block itself, which dies at the end of this
            // pass, so its samples are copied into the result straight away.
            const auto& out = stage->process (block, n);
            for (int c = 0; c < 2; ++c)
                result.copyFrom (c, start, out, c, 0, n);
        }
        return result;
    }

    // Declared before the stage, which was built from it, so that the set is destroyed after the
    // stage.
    ParameterSet parameters;
    std::unique_ptr<InputOffset> stage;
    int blockSize;
};

juce::AudioBuffer<float> noise (int n, int seed)
{
    juce::AudioBuffer<float> b (2, n);
    tmvtest::fillNoise (b, seed);
    return b;
}

/** Sample i of channel c of the input delayed by d samples (0 before the start). */
float delayed (const juce::AudioBuffer<float>& input, int c, int i, int d)
{
    return i < d ? 0.0f : input.getSample (c, i - d);
}
} // namespace

TEST (InputOffset, GainAndDelayActOnTheChannelTheSignRuleNames)
{
    // clang-format off
    struct Row { const char* name; int fs; double gainDb, delayMs; double leftGain, rightGain; int leftDelay, rightDelay; };
    // Delays are expected in whole samples: 2 ms at 44.1 kHz is 88.2 and becomes 88, 3 ms is 132.3
    // and becomes 132. The cap turns 40 ms, which would be 1920 samples at 48 kHz, into 15 ms or
    // 720.
    const Row rows[] = {
        { "+6 dB at 48 kHz: left x 10^-0.3", 48000, 6.0, 0.0, std::pow (10.0, -0.3), 1.0, 0, 0 },
        { "-6 dB at 48 kHz: right x 10^-0.3", 48000, -6.0, 0.0, 1.0, std::pow (10.0, -0.3), 0, 0 },
        { "-2 ms at 44.1 kHz: right delayed", 44100, 0.0, -2.0, 1.0, 1.0, 0, 88 },
        { "-2 ms at 48 kHz: right delayed", 48000, 0.0, -2.0, 1.0, 1.0, 0, 96 },
        { "-2 ms at 96 kHz: right delayed", 96000, 0.0, -2.0, 1.0, 1.0, 0, 192 },
        { "+1 ms at 48 kHz: left delayed", 48000, 0.0, 1.0, 1.0, 1.0, 48, 0 },
        { "40 ms is capped at 15 ms", 48000, 0.0, 40.0, 1.0, 1.0, 720, 0 },
        { "both at once", 44100, -20.0, 3.0, 1.0, 0.1, 132, 0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        StageRig rig (row.fs, 256, row.gainDb, row.delayMs);
        // 2048 samples make eight blocks, so the longest delay of 720 samples reaches back over
        // several blocks and still leaves delayed signal to compare.
        const auto input = noise (2048, 5);
        const auto out = rig.run (input, 256);

        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_NEAR (out.getSample (0, i), row.leftGain * delayed (input, 0, i, row.leftDelay), 1.0e-6) << i;
            ASSERT_NEAR (out.getSample (1, i), row.rightGain * delayed (input, 1, i, row.rightDelay), 1.0e-6) << i;
        }
    }
}

TEST (InputOffset, NeverModifiesItsInputAndWholeAndSplitBlocksAgree)
{
    const auto input = noise (4096, 9);
    juce::AudioBuffer<float> results[3];
    // No length exceeds the 1024 samples the stage is prepared for. The three runs split the same
    // input into 4 blocks, 41 blocks and 4096 single samples.
    const int lengths[] = { 1024, 100, 1 };

    for (int r = 0; r < 3; ++r)
    {
        // The start values and the later targets have opposite signs, so gain and delay move from
        // one channel to the other and both channels are ramping during the run.
        StageRig rig (48000, 1024, 3.0, -1.0);
        // A change while running: the gain ramps over 200 ms, the delay at 3 ms per sample.
        rig.parameters.setValue (gainOffsetId, -4.0);
        rig.parameters.setValue (delayOffsetId, 2.0);
        rig.stage->timerCallback();
        // A deep copy taken before the run, since the check below needs the samples as they were.
        const juce::AudioBuffer<float> copy (input);
        results[r] = rig.run (input, lengths[r]);
        ASSERT_TRUE (tmvtest::bitIdentical (copy, input));
    }
    // At 48 kHz the 200 ms gain ramp needs 9600 samples, so it is still moving when the 4096 end.
    // Bit equality therefore fails if a ramp step depends on where a block begins.
    EXPECT_TRUE (tmvtest::bitIdentical (results[0], results[1]));
    EXPECT_TRUE (tmvtest::bitIdentical (results[0], results[2]));
}

TEST (InputOffset, FullyBypassedReturnsItsInputItself)
{
    StageRig rig (48000, 480, 6.0, 2.0, true);
    juce::AudioBuffer<float> block = noise (480, 2);
    // The addresses are compared, not the samples: a fully bypassed stage hands back its argument
    // without copying.
    EXPECT_EQ (&rig.stage->process (block, 480), &block) << "bypassed from the start";

    rig.parameters.setValue (bypassId, false);
    rig.stage->timerCallback();
    EXPECT_NE (&rig.stage->process (block, 480), &block) << "fading back in";

    rig.parameters.setValue (bypassId, true);
    rig.stage->timerCallback();
    // 0.2 s at 48 kHz = 9600 samples = 20 blocks of fade.
    int blocks = 0;
    // Counts the blocks for which the stage still returns a buffer of its own. The limit of 100
    // ends the loop if the fade never finishes, and the count below then fails the test.
    while (&rig.stage->process (block, 480) != &block && blocks < 100)
        ++blocks;
    // The fade out takes its full 20 blocks even though only one block of the fade in had run
    // before it was reversed.
    EXPECT_EQ (blocks, 20);
}

TEST (InputOffset, NeutralOffsetPassesTheInputItselfAndKeepsTheLinesHistory)
{
    // Neutral, then a delay and gain offset, then neutral again: each block equals lines of the
    // test's own fed every block, whatever the stage returns.
    // clang-format off
    struct Row { int rate, blockSize; };
    const Row rows[] = { { 48000, 64 }, { 96000, 512 }, { 8000, 16 } };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << row.rate << " Hz, blocks of " << row.blockSize);
        const int blockSize = row.blockSize;
        StageRig rig (row.rate, blockSize);
        std::vector<DelayRing> rings (2);
        std::vector<RampedValue> delays, gains;
        for (int c = 0; c < 2; ++c)
        {
            auto& line = rig.stage->getDelays().getChannel (c);
            rings[(size_t) c].setSize (line.getRing().getMaximumDelay() - 1, blockSize);
            // These are copies of the stage's ramps. They advance only through the calls in this
            // test, so a stage that fails to advance its own during neutral blocks drifts away
            // from them.
            delays.push_back (line.getDelay());
            gains.push_back (line.getGain());
        }

        juce::AudioBuffer<float> block (2, blockSize);
        std::vector<float> expected ((size_t) blockSize);

        for (int b = 0; b < 400; ++b)
        {
            if (b == 20 || b == 200)
            {
                // The signs put the two effects on different channels: -3 dB lowers the right, +1
                // ms delays the left.
                rig.parameters.setValue (gainOffsetId, b == 20 ? -3.0 : 0.0);
                rig.parameters.setValue (delayOffsetId, b == 20 ? 1.0 : 0.0);
                rig.stage->timerCallback();
            }
            // A new seed for each block makes old samples recognisable. At block 20 the delay
            // begins to reach back into block 19, which the stage returned untouched but must
            // still have stored.
            tmvtest::fillNoise (block, 100 + b);

            const auto& out = rig.stage->process (block, blockSize);
            // Both ramps (1 ms of delay at 3 ms per sample, gain over 0.2 s) end before block 390.
            if (b < 20 || b >= 390)
            {
                // Blocks 200 to 389 have no address check because the ramps end at a different
                // block in each row. From 200 to 390 there are 190 blocks: 12160 samples at 48 kHz
                // against the 9600 of the gain ramp, and 3040 at 8 kHz against 1600.
                ASSERT_EQ (&out, &block) << "neutral, block " << b;
            }
            else if (b < 200)
            {
                ASSERT_NE (&out, &block) << "offset, block " << b;
            }

            for (int c = 0; c < 2; ++c)
            {
                auto& line = rig.stage->getDelays().getChannel (c);
                // Only the targets are taken from the stage. The current values come from the
                // test's own ramps, so the comparison stays independent of the stage's progress.
                delays[(size_t) c].setTarget (line.getDelay().getTarget());
                gains[(size_t) c].setTarget (line.getGain().getTarget());
                // Delay first, then gain, on the same expected buffer. The ring is fed on every
                // block, including those the stage passes through, and so holds the complete
                // history.
                delayWithRampedDelay (expected.data(), block.getReadPointer (c), rings[(size_t) c], delays[(size_t) c], blockSize);
                applyRampedGain (expected.data(), gains[(size_t) c], blockSize);
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (out.getSample (c, i), expected[(size_t) i]) << "block " << b << ", channel " << c << ", sample " << i;
            }
        }
    }
}

TEST (InputOffset, FadingBackInRestartsTheDelaysAtTheirTargets)
{
    StageRig rig (48000, 480, 0.0, 0.0, true);
    juce::AudioBuffer<float> block = noise (480, 3);
    // One block while bypassed, with the delay still at 0, gives the lines an old position they
    // could wrongly ramp from.
    rig.stage->process (block, 480);

    rig.parameters.setValue (delayOffsetId, -5.0);
    // The new delay and the end of the bypass are both set before the single tick, so the stage
    // meets them together.
    rig.parameters.setValue (bypassId, false);
    rig.stage->timerCallback();
    rig.stage->process (block, 480);

    // No ramp from the old 0 samples: the right line is at 5 ms, the left at 0.
    EXPECT_EQ (rig.stage->getBypass().getState(), Bypasser::fadingToProcessing);
    EXPECT_FALSE (rig.stage->getDelays().right.getDelay().isRamping());
    // 5 ms at 48 kHz is 240 samples, and the negative sign puts them on the right channel. The
    // value is already reached after the first block of the fade.
    EXPECT_EQ (rig.stage->getDelays().right.getDelay().getCurrentValue(), 240.0f);
    EXPECT_EQ (rig.stage->getDelays().left.getDelay().getCurrentValue(), 0.0f);
}

TEST (InputOffset, AudioThreadPathAllocatesNothingAndNeverWaits)
{
    // Confirms first that the guard really counts, since a guard that counts nothing would report
    // every run as clean.
    ASSERT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
    StageRig rig (48000, 512, 2.0, -3.0);
    juce::AudioBuffer<float> block = noise (512, 4);

    for (const bool bypassed : { true, false, true })
    {
        // The parameter changes and the tick happen before the guard exists, so only the process
        // calls below are watched.
        rig.parameters.setValue (bypassId, bypassed);
        rig.parameters.setValue (gainOffsetId, bypassed ? -2.0 : 5.0);
        rig.stage->timerCallback();

        tmvtest::AudioThreadGuard guard;
        // Alternates the full prepared length with an odd short one, so that both take part in the
        // watched run.
        for (int i = 0; i < 30; ++i)
            rig.stage->process (block, i % 2 == 0 ? 512 : 77);
        // Disarmed before the check, because building a failure message may itself allocate.
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }
}
