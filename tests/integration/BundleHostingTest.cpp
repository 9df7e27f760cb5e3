#include "HostRun.h"
#include "support/DirectSound.h"

#include "state/ParameterSetSerializer.h"
#include "audio/room/RoomSimulator.h"
#include "audio/reflections/SampleTap.h"
#include "audio/path/TmvAudioSignalPath.h"
#include "state/ParameterTable.h"
#include "core/TmvAudioProcessor.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/sources/SoundSourceSetup.h"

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
using tmvtest::HostResult;
using tmvtest::runTmvhost;
using tmvtest::Sandbox;

// What a host must see of every build of the plug-in, in either format.
constexpr const char* expectedName = "Tamvira 2";
constexpr const char* expectedManufacturer = "wendmark-audio";
constexpr const char* expectedVersion = "2.0.0";
constexpr int expectedLatency = 192;     // samples
constexpr int expectedChannels = 2;      // inputs and outputs
constexpr int expectedParameters = 0;    // besides a wrapper's bypass; all travel in the state chunk
const juce::String stateChunkMagic = "67 20 59 38"; // 0x38592067, 32-bit little-endian

// With "Input Offset Prelisten" on, the room simulator's output is replaced by the dry signal: the
// instance returns its input delayed by the reported latency at the default output level of +4.5 dB.
constexpr int passThroughDelay = expectedLatency;                       // samples
const float passThroughGain = juce::Decibels::decibelsToGain (4.5f);     // linear
constexpr float passThroughTolerance = 1.0e-6f;                         // relative to the sample
// An LV2 host may create the instance anew when it prepares it and restore the state just before
// the first block; the plug-in takes a restored switch on its message thread (100 ms) and fades
// to it (0.2 s). A running pre-roll of twice that lets the fade end before the checked input.
const juce::String prelistenPrerollMs = "600";

/** The output the plug-in must produce from the input: the input delayed by passThroughDelay
    samples and scaled by gain (linear), silence before it, the same length as the input. */
juce::AudioBuffer<float> expectedOutput (const juce::AudioBuffer<float>& input, float gain)
{
    juce::AudioBuffer<float> expected (input.getNumChannels(), input.getNumSamples());
    expected.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        if (input.getNumSamples() > passThroughDelay)
            expected.addFrom (channel, passThroughDelay, input, channel, 0, input.getNumSamples() - passThroughDelay,
                               gain);

    return expected;
}

/** Checks output against expectedOutput (input, gain), naming the first few differing samples. */
void expectPassThrough (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                        float gain = passThroughGain)
{
    ASSERT_EQ (input.getNumChannels(), expectedChannels);
    ASSERT_EQ (output.getNumChannels(), expectedChannels);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    const auto expected = expectedOutput (input, gain);

    for (int channel = 0; channel < expectedChannels; ++channel)
    {
        int mismatches = 0;

        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const auto want = expected.getSample (channel, i);
            const auto got = output.getSample (channel, i);

            if (std::abs (got - want) > passThroughTolerance * std::abs (want) + 1.0e-9f && mismatches++ < 4)
                ADD_FAILURE() << "channel " << channel << " sample " << i << ": got " << got << ", want " << want;
        }

        EXPECT_EQ (mismatches, 0) << "channel " << channel;
    }
}

constexpr size_t stateMagicSize = 4; // bytes

/** Where a chunk's global part starts, found with the engine's own set-stream parser; 0 when the
    chunk is too short or its instance part is damaged. */
size_t globalPartOffset (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() < stateMagicSize)
        return 0;

    const auto instancePart = tmv::ParameterSetSerializer::parse (static_cast<const char*> (chunk.getData()) + stateMagicSize,
                                                                  chunk.getSize() - stateMagicSize);
    return instancePart.complete ? stateMagicSize + instancePart.bytesUsed : 0;
}

/** MD5 of a chunk's global part in lower-case hex, as tmvhost reports it; empty when there is none. */
juce::String globalPartDigest (const juce::MemoryBlock& chunk)
{
    const auto offset = globalPartOffset (chunk);
    return offset == 0 ? juce::String()
                       : juce::MD5 (static_cast<const char*> (chunk.getData()) + offset, chunk.getSize() - offset).toHexString();
}

/** Values to put into a chunk: parameter id and value. */
using ValueEdits = tmvtest::ParameterEdits;

