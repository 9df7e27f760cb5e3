#include "BundleHostingSupport.h"
#include "HostRun.h"
#include "support/DirectSound.h"

#include "audio/path/TmvAudioSignalPath.h"
#include "audio/reflections/SampleTap.h"
#include "audio/room/RoomSimulator.h"
#include "core/TmvAudioProcessor.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/render/ReflectionTapBuilder.h"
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

TEST_P (BundleTest, ReportsIdentityChannelsAndLatency)
{
    const auto result = host.run ({ "--blocks", "2", "--info" });
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    std::vector<std::pair<const char*, juce::String>> expectations {
        { "format", GetParam().reportedFormat },
        { "name", expectedName },
        { "manufacturer", expectedManufacturer },
        { "inputs", juce::String (expectedChannels) },
        { "outputs", juce::String (expectedChannels) },
        { "plugin-parameters", juce::String (expectedParameters) },
        { "latency", juce::String (expectedLatency) },
        { "accepts-midi", "no" },
        { "produces-midi", "no" },
        { "allocation-counter", TMV_ALLOCATION_COUNTER }, // inert under sanitizers, else it must work
    };

    if (GetParam().reportsVersion)
        expectations.emplace_back ("version", expectedVersion);

    for (const auto& [key, value] : expectations)
        EXPECT_EQ (result.value (key), value) << "key " << key << "\n"
                                              << describe (result);
}

TEST_P (BundleTest, StateSurvivesSaveLoadSave)
{
    const auto firstState = host.sandbox().path ("first.state");
    const auto firstChunk = host.sandbox().path ("first.chunk");
    const auto secondState = host.sandbox().path ("second.state");
    const auto secondChunk = host.sandbox().path ("second.chunk");

    const auto saved = host.run ({ "--blocks", "4", "--signal", "noise", "--save-state", firstState,
                                   "--save-chunk", firstChunk, "--reload-state" });
    ASSERT_EQ (saved.exitCode, 0) << describe (saved);
    EXPECT_EQ (saved.value ("state-reload-identical"), "yes") << describe (saved);

    const auto restored = host.run ({ "--blocks", "4", "--signal", "noise", "--load-state", firstState,
                                      "--save-state", secondState, "--save-chunk", secondChunk });
    ASSERT_EQ (restored.exitCode, 0) << describe (restored);

    const auto firstBytes = tmvtest::readBytes (firstState);
    EXPECT_EQ (restored.value ("loaded-state-size"), juce::String ((juce::int64) firstBytes.getSize()));
    EXPECT_GT (firstBytes.getSize(), 0u);
    EXPECT_TRUE (firstBytes == tmvtest::readBytes (secondState)) << "host-level state changed across a round trip";

    const auto chunk = tmvtest::readBytes (firstChunk);
    EXPECT_TRUE (chunk == tmvtest::readBytes (secondChunk)) << "plug-in chunk changed across a round trip";
    EXPECT_EQ (saved.value ("state-size"), juce::String ((juce::int64) chunk.getSize()));

    EXPECT_GE (chunk.getSize(), 4u);
    EXPECT_TRUE (saved.value ("state-head").startsWith (stateChunkMagic)) << describe (saved);
}

TEST_P (BundleTest, ProcessesAWavFileOfAnyLength)
{
    // 700 samples in blocks of 256: the last block is shorter than the others.
    const auto inputPath = host.sandbox().path ("in.wav");
    const auto outputPath = host.sandbox().path ("out.wav");
    const auto written = host.run ({ "--block", "100", "--blocks", "7", "--signal", "noise", "--seed", "99",
                                     "--write-input", inputPath });
    ASSERT_EQ (written.exitCode, 0) << describe (written);

    const auto prelisten = host.writePrelistenChunk();
    ASSERT_TRUE (prelisten.isNotEmpty());
    const auto result = host.run ({ "--block", "256", "--in", inputPath, "--out", outputPath, "--load-chunk", prelisten,
                                    "--settle-ms", "300", "--preroll-ms", prelistenPrerollMs });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    EXPECT_EQ (result.value ("samples"), "700");
    EXPECT_EQ (result.value ("blocks"), "3");

    const auto input = tmvtest::readWav (inputPath);
    ASSERT_EQ (input.getNumSamples(), 700);
    expectPassThrough (input, tmvtest::readWav (outputPath));
}

