#pragma once

// What the bundle tests share: the bundle cases, a sandboxed tmvhost run against one, what a
// host must see of every build, and the signals and scenes fed to it.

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

namespace tmvtest::bundles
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
inline juce::AudioBuffer<float> expectedOutput (const juce::AudioBuffer<float>& input, float gain)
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
inline void expectPassThrough (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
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
inline size_t globalPartOffset (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() < stateMagicSize)
        return 0;

    const auto instancePart = tmv::ParameterSetSerializer::parse (static_cast<const char*> (chunk.getData()) + stateMagicSize,
                                                                  chunk.getSize() - stateMagicSize);
    return instancePart.complete ? stateMagicSize + instancePart.bytesUsed : 0;
}

/** MD5 of a chunk's global part in lower-case hex, as tmvhost reports it; empty when there is none. */
inline juce::String globalPartDigest (const juce::MemoryBlock& chunk)
{
    const auto offset = globalPartOffset (chunk);
    return offset == 0 ? juce::String()
                       : juce::MD5 (static_cast<const char*> (chunk.getData()) + offset, chunk.getSize() - offset).toHexString();
}

/** Values to put into a chunk: parameter id and value. */
using ValueEdits = tmvtest::ParameterEdits;

/** The chunk with the value of one global parameter replaced (see tmvtest::withParameterValues). */
inline juce::MemoryBlock withGlobalValue (const juce::MemoryBlock& chunk, std::int32_t id, const juce::var& value)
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

inline void PrintTo (const BundleCase& bundle, std::ostream* stream)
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
            ADD_FAILURE() << "saving the default chunk failed:\n"
                          << saved.output;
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

inline std::string describe (const HostResult& result)
{
    return ("exit code " + juce::String (result.exitCode) + ", output:\n" + result.output).toStdString();
}

class BundleTest : public ::testing::TestWithParam<BundleCase>
{
protected:
    HostedBundle host { GetParam() };
};

/** Writes a stereo 32-bit float WAV file; false when it cannot be written. */
inline bool writeWav (const juce::String& path, const juce::AudioBuffer<float>& audio, double sampleRate)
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
inline juce::AudioBuffer<float> clickInput (int numSamples, int clickAt)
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
inline Scene spacedPairScene (std::int32_t room, float width, tmv::Vector3 microphonePosition, tmv::Vector3 sourcePosition)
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
inline Scene freeFieldScene()
{
    return spacedPairScene (tmv::fourCharCode ("FrFi"), 2.0f, { 0.0f, 0.0f, 1.5f }, { -1.0f, 10.0f, 1.5f });
}

/** The early-reflection scene: Concert Hall A, an AB 60 pair at the default place, the source off
    centre on the stage, so left and right paths differ. */
inline Scene concertHallScene()
{
    return spacedPairScene (tmv::fourCharCode ("CoHA"), 0.6f, { 0.0f, -3.0f, 2.5f }, { -1.5f, 4.0f, 1.5f });
}
} // namespace tmvtest::bundles