/** The chunk with the value of one global parameter replaced (see tmvtest::withParameterValues). */
juce::MemoryBlock withGlobalValue (const juce::MemoryBlock& chunk, std::int32_t id, const juce::var& value)
{
    return tmvtest::withParameterValues (chunk, {}, { { id, value } });
}

/** One way of pointing tmvhost at a built bundle. */
struct BundleCase
{
    const char* name;
    const char* formatOption;
    const char* location;
    const char* reportedFormat;
    bool needsLv2Path;   // found by URI alone: LV2_PATH must name the bundle's folder
    bool reportsVersion; // JUCE 7.0.5's LV2 hosting leaves the description's version empty
};

const BundleCase bundleCases[] = {
    { "Vst3Bundle", "--vst3", TMV_VST3_BUNDLE, "VST3", false, true },
    { "Lv2Bundle", "--lv2", TMV_LV2_BUNDLE, "LV2", false, false },
    { "Lv2Uri", "--lv2", TMV_LV2_URI, "LV2", true, false },
};

void PrintTo (const BundleCase& bundle, std::ostream* stream)
{
    *stream << bundle.name;
}

/** Sandboxed runs of tmvhost against one bundle case. */
class HostedBundle
{
public:
    explicit HostedBundle (const BundleCase& bundle) : bundle (bundle)
    {
        if (bundle.needsLv2Path)
            setenv ("LV2_PATH", juce::File (TMV_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    }

    HostResult run (const juce::StringArray& extraArgs) const
    {
        juce::StringArray args { bundle.formatOption, bundle.location };
        args.addArray (extraArgs);
        return runTmvhost (args);
    }

    const Sandbox& sandbox() const { return box; }

    /** Saves the bundle's default chunk, applies the edits and writes the result to a file of the
        sandbox; the file's path, or empty when a step failed (reported as a test failure). */
    juce::String writeEditedChunk (const juce::String& name, const ValueEdits& instanceEdits,
                                   const ValueEdits& globalEdits) const
    {
        const auto defaultPath = box.path (name + ".default");
        const auto saved = run ({ "--blocks", "1", "--save-chunk", defaultPath });

        if (saved.exitCode != 0)
        {
            ADD_FAILURE() << "saving the default chunk failed:\n" << saved.output;
            return {};
        }

        tmv::defineParameters();
        const auto edited = tmvtest::withParameterValues (tmvtest::readBytes (defaultPath), instanceEdits, globalEdits);
        const auto path = box.path (name);

        if (edited.getSize() == 0 || ! juce::File (path).replaceWithData (edited.getData(), edited.getSize()))
        {
            ADD_FAILURE() << "the default chunk could not be edited into " << path;
            return {};
        }

        return path;
    }

    /** The default chunk with "Input Offset Prelisten" on (see passThroughGain). */
    juce::String writePrelistenChunk() const
    {
        tmv::defineParameters();
        return writeEditedChunk ("prelisten.chunk", { { tmv::Parameters::inputOffsetPrelisten.id, true } }, {});
    }

private:
    const BundleCase& bundle;
    Sandbox box;
};

std::string describe (const HostResult& result)
{
    return ("exit code " + juce::String (result.exitCode) + ", output:\n" + result.output).toStdString();
}

class BundleTest : public ::testing::TestWithParam<BundleCase>
{
protected:
    HostedBundle host { GetParam() };
};

/** Writes a stereo 32-bit float WAV file; false when it cannot be written. */
bool writeWav (const juce::String& path, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::File file (path);
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
                                                                          32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // owned by the writer now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** Stereo silence with a click of 0.5 at one sample in both channels, so whatever mix of the two
    channels feeds a source, it is the click. */
juce::AudioBuffer<float> clickInput (int numSamples, int clickAt)
{
    juce::AudioBuffer<float> input (2, numSamples);
    input.clear();
    input.setSample (0, clickAt, 0.5f);
    input.setSample (1, clickAt, 0.5f);
    return input;
}

using tmvtest::DirectSound;
using tmvtest::directSoundOf;
using tmvtest::expectSameDirectSound;

/** A scene put into a chunk: the room, the microphones and their mix, and the instance's
    source and air absorption. */
struct Scene
{
    std::int32_t room = tmv::fourCharCode ("CoHA");
    tmv::MicrophoneArray microphones;
    tmv::MicrophoneMixerSettings mixer;
    tmv::SoundSourceSetup source;
    tmv::AirAbsorptionSetting air;

    ValueEdits instanceEdits() const
    {
        tmv::defineParameters();
        return { { tmv::Parameters::soundSourceSetup.id, source.toVar() }, { tmv::Parameters::airAbsorption.id, air.toVar() } };
    }

    ValueEdits globalEdits() const
    {
        tmv::defineParameters();
        return { { tmv::Parameters::roomId.id, (int) room },
                 { tmv::Parameters::microphoneSetup.id, microphones.toVar() },
                 { tmv::Parameters::microphoneMixerParameters.id, mixer.toVar() } };
    }

    /** The default chunk of the bundle with this scene in it, as a file of the host's sandbox. */
    juce::String writeChunk (const HostedBundle& host, const juce::String& name) const
    {
        return host.writeEditedChunk (name, instanceEdits(), globalEdits());
    }
};

/** Air absorption off (exact timing), two omni capsules spaced by the width (m) panned hard left
    and right, and one omnidirectional speaker at the position. */
Scene spacedPairScene (std::int32_t room, float width, tmv::Vector3 microphonePosition, tmv::Vector3 sourcePosition)
{
    Scene scene;
    scene.room = room;
    scene.microphones.setSpacedPair (width);
    scene.microphones.setPosition (microphonePosition);
    scene.microphones.setOrientationVector (0.0f, 1.0f);
    scene.mixer.resize (2);
    scene.mixer.setPan (0, 0.0f);
    scene.mixer.setPan (1, 1.0f);
    scene.source.setSingle (0.0f);
    scene.source.setPosition (sourcePosition);
    scene.air.setOff (true);
    return scene;
}

/** The direct-sound scene: Free Field (no surfaces, so no reflections), capsules 2 m apart and the
    source 10 m in front of the left one. */
Scene freeFieldScene()
{
    return spacedPairScene (tmv::fourCharCode ("FrFi"), 2.0f, { 0.0f, 0.0f, 1.5f }, { -1.0f, 10.0f, 1.5f });
}

/** The early-reflection scene: Concert Hall A, an AB 60 pair at the default place, the source off
    centre on the stage, so left and right paths differ. */
Scene concertHallScene()
{
    return spacedPairScene (tmv::fourCharCode ("CoHA"), 0.6f, { 0.0f, -3.0f, 2.5f }, { -1.5f, 4.0f, 1.5f });
}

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
        EXPECT_EQ (result.value (key), value) << "key " << key << "\n" << describe (result);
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
    struct Row { const char* name; juce::String chunkPath; };
    const Row rows[] = {
        { "the default chunk, whose source is empty", host.writeEditedChunk ("default.chunk", {}, {}) },
        { "a chunk with a moved source",
          host.writeEditedChunk ("moved.chunk", { { tmv::Parameters::soundSourceSetup.id, moved.toVar() } }, {}) },
    };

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
        EXPECT_EQ ((int) (loudest - samples), expectedArrival[channel]) << "channel " << channel << "\n" << describe (result);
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

    struct PathExpectation { int capsule; float distance; tmv::SampleTapList taps; };
    std::vector<PathExpectation> paths;
    for (int i = 0; i < frame->getNumPaths(); ++i)
    {
        tmv::ReflectionTapLists lists;
        frame->getRoom()->buildReflectionTaps (lists, *frame->getPath (i));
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

/** Rates of the moving-source check, in Hz. */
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
    EXPECT_GE (result.value ("background-state-sets").getIntValue(), 4) << "the source moved while audio ran\n" << describe (result);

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

std::string bundleName (const ::testing::TestParamInfo<BundleCase>& info)
{
    return info.param.name;
}

std::string feedName (const ::testing::TestParamInfo<std::tuple<BundleCase, FeedCase>>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
}

INSTANTIATE_TEST_SUITE_P (Formats, BundleTest, ::testing::ValuesIn (bundleCases), bundleName);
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
    struct Run { const char* name; juce::StringArray args; };
    const Run runs[] = {
        { "rendered from the instantiation", {} },
        { "after a second of running pre-roll", { "--settle-ms", "300", "--preroll-ms", "1000" } },
    };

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

    for (const auto& failure : cases)
    {
        const auto result = runTmvhost (failure.args);
        EXPECT_EQ (result.exitCode, failure.exitCode) << failure.name << "\n" << describe (result);
        EXPECT_TRUE (result.output.contains (failure.message)) << failure.name << "\n" << describe (result);
    }
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