TEST_P (BundleTest, InstancesInOneProcessAgree)
{
    // After a second of running every instance has the Free Field scene in force (direct sound
    // only, nothing that depends on when an instance started): the same scene, the same output.
    const auto chunkPath = freeFieldScene().writeChunk (host, "freefield.chunk");
    ASSERT_TRUE (chunkPath.isNotEmpty());
    const auto result = host.run ({ "--instances", "3", "--blocks", "4", "--signal", "sine", "--load-chunk", chunkPath,
                                    "--settle-ms", "300", "--preroll-ms", "1000" });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    EXPECT_EQ (result.value ("instances"), "3");

    for (int k = 0; k < 3; ++k)
    {
        const auto prefix = "instance-" + juce::String (k);
        EXPECT_EQ (result.value (prefix + "-output-identical"), "yes") << "instance " << k;

        // Instances may differ in their own parameters (name, colour): each chunk must unwrap, sizes may differ.
        const auto stateSize = result.value (prefix + "-state-size");
        EXPECT_TRUE (stateSize.isNotEmpty() && stateSize.containsOnly ("0123456789")) << "instance " << k << ": " << stateSize;
    }
}

TEST_P (BundleTest, AChunkRestoredIntoASecondInstancePlaysAndReadsBackItsSource)
{
    // The second instance of a process is placed one metre beside the first; a host that restores
    // a chunk into it (the state of an instance it re-creates) must hear and read back the chunk's
    // source: an empty one (a first instance never moved) as well as one the user placed. What it
    // must hear is what a lone VST3 instance restored from the chunk plays: that one is never
    // placed (the first of its process) nor made anew by its host (the LV2 host here makes every
    // instance anew when it prepares it, beside the one it replaces, which is placed again).
    constexpr int clickAt = 1000;
    const auto inputPath = host.sandbox().path ("click.wav");
    ASSERT_TRUE (writeWav (inputPath, clickInput (4096, clickAt), 48000.0));
    tmv::SoundSourceSetup moved;
    moved.setSingle (0.25f);
    moved.setPosition ({ -4.0f, 5.0f, 1.5f });
    // clang-format off
    struct Row { const char* name; juce::String chunkPath; };
    const Row rows[] = {
        { "the default chunk, whose source is empty", host.writeEditedChunk ("default.chunk", {}, {}) },
        { "a chunk with a moved source",
          host.writeEditedChunk ("moved.chunk", { { tmv::Parameters::soundSourceSetup.id, moved.toVar() } }, {}) },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (row.chunkPath.isNotEmpty());
        const auto chunk = tmvtest::readBytes (row.chunkPath);
        const auto alonePath = host.sandbox().path ("alone.wav");
        const auto secondPath = host.sandbox().path ("second.wav");
        const auto savedPrefix = host.sandbox().path ("saved");

        const auto alone = runTmvhost ({ bundleCases[0].formatOption, bundleCases[0].location, "--in", inputPath,
                                         "--out", alonePath, "--load-chunk", row.chunkPath });
        ASSERT_EQ (alone.exitCode, 0) << describe (alone);
        const auto second = host.run ({ "--instances", "2", "--in", inputPath, "--out", secondPath, "--out-instance", "1",
                                        "--load-chunk", row.chunkPath, "--state-into", "1", "--save-chunks", savedPrefix });
        ASSERT_EQ (second.exitCode, 0) << describe (second);

        expectSameDirectSound (directSoundOf (tmvtest::readWav (secondPath)), directSoundOf (tmvtest::readWav (alonePath)),
                               "the restored second instance against a lone VST3 one");
        const auto readBack = tmvtest::readBytes (savedPrefix + "-1.chunk");
        EXPECT_TRUE (tmvtest::parameterValue (readBack, tmv::Parameters::soundSourceSetup.id)
                     == tmvtest::parameterValue (chunk, tmv::Parameters::soundSourceSetup.id))
            << "the second instance reads back the restored source";
    }
}

