#include "BundleHostingSupport.h"
#include "HostRun.h"
#include "support/DirectSound.h"

#include "audio/path/TmvAudioSignalPath.h"
#include "audio/reflections/SampleTap.h"
#include "audio/room/RoomSimulator.h"
#include "core/TmvAudioProcessor.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterSetSerializer.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace
{
using namespace tmvtest::bundles;
using tmvtest::HostResult;
using tmvtest::runTmvhost;
using tmvtest::Sandbox;

class MovingSourceTest : public ::testing::TestWithParam<std::tuple<BundleCase, int>>
{
protected:
    HostedBundle host { std::get<0> (GetParam()) };
};

TEST_P (MovingSourceTest, SteadySineGlidesWithoutAClickAndStaysFinite)
{
    // A 500 Hz sine into Concert Hall A while the host sets the scene with the source at one place,
    // then at another, every 0.3 s, in real time, so every move reaches the room simulator and
    // its taps cross-fade. Direct sound and reflections are all 500 Hz: without a click the output
    // changes from one sample to the next by at most 2 sin (pi f / fs) of its peak, plus what a
    // fade adds in one step (a fade's steepest step, at the end of a sequential fade of the
    // reflections over one 512-sample block, is sqrt (1 / 512) of them, under 5 % of the peak).
    constexpr double frequency = 500.0;        // Hz
    constexpr float fadeStep = 0.05f;          // of the output peak
    constexpr double seconds = 2.5;
    constexpr int blockSize = 512;
    const int rate = std::get<1> (GetParam());

    auto scene = concertHallScene();
    const auto here = scene.writeChunk (host, "here.chunk");
    scene.source.setPosition ({ 1.5f, 6.0f, 1.5f });
    const auto there = scene.writeChunk (host, "there.chunk");
    ASSERT_TRUE (here.isNotEmpty() && there.isNotEmpty());

    const int numSamples = (int) (seconds * rate);
    juce::AudioBuffer<float> input (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
        input.setSample (0, i, x);
        input.setSample (1, i, x);
    }
    const auto inputPath = host.sandbox().path ("sine.wav");
    const auto outputPath = host.sandbox().path ("out.wav");
    ASSERT_TRUE (writeWav (inputPath, input, rate));

    const int blocksPerMove = juce::jmax (1, (int) (0.3 * rate / blockSize));
    const auto result = host.run ({ "--rate", juce::String (rate), "--block", juce::String (blockSize), "--load-chunk", here,
                                    "--settle-ms", "300", "--preroll-ms", "1000", "--realtime", "--automate-chunks",
                                    there + "," + here, "--automate-every", juce::String (blocksPerMove), "--in", inputPath,
                                    "--out", outputPath });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    EXPECT_EQ (result.value ("output-nonfinite"), "0") << describe (result);
    EXPECT_GE (result.value ("background-state-sets").getIntValue(), 4) << "the source moved while audio ran\n"
                                                                        << describe (result);

    const auto output = tmvtest::readWav (outputPath);
    ASSERT_EQ (output.getNumSamples(), numSamples);
    const auto peak = output.getMagnitude (0, numSamples);
    ASSERT_GT (peak, 0.01f);
    const auto bound = (float) (2.0 * std::sin (juce::MathConstants<double>::pi * frequency / rate)) * peak + fadeStep * peak;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* y = output.getReadPointer (channel);
        float steepest = 0.0f;
        int where = 0;
        for (int i = 1; i < numSamples; ++i)
        {
            if (std::abs (y[i] - y[i - 1]) > steepest)
            {
                steepest = std::abs (y[i] - y[i - 1]);
                where = i;
            }
        }
        EXPECT_LE (steepest, bound) << "channel " << channel << ", sample " << where << " of " << numSamples;
    }
}

/** One way of feeding the plug-in: block length in samples, blocks, sample rate in Hz, signal,
    and the seed of varying block lengths (negative: fixed blocks). */
struct FeedCase
{
    const char* name;
    int blockSize;
    int numBlocks;
    int sampleRate;
    const char* signal;
    int varySeed;
};

void PrintTo (const FeedCase& feed, std::ostream* stream)
{
    *stream << feed.name;
}

const FeedCase feedCases[] = {
    { "Noise512", 512, 6, 48000, "noise", -1 },
    { "Impulse512", 512, 2, 48000, "impulse", -1 },
    { "NoiseVaried256", 256, 12, 48000, "noise", 7 },
    { "Sine64At44k1", 64, 40, 44100, "sine", -1 },
    { "Noise1024At96k", 1024, 3, 96000, "noise", -1 },
};

class PassThroughTest : public ::testing::TestWithParam<std::tuple<BundleCase, FeedCase>>
{
protected:
    HostedBundle host { std::get<0> (GetParam()) };
};

