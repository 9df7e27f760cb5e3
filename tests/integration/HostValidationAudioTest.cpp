#include "HostRun.h"

#include "stage/render/RoomSimulatorSetup.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// What a demanding host does to the audio side of the built bundles: every sample rate and block
// size, a randomly varying block size, a block longer than prepared, a second preparation at a
// new rate. Every run's output must be finite, free of denormals and below the burst bound; the
// direct sound must not depend on how the host cuts the signal into blocks.

namespace
{
using tmvtest::BundleFormat;
using tmvtest::BundleHost;
using tmvtest::expectCleanOutput;
using tmvtest::HostResult;
using tmvtest::Sandbox;

// Frames of the room reach an instance on its 250 ms message-thread timers: several ticks between
// preparing and the first block put the default scene in force before audio starts.
const juce::String preparedSettleMs = "600";

// Whole blocks, sample by sample or split at random: the same input gives the same direct sound up
// to rounding (relative to the output's peak). The early reflections are left out of that
// comparison: their tap sets and the impulse response that shapes them (which keeps wandering
// between the room's two) are set on message-thread timers and taken by the audio thread with one
// try of a spin lock at its next block or hop, so they follow the wall clock and the block grid.
constexpr double blockSplitTolerance = 1.0e-5;

constexpr int referenceBlockSize = 512; // samples

const int sampleRates[] = { 44100, 48000, 88200, 96000, 176400, 192000 }; // Hz

/** A block size in samples; varied: lengths drawn at random in 1..size from a fixed seed. */
struct BlockMode
{
    int size;
    bool varied;
};

// clang-format off
const BlockMode blockModes[] = { { 1, false },   { 17, false },   { 64, false },   { 256, false },
                                 { 512, false }, { 1024, false }, { 4096, false }, { 4096, true } };
// clang-format on

struct GridRow
{
    const BundleFormat* format;
    int sampleRate;
    BlockMode block;
    const char* signal;
};

void PrintTo (const GridRow& row, std::ostream* stream)
{
    *stream << row.format->name << " " << row.sampleRate << " Hz, block " << row.block.size
            << (row.block.varied ? " varied" : "") << ", " << row.signal;
}

std::string gridName (const ::testing::TestParamInfo<GridRow>& info)
{
    const auto& row = info.param;
    return std::string (row.format->name) + "_" + std::to_string (row.sampleRate) + "Hz_"
           + (row.block.varied ? "Varied" : "Block") + std::to_string (row.block.size) + "_" + row.signal;
}

/** Every format x rate x block mode x signal; fast: the rows CI runs, a diagonal that meets every
    rate and every block mode at least once per format and signal; otherwise the remaining rows. */
std::vector<GridRow> gridRows (bool fast)
{
    std::vector<GridRow> rows;
    const int numRates = (int) std::size (sampleRates);
    const int numModes = (int) std::size (blockModes);

    for (const auto* format : { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle })
    {
        // Noise, silence, and a burst of noise whose decaying tails fill the rest of the run.
        for (const auto* signal : { "noise", "silence", "burst" })
        {
            // Each signal's diagonal is shifted so that it pairs the rates with other block modes.
            const auto shift = signal == std::string ("noise") ? 0 : (signal == std::string ("silence") ? 3 : 5);

            for (int r = 0; r < numRates; ++r)
            {
                for (int b = 0; b < numModes; ++b)
                {
                    const auto onDiagonal = (b + shift) % numModes % numRates == r;

                    if (onDiagonal == fast)
                        rows.push_back ({ format, sampleRates[r], blockModes[b], signal });
                }
            }
        }
    }

    return rows;
}

/** Largest sample difference of two equally long outputs, and the first frame where they differ
    by more than the tolerance (-1: none). */
std::pair<float, int> compareOutputs (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                      float tolerance)
{
    float largest = 0.0f;
    int first = -1;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));
            largest = juce::jmax (largest, difference);

            if (difference > tolerance && (first < 0 || i < first))
                first = i;
        }
    }

    return { largest, first };
}

class HostGridTest : public ::testing::TestWithParam<GridRow>
{
protected:
    BundleHost host { *GetParam().format };
};