TEST_P (BundleTest, InstancesShareOneGlobalPart)
{
    // Instance 0 is restored from a chunk with the default global part, instance 1 after it from
    // one whose global part lowers the ensemble's output: instance 0 must then carry that global
    // part and play at that level (both prelisten: the dry signal at the output gains).
    constexpr double globalGainDb = -6.0;
    constexpr int settleMs = 500; // several ticks of the plug-in's 100 ms parameter timer
    const auto defaultChunkPath = host.sandbox().path ("default.chunk");
    const auto editedChunkPath = host.sandbox().path ("edited.chunk");
    const auto inputPath = host.sandbox().path ("in.wav");
    const auto outputPath = host.sandbox().path ("out.wav");

    const auto saved = host.run ({ "--blocks", "1", "--save-chunk", defaultChunkPath });
    ASSERT_EQ (saved.exitCode, 0) << describe (saved);
    const auto defaultChunk = tmvtest::readBytes (defaultChunkPath);
    const auto defaultDigest = globalPartDigest (defaultChunk);
    ASSERT_TRUE (defaultDigest.isNotEmpty()) << "the saved chunk does not parse";
    EXPECT_EQ (saved.value ("instance-0-global-part-md5"), defaultDigest) << describe (saved);

    const auto prelistenPath = host.writePrelistenChunk();
    ASSERT_TRUE (prelistenPath.isNotEmpty());
    const auto prelistenChunk = tmvtest::readBytes (prelistenPath);
    EXPECT_EQ (globalPartDigest (prelistenChunk), defaultDigest);
    const auto editedChunk = withGlobalValue (prelistenChunk, tmv::Parameters::globalOutputGain.id, globalGainDb);
    ASSERT_GT (editedChunk.getSize(), 0u) << "the global part has no output gain to edit";
    ASSERT_TRUE (juce::File (editedChunkPath).replaceWithData (editedChunk.getData(), editedChunk.getSize()));
    const auto editedDigest = globalPartDigest (editedChunk);
    ASSERT_NE (editedDigest, defaultDigest);

    const auto intoOne = host.run ({ "--instances", "2", "--blocks", "3", "--signal", "noise", "--load-chunks",
                                     prelistenPath + "," + editedChunkPath, "--settle-ms", juce::String (settleMs),
                                     "--preroll-ms", prelistenPrerollMs, "--write-input", inputPath, "--out", outputPath });
    ASSERT_EQ (intoOne.exitCode, 0) << describe (intoOne);
    EXPECT_EQ (intoOne.value ("loaded-chunk-size"), juce::String ((juce::int64) prelistenChunk.getSize()));
    EXPECT_EQ (intoOne.value ("instance-0-global-part-md5"), editedDigest) << describe (intoOne);
    EXPECT_EQ (intoOne.value ("instance-1-global-part-md5"), editedDigest) << describe (intoOne);

    // Instance 0's output is checked sample by sample, instance 1's against it and by its peak.
    const auto input = tmvtest::readWav (inputPath);
    const auto lowered = juce::Decibels::decibelsToGain (4.5f + (float) globalGainDb);
    expectPassThrough (input, tmvtest::readWav (outputPath), lowered);
    EXPECT_EQ (intoOne.value ("instance-1-output-identical"), "yes") << describe (intoOne);

    const auto inputPeak = input.getMagnitude (0, input.getNumSamples() - passThroughDelay);
    ASSERT_GT (inputPeak, 0.0f);
    EXPECT_NEAR (intoOne.value ("instance-1-output-peak").getFloatValue() / inputPeak, lowered, 1.0e-6f * lowered)
        << describe (intoOne);

    // The same chunk restored into both: the second copy of the global part is skipped, the digests agree.
    const auto intoBoth = host.run ({ "--instances", "2", "--blocks", "1", "--load-chunk", editedChunkPath });
    ASSERT_EQ (intoBoth.exitCode, 0) << describe (intoBoth);
    EXPECT_EQ (intoBoth.value ("instance-0-global-part-md5"), editedDigest) << describe (intoBoth);
    EXPECT_EQ (intoBoth.value ("instance-1-global-part-md5"), editedDigest) << describe (intoBoth);
}

