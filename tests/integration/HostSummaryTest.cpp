#include "HostRun.h"

#include <gtest/gtest.h>

// What a person running tmvhost by hand (as scripts/build-and-run.sh does) reads: a few lines on
// what was rendered and where the WAV is, not the counters the tests read with --info.

namespace
{
using tmvtest::BundleFormat;
using tmvtest::describeRun;

class HostSummaryTest : public ::testing::TestWithParam<const BundleFormat*>
{
protected:
    tmvtest::Sandbox sandbox;
};

TEST_P (HostSummaryTest, WithoutInfoTheHostPrintsAShortSummaryOfTheRender)
{
    const auto wav = sandbox.path ("demo.wav");
    juce::StringArray args { GetParam()->option, GetParam()->location, "--signal", "impulse", "--blocks", "100",
                             "--out", wav };
    const auto result = tmvtest::runTmvhost (args, false);
    ASSERT_EQ (result.exitCode, 0) << describeRun (result);

    const auto audio = tmvtest::readWav (wav);
    ASSERT_EQ (audio.getNumSamples(), 100 * 512);
    EXPECT_TRUE (result.output.contains ("Rendered an impulse (1.07 s at 48000 Hz, blocks of 512 samples) through Tamvira 2"))
        << describeRun (result);
    EXPECT_TRUE (result.output.contains ("Output: " + wav)) << describeRun (result);
    EXPECT_TRUE (result.output.contains ("2 channels, 32-bit float, 1.067 s (51200 samples)")) << describeRun (result);

    for (int c = 0; c < 2; ++c)
    {
        const auto peak = juce::Decibels::gainToDecibels (audio.getMagnitude (c, 0, audio.getNumSamples()));
        const auto rms = juce::Decibels::gainToDecibels (audio.getRMSLevel (c, 0, audio.getNumSamples()));
        const auto line = "channel " + juce::String (c + 1) + ": peak " + juce::String (peak, 1) + " dBFS, RMS "
                          + juce::String (rms, 1) + " dBFS";
        EXPECT_TRUE (result.output.contains (line)) << line << "\n"
                                                    << describeRun (result);
    }

    // None of the report's counters, digests or sizes.
    for (const auto* key : { "process-allocations", "lock-counter", "destroy-order", "chunk-md5", "state-size", "latency" })
        EXPECT_FALSE (result.has (key)) << key << "\n"
                                        << describeRun (result);

    // The summary is the run's last lines and all of them. What comes before it is for LV2 the
    // plug-in world's loading of the machine's bundles (lilv warns there about other makers'
    // bundles, "Reloading plugin ..." beside Ardour's), which is not this host's to count.
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    int start = -1;

    for (int i = 0; i < lines.size() && start < 0; ++i)
        if (lines[i].startsWith ("Rendered "))
            start = i;

    ASSERT_GE (start, 0) << describeRun (result);
    EXPECT_EQ (lines.size() - start, 5) << "what was rendered, the file, its format, one line per channel\n"
                                        << describeRun (result);

    if (! GetParam()->isLv2)
        EXPECT_EQ (start, 0) << "a VST3 run loads the one bundle it is given\n"
                             << describeRun (result);
}

TEST_P (HostSummaryTest, WithInfoTheReportCarriesTheCountersAndTheTailOfTheScene)
{
    const auto result = tmvtest::runBundle (*GetParam(), { "--blocks", "4" });
    ASSERT_EQ (result.exitCode, 0) << describeRun (result);

    for (const auto* key : { "process-allocations", "lock-counter", "destroy-order", "instance-0-chunk-md5", "state-size" })
        EXPECT_TRUE (result.has (key)) << key << "\n"
                                       << describeRun (result);

    // LV2 has no tail to report (JUCE's LV2 host answers 0).
    if (GetParam()->isLv2)
        return;

    // Prepared, the default scene's frame is in force: its reflections reach past the latency
    // and the 10.7 ms of the room's response; direct delays add at most 100 ms.
    const auto tail = tmvtest::numberValue (result, "tail-seconds-after-run");
    EXPECT_GT (tail, 192.0 / 48000.0 + 0.0107) << describeRun (result);
    EXPECT_LT (tail, 1.0) << describeRun (result);
}

const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

INSTANTIATE_TEST_SUITE_P (Fast, HostSummaryTest, ::testing::ValuesIn (bothFormats), formatName);
} // namespace