TEST_P (HostGridTest, OutputIsCleanBoundedAndItsDirectSoundIndependentOfTheBlocks)
{
    const auto& row = GetParam();
    ASSERT_TRUE (host.ready());

    // Instance 0 plays the default scene, instance 1 the same without early reflections.
    tmv::RoomSimulatorSetup directOnly;
    directOnly.setReflectionsOn (false);
    const auto directChunk = host.writeChunk ("direct.chunk", { { tmv::Parameters::roomSimulatorSetup.id, directOnly.toVar() } });
    ASSERT_TRUE (directChunk.isNotEmpty());

    // A quarter of a second, at least four blocks.
    const auto numBlocks = juce::jmax (4, row.sampleRate / 4 / row.block.size);
    const auto inputPath = host.sandbox.path ("in.wav");
    const auto directPath = host.sandbox.path ("direct.wav");
    const auto referencePath = host.sandbox.path ("reference.wav");

    juce::StringArray args { "--instances", "2", "--load-chunks", host.sandbox.path ("default.chunk") + "," + directChunk,
                             "--rate", juce::String (row.sampleRate), "--block", juce::String (row.block.size),
                             "--blocks", juce::String (numBlocks), "--signal", row.signal, "--seed", "20261226",
                             "--prepared-settle-ms", preparedSettleMs, "--write-input", inputPath, "--out", directPath,
                             "--out-instance", "1" };

    if (row.block.varied)
        args.addArray ({ "--vary-blocks", "11" });

    const auto result = host.run (args);
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    expectCleanOutput (result);

    const auto outputPeak = tmvtest::numberValue (result, "outputs-peak");

    if (row.signal == std::string ("silence"))
    {
        EXPECT_EQ (outputPeak, 0.0) << "silence in must stay silence out\n"
                                    << tmvtest::describeRun (result);
        return;
    }

    EXPECT_GT (tmvtest::numberValue (result, "instance-0-output-peak"), 0.0)
        << "the room is not heard: the scene was not in force after the settling time\n"
        << tmvtest::describeRun (result);

    if (row.block.size == referenceBlockSize && ! row.block.varied)
        return;

    // The same input without reflections in blocks of the reference size, in a process of its own.
    const auto reference = host.run ({ "--load-chunk", directChunk, "--rate", juce::String (row.sampleRate), "--block",
                                       juce::String (referenceBlockSize), "--in", inputPath, "--prepared-settle-ms",
                                       preparedSettleMs, "--out", referencePath });
    ASSERT_EQ (reference.exitCode, 0) << tmvtest::describeRun (reference);

    const auto output = tmvtest::readWav (directPath);
    const auto referenceOutput = tmvtest::readWav (referencePath);
    ASSERT_EQ (output.getNumSamples(), referenceOutput.getNumSamples());
    ASSERT_EQ (output.getNumChannels(), referenceOutput.getNumChannels());
    const auto peak = referenceOutput.getMagnitude (0, referenceOutput.getNumSamples());
    ASSERT_GT (peak, 0.0f) << "the direct sound is not heard";
    const auto [largest, first] = compareOutputs (output, referenceOutput, (float) blockSplitTolerance * peak);
    EXPECT_LT (first, 0) << "the direct sound differs from that in blocks of " << referenceBlockSize << " from sample "
                         << first << " on, by up to " << largest << " (its peak " << peak << ")";
}

INSTANTIATE_TEST_SUITE_P (Fast, HostGridTest, ::testing::ValuesIn (gridRows (true)), gridName);
INSTANTIATE_TEST_SUITE_P (OptIn, HostGridTest, ::testing::ValuesIn (gridRows (false)), gridName);

const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

class HostBlockContractTest : public ::testing::TestWithParam<const BundleFormat*>
{
protected:
    Sandbox sandbox;
};