TEST_P (BundleTest, LeavesTheTemporaryFolderEmpty)
{
    const auto result = host.run ({ "--blocks", "1" });
    ASSERT_EQ (result.exitCode, 0) << describe (result);

    const auto left = host.sandbox().temp().findChildFiles (juce::File::findFilesAndDirectories, false);
    EXPECT_TRUE (left.isEmpty()) << "left behind: " << (left.isEmpty() ? juce::String() : left.getFirst().getFullPathName());
}

TEST_P (BundleTest, FreeFieldClickArrivesAtItsTravelTimeInBothChannels)
{
    constexpr double rate = 48000.0;           // Hz
    constexpr double speedOfSound = 343.0;     // m/s
    constexpr int clickAt = 1000;              // sample of the click in the input
    const auto scene = freeFieldScene();
    const auto& microphones = scene.microphones;
    const auto sourcePosition = scene.source.getPosition();
    ASSERT_EQ (microphones.getNumCapsules(), 2);
    const auto chunkPath = scene.writeChunk (host, "freefield.chunk");
    ASSERT_TRUE (chunkPath.isNotEmpty());

    const auto input = clickInput (4096, clickAt);
    const auto inputPath = host.sandbox().path ("click.wav");
    const auto outputPath = host.sandbox().path ("out.wav");
    ASSERT_TRUE (writeWav (inputPath, input, rate));

    // A second of pre-roll lets the plug-in render the scene and fade its room in.
    const auto result = host.run ({ "--rate", juce::String ((int) rate), "--block", "256", "--load-chunk", chunkPath,
                                    "--settle-ms", "300", "--preroll-ms", "1000", "--in", inputPath, "--out", outputPath });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    const auto output = tmvtest::readWav (outputPath);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    // The nearer (left) capsule hears the click after the latency alone: delays count from the
    // nearest path. The right one hears it later by the extra travel time, and weaker by the
    // ratio of the distances (gain 4 / distance for omni source and capsules).
    float distance[2];
    for (int capsule = 0; capsule < 2; ++capsule)
    {
        const auto p = microphones.worldCapsule (capsule).position;
        distance[capsule] = std::hypot (p.x - sourcePosition.x, p.y - sourcePosition.y, p.z - sourcePosition.z);
    }
    ASSERT_NEAR (distance[0], 10.0f, 1.0e-4f) << "the source stands 10 m in front of the left capsule";
    const int extra = (int) std::lround ((double) distance[1] / speedOfSound * rate) - (int) std::lround ((double) distance[0] / speedOfSound * rate);
    const int expectedArrival[2] = { clickAt + expectedLatency, clickAt + expectedLatency + extra };
    EXPECT_EQ (extra, 28);

    float peak[2] {};
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = output.getReadPointer (channel);
        const auto loudest = std::max_element (samples, samples + output.getNumSamples(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        peak[channel] = *loudest;
        EXPECT_EQ ((int) (loudest - samples), expectedArrival[channel]) << "channel " << channel << "\n"
                                                                        << describe (result);
        EXPECT_GT (peak[channel], 0.0f) << "channel " << channel;

        // Nothing but the one click: no reflections in Free Field, integral delays at rest.
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            if (i != expectedArrival[channel])
            {
                ASSERT_LE (std::abs (samples[i]), 1.0e-6f * std::abs (peak[channel])) << "channel " << channel << " sample " << i;
            }
        }
    }

    EXPECT_NEAR (peak[1] / peak[0], distance[0] / distance[1], 1.0e-4f);
}

/** The engine in this process, restored from a chunk and settled as a running host leaves it:
    what the built plug-in computes from that chunk, to compare its output with. */
class InProcessInstance
{
public:
    InProcessInstance()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        processor = tmv::createTmvAudioProcessor();
    }

    ~InProcessInstance() { processor.reset(); }

    /** Restores the chunk, prepares and runs silent blocks with the message loop until the room
        simulator has applied its newest frame and faded in; false on a time-out. */
    bool restoreAndSettle (const juce::MemoryBlock& chunk, double sampleRate, int blockSize)
    {
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        tmvtest::runDispatchLoopFor (300);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, blockSize);
        auto& frames = room().getFrameManager();

        for (int round = 0; round < 200; ++round)
        {
            tmvtest::runDispatchLoopFor (20);

            for (int samples = 0; samples < (int) sampleRate / 4; samples += blockSize)
            {
                block.clear();
                processor->processBlock (block, midi);
            }

            if (frames.getCurrentFrame() != nullptr && frames.getPendingFrame() == nullptr
                && room().getSilence().getState() == tmv::SilenceCrossFadeBypasser::passing)
                return true;
        }

        return false;
    }

    tmv::RoomSimulator& room()
    {
        return *dynamic_cast<tmv::TmvAudioSignalPath*> (processor->getSignalPath().getSignalPath())->getRoomSimulator();
    }

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<tmv::TmvAudioProcessor> processor;
};