TEST_P (PassThroughTest, PrelistenOutputIsTheDelayedInput)
{
    const auto& feed = std::get<1> (GetParam());
    const auto inputPath = host.sandbox().path ("in.wav");
    const auto outputPath = host.sandbox().path ("out.wav");

    const auto prelisten = host.writePrelistenChunk();
    ASSERT_TRUE (prelisten.isNotEmpty());

    juce::StringArray args { "--block", juce::String (feed.blockSize), "--blocks", juce::String (feed.numBlocks),
                             "--rate", juce::String (feed.sampleRate), "--signal", feed.signal, "--seed", "1234",
                             "--write-input", inputPath, "--out", outputPath, "--load-chunk", prelisten,
                             "--settle-ms", "300", "--preroll-ms", prelistenPrerollMs };

    if (feed.varySeed >= 0)
        args.addArray ({ "--vary-blocks", juce::String (feed.varySeed) });

    const auto result = host.run (args);
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto input = tmvtest::readWav (inputPath);
    const auto output = tmvtest::readWav (outputPath);
    ASSERT_EQ (input.getNumSamples(), feed.blockSize * feed.numBlocks);
    EXPECT_GT (input.getMagnitude (0, input.getNumSamples()), 0.0f) << "the test signal itself is silent";

    expectPassThrough (input, output);
}

std::string feedName (const ::testing::TestParamInfo<std::tuple<BundleCase, FeedCase>>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
}

/** Rates of the moving-source check, in Hz. */
const int movingSourceRates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };

std::string movingName (const ::testing::TestParamInfo<std::tuple<BundleCase, int>>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::to_string (std::get<1> (info.param));
}

INSTANTIATE_TEST_SUITE_P (Formats, MovingSourceTest,
                          ::testing::Combine (::testing::Values (bundleCases[0], bundleCases[1]), ::testing::ValuesIn (movingSourceRates)),
                          movingName);
INSTANTIATE_TEST_SUITE_P (Formats, PassThroughTest,
                          ::testing::Combine (::testing::ValuesIn (bundleCases), ::testing::ValuesIn (feedCases)),
                          feedName);

TEST (CrossFormat, BothFormatsCarryTheSameChunk)
{
    std::vector<juce::MemoryBlock> chunks;

    for (const auto& bundle : { bundleCases[0], bundleCases[1] })
    {
        const HostedBundle host (bundle);
        const auto chunkPath = host.sandbox().path ("chunk");
        const auto result = host.run ({ "--blocks", "1", "--save-chunk", chunkPath });
        ASSERT_EQ (result.exitCode, 0) << bundle.name << ": " << describe (result);
        chunks.push_back (tmvtest::readBytes (chunkPath));
    }

    EXPECT_TRUE (chunks[0] == chunks[1]) << "VST3 chunk " << chunks[0].getSize() << " bytes, LV2 chunk "
                                         << chunks[1].getSize() << " bytes";
}

// JUCE's LV2 hosting makes the plug-in anew in every preparation, while the old instance still
// exists (so the new one is placed next to it), and restores the old one's chunk into it; the
// VST3 instance is the process's only one and never placed. The default scene, whose stored
// source is empty, must sound the same through both: the restore decides, not the placement.
TEST (CrossFormat, TheDefaultSceneSoundsTheSameThroughBothFormats)
{
    constexpr int rate = 48000;       // Hz
    constexpr int clickAt = 1000;     // sample of the click in the input
    // clang-format off
    struct Run { const char* name; juce::StringArray args; };
    const Run runs[] = {
        { "rendered from the instantiation", {} },
        { "after a second of running pre-roll", { "--settle-ms", "300", "--preroll-ms", "1000" } },
    };
    // clang-format on

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        DirectSound heard[2];

        for (int f = 0; f < 2; ++f)
        {
            const HostedBundle host (bundleCases[f]);
            const auto inputPath = host.sandbox().path ("click.wav");
            const auto outputPath = host.sandbox().path ("out.wav");
            const auto input = clickInput (4096, clickAt);
            ASSERT_TRUE (writeWav (inputPath, input, rate));
            juce::StringArray args { "--rate", juce::String (rate), "--block", "512", "--in", inputPath, "--out", outputPath };
            args.addArray (run.args);
            const auto result = host.run (args);
            ASSERT_EQ (result.exitCode, 0) << bundleCases[f].name << ": " << describe (result);
            const auto output = tmvtest::readWav (outputPath);
            ASSERT_EQ (output.getNumChannels(), 2);
            ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
            heard[f] = directSoundOf (output);
        }

        expectSameDirectSound (heard[1], heard[0], "LV2 against VST3");

        // The nearer capsule hears the direct sound after the latency alone.
        EXPECT_EQ (std::min (heard[0].arrival[0], heard[0].arrival[1]), clickAt + expectedLatency);
    }
}
} // namespace
