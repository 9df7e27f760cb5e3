#include "HostRun.h"

#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

// A host that renders offline right after loading a session gives the plug-in's message-thread
// timers no time at all: the restored scene must be in force at the first processed block. None
// of these runs settles or runs in real time.

namespace
{
using tmvtest::BundleFormat;
using tmvtest::BundleHost;
using tmvtest::describeRun;
using tmvtest::HostResult;

namespace P = tmv::Parameters;

constexpr int latency = 192; // samples the processed and the bypassed signal lag the input
constexpr int blockSize = 512;

/** Index of the first sample of any channel whose magnitude exceeds the floor; -1 when none. */
int firstAbove (const juce::AudioBuffer<float>& audio, float floor)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (std::abs (audio.getSample (c, i)) > floor)
                return i;

    return -1;
}

float peakOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    float peak = 0.0f;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = juce::jmax (peak, audio.getMagnitude (c, start, length));

    return peak;
}

class RestoredStateTest : public ::testing::TestWithParam<const BundleFormat*>
{
protected:
    RestoredStateTest() : host (*GetParam()) {}

    /** Runs the bundle on the chunk file (none: a new instance) and reads its output. */
    juce::AudioBuffer<float> render (const juce::String& chunk, const juce::StringArray& extra, HostResult& result,
                                     const juce::String& name)
    {
        juce::StringArray args { "--block", juce::String (blockSize), "--out", host.sandbox.path (name + ".wav"),
                                 "--write-input", host.sandbox.path (name + "-in.wav") };

        if (chunk.isNotEmpty())
            args.addArray ({ "--load-chunk", chunk });

        args.addArray (extra);
        result = host.run (args);
        return tmvtest::readWav (host.sandbox.path (name + ".wav"));
    }

    BundleHost host;
};

TEST_P (RestoredStateTest, AnOfflineRenderRightAfterInstantiationIsHeardFromItsFirstBlock)
{
    // 2000 blocks of 512 samples: 21 s at 48 kHz, rendered as fast as the plug-in can.
    HostResult result;
    const auto output = render ({}, { "--blocks", "2000", "--signal", "impulse" }, result, "new");
    ASSERT_EQ (result.exitCode, 0) << describeRun (result);
    ASSERT_GT (output.getNumSamples(), 0);
    tmvtest::expectCleanOutput (result);

    // The direct sound of the default source arrives within the latency and 100 ms of flight.
    const auto first = firstAbove (output, 1.0e-4f);
    EXPECT_GE (first, 0) << describeRun (result);
    EXPECT_LT (first, latency + 4800) << "first audible sample; " << describeRun (result);
    EXPECT_GT (peakOf (output, 0, latency + 4800), 0.1f);
}

TEST_P (RestoredStateTest, ARestoredSceneSoundsAtOnceAsItDoesAfterTheTimersHadTheirTime)
{
    ASSERT_TRUE (host.ready());
    const auto chunk = host.writeChunk ("scene.chunk", { { P::outputGain.id, -6.0 } });
    ASSERT_TRUE (chunk.isNotEmpty());

    HostResult settledResult, immediateResult;
    const juce::StringArray signal { "--blocks", "30", "--signal", "noise", "--seed", "7" };
    auto settledArgs = signal;
    settledArgs.addArray ({ "--settle-ms", "600", "--prepared-settle-ms", "600" });
    const auto settled = render (chunk, settledArgs, settledResult, "settled");
    const auto immediate = render (chunk, signal, immediateResult, "immediate");
    ASSERT_EQ (settledResult.exitCode, 0) << describeRun (settledResult);
    ASSERT_EQ (immediateResult.exitCode, 0) << describeRun (immediateResult);
    ASSERT_EQ (immediate.getNumSamples(), settled.getNumSamples());

    // No fade-in and no ramp from the defaults: the first blocks already match. Two runs of one
    // scene are not bit-identical (their reflections drift apart by a few thousandths of the peak
    // within the first blocks); a fade-in or a ramp from 0 dB to -6 dB differs by a third or more.
    const auto compared = 8 * blockSize;
    const auto peak = peakOf (settled, 0, compared);
    ASSERT_GT (peak, 0.01f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < compared; ++i)
            ASSERT_NEAR (immediate.getSample (c, i), settled.getSample (c, i), 0.02f * peak)
                << "channel " << c << ", sample " << i;
}

TEST_P (RestoredStateTest, ARestoredMuteIsSilentFromSampleZero)
{
    ASSERT_TRUE (host.ready());
    const auto chunk = host.writeChunk ("muted.chunk", { { P::mute.id, true } });
    ASSERT_TRUE (chunk.isNotEmpty());

    HostResult result;
    const auto output = render (chunk, { "--blocks", "20", "--signal", "noise" }, result, "muted");
    ASSERT_EQ (result.exitCode, 0) << describeRun (result);
    ASSERT_EQ (output.getNumSamples(), 20 * blockSize);
    EXPECT_EQ (firstAbove (output, 0.0f), -1) << "muted output must be exactly 0; " << describeRun (result);
}

TEST_P (RestoredStateTest, ARestoredBypassPassesTheDelayedInputFromSampleZero)
{
    ASSERT_TRUE (host.ready());
    const auto chunk = host.writeChunk ("bypassed.chunk", { { P::bypass.id, true } });
    ASSERT_TRUE (chunk.isNotEmpty());

    HostResult result;
    const auto output = render (chunk, { "--blocks", "20", "--signal", "noise" }, result, "bypassed");
    ASSERT_EQ (result.exitCode, 0) << describeRun (result);
    const auto input = tmvtest::readWav (host.sandbox.path ("bypassed-in.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ (output.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;

        for (int i = latency; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << "channel " << c << ", sample " << i;
    }
}

const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

INSTANTIATE_TEST_SUITE_P (Fast, RestoredStateTest, ::testing::ValuesIn (bothFormats), formatName);
} // namespace