TEST_P (BundleTest, ConcertHallImpulseShowsTheDirectSoundAndTheBuiltReflections)
{
    // How far the output at a reflection may stray from its share of the common factor (relative):
    // the neighbouring taps' responses (their diffuse parts and early spikes) add there.
    constexpr float reflectionSpread = 0.25f;
    constexpr double rate = 48000.0;           // Hz
    constexpr int blockSize = 512;
    constexpr int clickAt = 1000;              // sample of the click in the input
    const auto scene = concertHallScene();
    const auto chunkPath = scene.writeChunk (host, "concerthall.chunk");
    ASSERT_TRUE (chunkPath.isNotEmpty());

    // What the engine builds for the scene: per path its capsule, direct delay and sample taps.
    InProcessInstance engine;
    ASSERT_TRUE (engine.restoreAndSettle (tmvtest::readBytes (chunkPath), rate, blockSize));
    const auto* frame = engine.room().getFrameManager().getCurrentFrame();
    ASSERT_NE (frame, nullptr);
    ASSERT_EQ (frame->getRoom(), &tmv::getRoom (tmv::fourCharCode ("CoHA")));
    ASSERT_EQ (frame->getNumPaths(), 2) << "one speaker, two capsules";
    auto& reflections = engine.room().getSignalPath().getReflections();
    ASSERT_EQ (reflections.getNumRenderers(), 2);

    // clang-format off
    struct PathExpectation { int capsule; float distance; tmv::SampleTapList taps; };
    // clang-format on
    std::vector<PathExpectation> paths;
    for (int i = 0; i < frame->getNumPaths(); ++i)
    {
        tmv::ReflectionTapLists lists;
        tmv::buildReflectionTaps (lists, *frame->getRoom(), *frame->getPath (i));
        ASSERT_EQ (lists.size(), 1);
        ASSERT_GT (lists[0].size(), 4) << "path " << i << " has its early reflections";
        const auto latency = reflections.getRenderer (i)->getProcessor (0)->getLatency();
        paths.push_back ({ frame->getRoutingEntries()[i].capsuleIndex, frame->getPath (i)->directDistanceAndGain().distance,
                           tmv::tapsToSampleTaps (lists[0], (int) rate, -latency) });
        for (auto& tap : paths.back().taps)
            tap.delay += latency; // when the reflection leaves the response convolver
    }

    // The click, after a second of pre-roll through the bundle.
    const auto input = clickInput (24000, clickAt);
    const auto inputPath = host.sandbox().path ("click.wav");
    const auto outputPath = host.sandbox().path ("out.wav");
    ASSERT_TRUE (writeWav (inputPath, input, rate));
    const auto result = host.run ({ "--rate", juce::String ((int) rate), "--block", juce::String (blockSize), "--load-chunk",
                                    chunkPath, "--settle-ms", "300", "--preroll-ms", "1500", "--in", inputPath, "--out", outputPath });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    const auto output = tmvtest::readWav (outputPath);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    const auto nearest = std::min (paths[0].distance, paths[1].distance);
    const auto samplesOf = [rate] (float metres) { return (int) std::lround ((double) metres / 343.0 * rate); };

    for (const auto& path : paths)
    {
        SCOPED_TRACE ("capsule " + juce::String (path.capsule));
        const auto* y = output.getReadPointer (path.capsule); // hard-panned: one capsule per channel
        const int direct = clickAt + expectedLatency + samplesOf (path.distance) - samplesOf (nearest);

        for (int i = 0; i < direct; ++i)
            ASSERT_EQ (y[i], 0.0f) << "sample " << i << " comes before the direct sound";
        ASSERT_GT (y[direct], 0.0f);

        // The direct sound has gain 4 / distance: that scales every tap's expected value.
        const auto perUnitGain = y[direct] / (4.0f / path.distance);
        int firstReflection = std::numeric_limits<int>::max();
        for (const auto& tap : path.taps)
            firstReflection = std::min (firstReflection, direct - (samplesOf (path.distance) - samplesOf (nearest)) + tap.delay);

        for (int i = direct + 1; i < firstReflection; ++i)
            ASSERT_LE (std::abs (y[i]), 1.0e-6f * y[direct]) << "sample " << i << " lies between the direct sound and the first reflection";

        // Each reflection leaves at its tap's delay with its tap's sign, every one scaled alike
        // (the room response's leading sample): the output at a tap's arrival over what the tap
        // alone would give at a unit response is one common factor for all taps, give or take
        // what the responses of neighbouring taps add there.
        std::map<int, float> gainAt; // arrival sample -> sum of the taps arriving there
        for (const auto& tap : path.taps)
            gainAt[direct - (samplesOf (path.distance) - samplesOf (nearest)) + tap.delay] += tap.gain;

        std::vector<float> ratios;
        for (const auto& [at, gain] : gainAt)
        {
            ASSERT_LT (at, output.getNumSamples());
            EXPECT_EQ (y[at] > 0.0f, gain > 0.0f) << "reflection at sample " << at << ": " << y[at] << " for a gain of " << gain;
            ratios.push_back (y[at] / (gain * perUnitGain));
        }

        auto sorted = ratios;
        std::sort (sorted.begin(), sorted.end());
        const auto common = sorted[sorted.size() / 2];
        EXPECT_GT (common, 0.2f);
        EXPECT_LT (common, 2.0f);
        float worst = 0.0f;
        for (const auto r : ratios)
            worst = std::max (worst, std::abs (r - common) / common);
        EXPECT_LT (worst, reflectionSpread) << "common factor " << common;
    }
}

