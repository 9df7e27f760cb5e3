#include "HostRun.h"

#include "stage/render/RoomSimulatorSetup.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

// What a demanding host does to the built bundles while their audio runs: it saves and restores
// state from another thread, automates the sources through state sets, keeps many instances in
// one process and destroys them in any order, opens and closes the editor; and it watches the
// plug-in's process call for heap allocations and locks.

namespace
{
using tmvtest::BundleFormat;
using tmvtest::BundleHost;
using tmvtest::expectCleanOutput;
using tmvtest::HostResult;
using tmvtest::ParameterEdits;
using tmvtest::Sandbox;

namespace P = tmv::Parameters;

const juce::String preparedSettleMs = "600";

/** What JUCE 7.0.5's hosting code and the plug-in's format wrapper themselves do in every block
    around the plug-in's processBlock, found from the call stacks tmvhost prints (--trace-locks,
    --trace-allocations); everything beyond it would be the plug-in's own. */
struct WrapperCost
{
    int locksPerBlock;
    int lockObjects;
    int allocationsPerBlock; // each freed again in the same block
};

// VST3: the host's MidiEventList locks its event array twice to clear it and once to count it
// (juce_VST3Common.h:1184 and 1189); the client's processAudio holds the callback lock
// (juce_VST3_Wrapper.cpp:3602); the client's ClientBufferMapperData::setUpInputChannels copies a
// DynamicChannelMapping, with its std::vector, by value for the input bus (juce_VST3Common.h:693).
// LV2: the client's run holds the callback lock (juce_LV2_Client.cpp:560), nothing else.
const WrapperCost vst3WrapperCost { 4, 3, 1 };
const WrapperCost lv2WrapperCost { 1, 1, 0 };

// JUCE's VST3 hosting code sizes its channel-pointer lists in the first block.
constexpr int warmUpBlocks = 8;

/** The default source of the chunk moved to a stage position in m; its speakers, and so the
    routing the plug-in derives from them, stay as they are. */
juce::var sourceAt (const juce::MemoryBlock& defaultChunk, float x, float y)
{
    tmv::SoundSourceSetup source;
    source.fromVar (tmvtest::parameterValue (defaultChunk, P::soundSourceSetup.id));
    source.setPosition ({ x, y, source.getPosition().z });
    return source.toVar();
}

/** Every per-instance processing feature switched on: input offsets, transient removal, air
    absorption, direct sound, reflections and positioning; level parameters at 0 dB but the
    left/right gain offset, which adds featureGainDb to one channel. */
constexpr double featureGainDb = 3.0;

ParameterEdits everyFeatureOn (const BundleHost& host, float x, float y)
{
    tmv::AirAbsorptionSetting air;
    air.setAmount (50.0);
    air.setOff (false);
    tmv::RoomSimulatorSetup room;
    room.setDirectOn (true);
    room.setPositioningOn (true);
    room.setReflectionsOn (true);

    return { { P::gainOffsetLR.id, featureGainDb },
             { P::delayOffsetLR.id, 2.0 },
             { P::inputOffsetBypass.id, false },
             { P::removeTransients.id, true },
             { P::airAbsorption.id, air.toVar() },
             { P::roomSimulatorSetup.id, room.toVar() },
             { P::soundSourceSetup.id, sourceAt (host.getDefaultChunk(), x, y) } };
}

//==============================================================================
/** Where the background state calls come from. */
struct StateThreadRow
{
    const BundleFormat* format;
    const char* thread;
};

void PrintTo (const StateThreadRow& row, std::ostream* stream)
{
    *stream << row.format->name << " from the " << row.thread << " thread";
}

std::string stateThreadName (const ::testing::TestParamInfo<StateThreadRow>& info)
{
    return std::string (info.param.format->name) + "_" + info.param.thread;
}

// clang-format off
const StateThreadRow stateThreadRows[] = { { &tmvtest::vst3Bundle, "message" }, { &tmvtest::vst3Bundle, "worker" },
                                           { &tmvtest::lv2Bundle, "message" }, { &tmvtest::lv2Bundle, "worker" } };
// clang-format on

class BackgroundStateTest : public ::testing::TestWithParam<StateThreadRow>
{
protected:
    BundleHost host { *GetParam().format };
};

TEST_P (BackgroundStateTest, GetSetGetWhileAudioRunsIsByteIdentical)
{
    ASSERT_TRUE (host.ready());
    const auto scene = host.writeChunk ("scene.chunk", everyFeatureOn (host, 1.0f, 4.0f));
    ASSERT_TRUE (scene.isNotEmpty());

    // One second in real time, a get, set and get every 4 blocks of 256 samples.
    const auto result = host.run ({ "--block", "256", "--blocks", "188", "--signal", "noise", "--load-chunk", scene,
                                    "--prepared-settle-ms", preparedSettleMs, "--realtime",
                                    "--roundtrip-while-processing", "--automate-every", "4", "--state-thread",
                                    GetParam().thread });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("background-thread"), GetParam().thread);
    EXPECT_GT (tmvtest::numberValue (result, "background-roundtrips"), 0.0) << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("background-roundtrip-mismatches"), "0") << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("background-roundtrip-chunk-mismatches"), "0") << tmvtest::describeRun (result);
    expectCleanOutput (result, featureGainDb);
}