TEST_P (HostBlockContractTest, ABlockTwiceThePreparedSizeIsProcessedAsTwoPreparedBlocksWould)
{
    // The VST3 format caps every block at the maximum the host set up, and JUCE's VST3 client
    // copies each block into a buffer of exactly that size before the plug-in sees it: a longer
    // block would overrun the wrapper, not reach the plug-in. tmvhost refuses it; only LV2 can ask.
    if (! GetParam()->isLv2)
        GTEST_SKIP() << "a VST3 host may not exceed the maximum block size of its processing set-up";

    // The same 41 blocks of samples, once with block 10 twice as long as prepared.
    const auto longer = sandbox.path ("longer.wav");
    const auto regular = sandbox.path ("regular.wav");
    const auto result = tmvtest::runBundle (*GetParam(), { "--block", "512", "--blocks", "40", "--signal", "noise",
                                                           "--oversize-block", "10", "--out", longer });
    const auto reference = tmvtest::runBundle (*GetParam(), { "--block", "512", "--blocks", "41", "--signal", "noise",
                                                              "--out", regular });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    ASSERT_EQ (reference.exitCode, 0) << tmvtest::describeRun (reference);
    EXPECT_EQ (result.value ("oversize-block-length"), "1024");
    EXPECT_EQ (result.value ("oversize-block-untouched"), "no") << tmvtest::describeRun (result);
    expectCleanOutput (result);

    // Neither dry nor early nor restarted: the long block and the blocks after it continue the
    // rings as prepared blocks do. (Two runs of a scene drift apart by a few thousandths of the
    // peak through their reflections; a dry block, a 192-sample jump or cleared rings differ by
    // far more.)
    const auto a = tmvtest::readWav (longer);
    const auto b = tmvtest::readWav (regular);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    const auto start = 9 * 512, end = 14 * 512;
    const auto peak = juce::jmax (b.getMagnitude (0, start, end - start), b.getMagnitude (1, start, end - start));
    ASSERT_GT (peak, 0.01f);

    for (int c = 0; c < 2; ++c)
        for (int i = start; i < end; ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 0.02f * peak) << "channel " << c << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Fast, HostBlockContractTest, ::testing::ValuesIn (bothFormats), formatName);

/** A second preparation while prepared: format, the first and the second sample rate in Hz. */
struct RepreparationRow
{
    const BundleFormat* format;
    int firstRate;
    int secondRate;
};

void PrintTo (const RepreparationRow& row, std::ostream* stream)
{
    *stream << row.format->name << " " << row.firstRate << " Hz, then " << row.secondRate << " Hz";
}

std::string repreparationName (const ::testing::TestParamInfo<RepreparationRow>& info)
{
    return std::string (info.param.format->name) + "_" + std::to_string (info.param.firstRate) + "HzTo"
           + std::to_string (info.param.secondRate) + "Hz";
}

// clang-format off
const RepreparationRow repreparationRows[] = { { &tmvtest::vst3Bundle, 48000, 96000 }, { &tmvtest::vst3Bundle, 96000, 44100 },
                                               { &tmvtest::lv2Bundle, 48000, 96000 }, { &tmvtest::lv2Bundle, 96000, 44100 } };
// clang-format on

class RepreparationTest : public ::testing::TestWithParam<RepreparationRow>
{
protected:
    Sandbox sandbox;
};

TEST_P (RepreparationTest, APreparationAtANewRateWithoutAReleaseKeepsStateAndSound)
{
    // Half a second at the first rate, then prepared at the second while prepared, then 1.6 s more;
    // paced in real time so that the room's frames reach the instance after its re-preparation
    // (an LV2 host creates the instance anew for a new rate and hands it the state).
    const auto& row = GetParam();
    constexpr int blockSize = 256;
    const auto before = row.firstRate / 2 / blockSize;
    const auto after = row.secondRate * 16 / 10 / blockSize;
    const auto outputPath = sandbox.path ("out.wav");
    const auto result = tmvtest::runBundle (*row.format, { "--rate", juce::String (row.firstRate), "--block",
                                                           juce::String (blockSize), "--blocks", juce::String (before + after),
                                                           "--signal", "noise", "--reprepare-rate", juce::String (row.secondRate),
                                                           "--reprepare-at", juce::String (before), "--prepared-settle-ms",
                                                           preparedSettleMs, "--realtime", "--out", outputPath });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("reprepared-rate"), juce::String (row.secondRate));
    EXPECT_EQ (result.value ("latency"), "192");
    EXPECT_EQ (result.value ("chunk-md5-before-reprepare"), result.value ("instance-0-chunk-md5"))
        << "the state changed across the re-preparation\n"
        << tmvtest::describeRun (result);
    expectCleanOutput (result);

    // The last tenth of the run, long after the re-preparation, carries the room again.
    const auto output = tmvtest::readWav (outputPath);
    ASSERT_GT (output.getNumSamples(), 0);
    const auto tail = output.getNumSamples() / 10;
    EXPECT_GT (output.getMagnitude (output.getNumSamples() - tail, tail), 0.0f)
        << "silent after the re-preparation\n"
        << tmvtest::describeRun (result);
}

INSTANTIATE_TEST_SUITE_P (Fast, RepreparationTest, ::testing::ValuesIn (repreparationRows), repreparationName);
} // namespace