std::string bundleName (const ::testing::TestParamInfo<BundleCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P (Formats, BundleTest, ::testing::ValuesIn (bundleCases), bundleName);

/** A run that must fail: arguments, exit code and a fragment of the message. */
struct FailureCase
{
    const char* name;
    juce::StringArray args;
    int exitCode;
    const char* message;
};

TEST (HostFailures, ReportAndExitNonZero)
{
    const Sandbox sandbox;
    const auto missing = sandbox.path ("missing.vst3");
    // clang-format off
    const FailureCase cases[] = {
        { "missing VST3 bundle", { "--vst3", missing }, 1, "error: no VST3 bundle" },
        { "unknown LV2 URI", { "--lv2", "https://wendmark-audio.example/plugins/none" }, 1, "error: no LV2 plug-in" },
        { "LV2 folder without manifest", { "--lv2", sandbox.work().getFullPathName() }, 1, "error: no LV2 plug-in declared" },
        { "no format", { "--blocks", "2" }, 2, "error: give one of" },
        { "unknown option", { "--vst3", TMV_VST3_BUNDLE, "--frobnicate", "1" }, 2, "error: unknown option" },
        { "bad block size", { "--vst3", TMV_VST3_BUNDLE, "--block", "0" }, 2, "error: bad value" },
        { "unreadable state", { "--vst3", TMV_VST3_BUNDLE, "--load-state", sandbox.path ("none.state") }, 1, "error: cannot read" },
        { "unreadable chunk", { "--vst3", TMV_VST3_BUNDLE, "--load-chunk", sandbox.path ("none.chunk") }, 1, "error: cannot read" },
        { "restore into a missing instance", { "--vst3", TMV_VST3_BUNDLE, "--instances", "2", "--load-chunk", sandbox.path ("none.chunk"),
                                                "--state-into", "2" }, 2, "error: --state-into 2 names no instance" },
    };
    // clang-format on

    for (const auto& failure : cases)
    {
        const auto result = runTmvhost (failure.args);
        EXPECT_EQ (result.exitCode, failure.exitCode) << failure.name << "\n"
                                                      << describe (result);
        EXPECT_TRUE (result.output.contains (failure.message)) << failure.name << "\n"
                                                               << describe (result);
    }
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