INSTANTIATE_TEST_SUITE_P (Fast, BackgroundStateTest, ::testing::ValuesIn (stateThreadRows), stateThreadName);

//==============================================================================
const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

class ManyInstancesTest : public ::testing::TestWithParam<const BundleFormat*>
{
protected:
    BundleHost host { *GetParam() };
};

TEST_P (ManyInstancesTest, SixteenInstancesKeepTheirOwnStateAndGoInAnyOrder)
{
    constexpr int numInstances = 16;
    ASSERT_TRUE (host.ready());
    juce::StringArray chunkFiles;
    std::vector<ParameterEdits> ownValues;

    // Each its own name, output gain and place on the stage; the global part is the same for all.
    for (int k = 0; k < numInstances; ++k)
    {
        ownValues.push_back ({ { P::pluginInstanceName.id, juce::String ("Desk ") + juce::String (k) },
                               { P::outputGain.id, -0.5 * k },
                               { P::soundSourceSetup.id, sourceAt (host.getDefaultChunk(), -3.0f + 0.4f * (float) k,
                                                                   2.0f + 0.25f * (float) k) } });
        auto edits = everyFeatureOn (host, 0.0f, 3.0f);
        edits.insert (edits.end(), ownValues.back().begin(), ownValues.back().end());
        chunkFiles.add (host.writeChunk ("instance-" + juce::String (k) + ".chunk", edits));
        ASSERT_TRUE (chunkFiles[k].isNotEmpty());
    }

    const auto savedPrefix = host.sandbox.path ("saved");
    const auto result = host.run ({ "--instances", juce::String (numInstances), "--block", "256", "--blocks", "40",
                                    "--signal", "noise", "--load-chunks", chunkFiles.joinIntoString (","),
                                    "--prepared-settle-ms", preparedSettleMs, "--destroy-order", "1612",
                                    "--save-chunks", savedPrefix });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    EXPECT_EQ (result.value ("instances"), juce::String (numInstances));
    EXPECT_EQ (result.value ("destroyed"), juce::String (numInstances)) << tmvtest::describeRun (result);

    // Destroyed in a seeded random order: a permutation, and not simply first to last or back.
    auto order = juce::StringArray::fromTokens (result.value ("destroy-order"), " ", {});
    std::set<int> seen;

    for (const auto& k : order)
        seen.insert (k.getIntValue());

    juce::StringArray forwards, backwards;

    for (int k = 0; k < numInstances; ++k)
    {
        forwards.add (juce::String (k));
        backwards.insert (0, juce::String (k));
    }

    EXPECT_EQ ((int) order.size(), numInstances);
    EXPECT_EQ ((int) seen.size(), numInstances);
    EXPECT_NE (order, forwards);
    EXPECT_NE (order, backwards);

    // Every instance gives back its own values; those it derives itself (its place in the
    // ensemble's list, the routing it fills in for its source) are its own business.
    for (int k = 0; k < numInstances; ++k)
    {
        const auto saved = tmvtest::readBytes (savedPrefix + "-" + juce::String (k) + ".chunk");
        ASSERT_GT (saved.getSize(), 4u) << "instance " << k;

        for (const auto& [id, value] : ownValues[(size_t) k])
            EXPECT_TRUE (tmvtest::parameterValue (saved, id).equalsWithSameType (value))
                << "instance " << k << " gives back another value of parameter " << id << " than was restored into it; "
                << "differing: " << tmvtest::describeChunkDifference (tmvtest::readBytes (chunkFiles[k]), saved);
    }

    expectCleanOutput (result, featureGainDb);
}

INSTANTIATE_TEST_SUITE_P (Fast, ManyInstancesTest, ::testing::ValuesIn (bothFormats), formatName);

