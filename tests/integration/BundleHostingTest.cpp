#include "HostRun.h"

#include "core/ParameterSetSerializer.h"
#include "core/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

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

// Until the room simulator sits in the chain, an instance in its default state returns its input
// delayed by the reported latency at the default output level of +4.5 dB.
constexpr int passThroughDelay = expectedLatency;                       // samples
const float passThroughGain = juce::Decibels::decibelsToGain (4.5f);     // linear
constexpr float passThroughTolerance = 1.0e-6f;                         // relative to the sample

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

/** The chunk with the value of one global parameter replaced, decoded and encoded by the engine's
    own serializer; the magic and the instance part stay byte for byte. Empty when the chunk does
    not parse or its global part lacks the parameter. */
juce::MemoryBlock withGlobalValue (const juce::MemoryBlock& chunk, std::int32_t id, const juce::var& value)
{
    const auto offset = globalPartOffset (chunk);

    if (offset == 0)
        return {};

    const auto* bytes = static_cast<const char*> (chunk.getData());
    auto globalPart = tmv::ParameterSetSerializer::parse (bytes + offset, chunk.getSize() - offset);

    if (! globalPart.complete || globalPart.bytesUsed != chunk.getSize() - offset)
        return {};

    bool found = false;

    for (auto& pair : globalPart.pairs)
    {
        if (pair.first == id)
        {
            pair.second = value;
            found = true;
        }
    }

    if (! found)
        return {};

    juce::MemoryOutputStream edited;
    edited.write (bytes, offset);
    edited.writeInt (globalPart.pairs.size());

    for (const auto& [pairId, pairValue] : globalPart.pairs)
    {
        edited.writeInt (pairId);
        tmv::ParameterSetSerializer::writeValue (edited, pairValue);
    }

    return edited.getMemoryBlock();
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

    const auto result = host.run ({ "--block", "256", "--in", inputPath, "--out", outputPath });
    ASSERT_EQ (result.exitCode, 0) << describe (result);
    EXPECT_EQ (result.value ("samples"), "700");
    EXPECT_EQ (result.value ("blocks"), "3");

    const auto input = tmvtest::readWav (inputPath);
    ASSERT_EQ (input.getNumSamples(), 700);
    expectPassThrough (input, tmvtest::readWav (outputPath));
}

TEST_P (BundleTest, InstancesInOneProcessAgree)
{
    const auto result = host.run ({ "--instances", "3", "--blocks", "4", "--signal", "sine" });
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

TEST_P (BundleTest, InstancesShareOneGlobalPart)
{
    // A chunk whose global part lowers the ensemble's output, restored into instance 0 only:
    // instance 1, never restored itself, must carry the same global part and play at that level.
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

    tmv::defineParameters();
    const auto editedChunk = withGlobalValue (defaultChunk, tmv::Parameters::globalOutputGain.id, globalGainDb);
    ASSERT_GT (editedChunk.getSize(), 0u) << "the global part has no output gain to edit";
    ASSERT_TRUE (juce::File (editedChunkPath).replaceWithData (editedChunk.getData(), editedChunk.getSize()));
    const auto editedDigest = globalPartDigest (editedChunk);
    ASSERT_NE (editedDigest, defaultDigest);

    const auto intoOne = host.run ({ "--instances", "2", "--blocks", "3", "--signal", "noise", "--load-chunk",
                                     editedChunkPath, "--state-into", "0", "--settle-ms", juce::String (settleMs),
                                     "--write-input", inputPath, "--out", outputPath });
    ASSERT_EQ (intoOne.exitCode, 0) << describe (intoOne);
    EXPECT_EQ (intoOne.value ("loaded-chunk-size"), juce::String ((juce::int64) editedChunk.getSize()));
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

TEST_P (PassThroughTest, OutputIsTheDelayedInput)
{
    const auto& feed = std::get<1> (GetParam());
    const auto inputPath = host.sandbox().path ("in.wav");
    const auto outputPath = host.sandbox().path ("out.wav");

    juce::StringArray args { "--block", juce::String (feed.blockSize), "--blocks", juce::String (feed.numBlocks),
                             "--rate", juce::String (feed.sampleRate), "--signal", feed.signal, "--seed", "1234",
                             "--write-input", inputPath, "--out", outputPath };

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