//==============================================================================
/** A real-time run with moving sources: format, sample rate in Hz, block size in samples and
    blocks (thousands), every feature on. */
struct RealtimeRow
{
    const BundleFormat* format;
    int sampleRate;
    int blockSize;
    int numBlocks;
};

void PrintTo (const RealtimeRow& row, std::ostream* stream)
{
    *stream << row.format->name << " " << row.sampleRate << " Hz, " << row.numBlocks << " blocks of " << row.blockSize;
}

std::string realtimeName (const ::testing::TestParamInfo<RealtimeRow>& info)
{
    return std::string (info.param.format->name) + "_" + std::to_string (info.param.sampleRate) + "Hz_Block"
           + std::to_string (info.param.blockSize);
}

// CI: 2 s each; by hand: longer runs at other rates and sizes.
const RealtimeRow fastRealtimeRows[] = { { &tmvtest::vst3Bundle, 48000, 64, 1500 },
                                         { &tmvtest::lv2Bundle, 48000, 64, 1500 } };
const RealtimeRow optInRealtimeRows[] = { { &tmvtest::vst3Bundle, 96000, 32, 12000 },
                                          { &tmvtest::lv2Bundle, 96000, 32, 12000 },
                                          { &tmvtest::vst3Bundle, 44100, 1024, 260 },
                                          { &tmvtest::lv2Bundle, 44100, 1024, 260 },
                                          { &tmvtest::vst3Bundle, 192000, 17, 45000 },
                                          { &tmvtest::lv2Bundle, 192000, 17, 45000 } };

class RealtimeSafetyTest : public ::testing::TestWithParam<RealtimeRow>
{
protected:
    BundleHost host { *GetParam().format };
};

TEST_P (RealtimeSafetyTest, ProcessNeitherAllocatesNorLocksWhileSourcesMove)
{
    const auto& row = GetParam();

    if (juce::String (TMV_ALLOCATION_COUNTER) != "active")
        GTEST_SKIP() << "a sanitizer owns malloc and the pthread locks in this build";

    ASSERT_TRUE (host.ready());
    const auto& cost = row.format->isLv2 ? lv2WrapperCost : vst3WrapperCost;

    // The scene each of two instances starts from, then eight set-ups set in turn into both while
    // audio runs: the sources walk across the stage, bypass and prelisten switch, the room changes.
    const auto scene = host.writeChunk ("scene.chunk", everyFeatureOn (host, 0.0f, 3.0f));
    ASSERT_TRUE (scene.isNotEmpty());
    juce::StringArray automation;

    for (int i = 0; i < 8; ++i)
    {
        auto edits = everyFeatureOn (host, -3.0f + 0.8f * (float) i, 2.0f + 0.5f * (float) (i % 4));
        edits.push_back ({ P::bypass.id, i == 3 });
        edits.push_back ({ P::inputOffsetPrelisten.id, i == 6 });
        const ParameterEdits global { { P::roomId.id, i < 4 ? 0 : (int) tmv::fourCharCode ("Cham") } };
        automation.add (host.writeChunk ("automation-" + juce::String (i) + ".chunk", edits, global));
        ASSERT_TRUE (automation[i].isNotEmpty());
    }

    const auto result = host.run ({ "--instances", "2", "--rate", juce::String (row.sampleRate), "--block",
                                    juce::String (row.blockSize), "--blocks", juce::String (row.numBlocks),
                                    "--signal", "noise", "--load-chunk", scene, "--prepared-settle-ms",
                                    preparedSettleMs, "--realtime", "--automate-chunks", automation.joinIntoString (","),
                                    "--automate-every", juce::String (juce::jmax (1, row.numBlocks / 64)),
                                    "--state-thread", "worker", "--warm-up-blocks", juce::String (warmUpBlocks),
                                    "--trace-allocations", "4", "--trace-locks", "4" });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    ASSERT_EQ (result.value ("allocation-counter"), "active");
    ASSERT_EQ (result.value ("lock-counter"), "active");
    EXPECT_GE (tmvtest::numberValue (result, "background-state-sets"), 8.0) << tmvtest::describeRun (result);

    const auto countedBlocks = 2.0 * (tmvtest::numberValue (result, "blocks") - warmUpBlocks);
    ASSERT_GT (countedBlocks, 0.0);
    const auto expectCount = [&] (const char* key, double perBlock) {
        EXPECT_EQ (tmvtest::numberValue (result, key), perBlock * countedBlocks)
            << key << ": " << perBlock << " per block are the wrapper's, the rest the plug-in's\n"
            << tmvtest::describeRun (result);
    };

    expectCount ("process-allocations-after-warm-up", cost.allocationsPerBlock);
    expectCount ("process-frees-after-warm-up", cost.allocationsPerBlock);
    expectCount ("process-locks-after-warm-up", cost.locksPerBlock);
    EXPECT_EQ (tmvtest::numberValue (result, "process-max-locks-in-a-block"), cost.locksPerBlock);
    EXPECT_EQ (tmvtest::numberValue (result, "process-lock-objects"), cost.lockObjects);
    EXPECT_EQ (result.value ("process-waits-after-warm-up"), "0") << tmvtest::describeRun (result);
    expectCleanOutput (result, featureGainDb);
    EXPECT_GT (tmvtest::numberValue (result, "outputs-peak"), 0.0) << "the room is not heard";
}

INSTANTIATE_TEST_SUITE_P (Fast, RealtimeSafetyTest, ::testing::ValuesIn (fastRealtimeRows), realtimeName);
INSTANTIATE_TEST_SUITE_P (OptIn, RealtimeSafetyTest, ::testing::ValuesIn (optInRealtimeRows), realtimeName);

//==============================================================================
class EditorWhileProcessingTest : public ::testing::TestWithParam<const BundleFormat*>
{
};

/** A two-second realtime run of noise that opens and closes the first instance's editor the
    given number of times, on the X display that the sandbox hides (xvfb-run provides one); with
    byCloseButton the editor is ended by its window's close button, not by the host. No result
    when there is no display. */
std::optional<HostResult> runWithEditorCycles (const BundleFormat& format, const char* cycles, bool byCloseButton = false)
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        return std::nullopt;

    BundleHost host (format);
    setenv ("DISPLAY", display.toRawUTF8(), 1);
    juce::StringArray args { "--block", "256", "--blocks", "375", "--signal", "noise", "--realtime",
                             "--prepared-settle-ms", preparedSettleMs, "--editor-cycles", cycles };
    if (byCloseButton)
        args.add ("--editor-close-button");
    auto result = host.run (args);
    unsetenv ("DISPLAY");
    return result;
}

TEST_P (EditorWhileProcessingTest, OpensAndClosesWhileAudioRuns)
{
    const auto result = runWithEditorCycles (*GetParam(), "4");

    if (! result.has_value())
        GTEST_SKIP() << "no X display";

    ASSERT_EQ (result->exitCode, 0) << tmvtest::describeRun (*result);
    EXPECT_EQ (result->value ("editor"), "yes");
    EXPECT_EQ (result->value ("editor-cycles"), "4") << tmvtest::describeRun (*result);
    expectCleanOutput (*result, 0.0);
}

TEST_P (EditorWhileProcessingTest, ClosesSoonAfterOpeningWhileAudioRuns)
{
    // 80 ms between opening and closing: the editor's window is often still being configured when
    // it goes, and whatever the host's embedding of it had queued must go with it (a crash here
    // ends the run with a signal). A loaded machine completes fewer cycles than asked within the
    // run, since each waits for the last.
    const auto result = runWithEditorCycles (*GetParam(), "12");

    if (! result.has_value())
        GTEST_SKIP() << "no X display";

    ASSERT_EQ (result->exitCode, 0) << tmvtest::describeRun (*result);
    EXPECT_EQ (result->value ("editor"), "yes");
    EXPECT_GE (tmvtest::numberValue (*result, "editor-cycles"), 4.0) << tmvtest::describeRun (*result);
    expectCleanOutput (*result, 0.0);
}

TEST_P (EditorWhileProcessingTest, ClosedByItsWindowsCloseButtonWhileAudioRuns)
{
    // A user's click on the window's close button (the window manager's close request) reaches
    // the host's window, which hides and has the host close the editor outside its own callback.
    const auto result = runWithEditorCycles (*GetParam(), "4", true);

    if (! result.has_value())
        GTEST_SKIP() << "no X display";

    ASSERT_EQ (result->exitCode, 0) << tmvtest::describeRun (*result);
    EXPECT_EQ (result->value ("editor"), "yes");
    EXPECT_EQ (result->value ("editor-cycles"), "4") << tmvtest::describeRun (*result);
    EXPECT_EQ (result->value ("editor-closed-by-button"), "4") << tmvtest::describeRun (*result);
    expectCleanOutput (*result, 0.0);
}

INSTANTIATE_TEST_SUITE_P (Fast, EditorWhileProcessingTest, ::testing::ValuesIn (bothFormats), formatName);
} // namespace
