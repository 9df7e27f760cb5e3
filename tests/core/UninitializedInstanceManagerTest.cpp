#include "CoreTestHelpers.h"
#include "support/DirectSound.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tmv;

namespace
{
UninitializedInstanceManager& placement()
{
    return getPluginInstanceDatabase()->getGlobalProcessor()->getPlacementManager();
}

void useRoom (const char (&code)[5])
{
    getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters().setValue (Parameters::roomId, fourCharCode (code));
    placement().timerCallback();
}

void placeSource (TmvAudioProcessor& p, float x, float y)
{
    SoundSourceSetup setup;
    setup.setSingle (0.25f);
    setup.setPosition ({ x, y, 1.5f });
    p.getInstanceParameters().setValue (Parameters::soundSourceSetup, setup.toVar());
}

Vector3 positionOf (TmvAudioProcessor& p)
{
    SoundSourceSetup setup;
    setup.fromVar (p.getInstanceParameters().getValue (Parameters::soundSourceSetup));
    return setup.getPosition();
}
} // namespace

// The Studio's stage: 16 m wide (x in -8 .. 8), back limit depth - front offset = 8.5 m.
TEST (UninitializedInstanceManager, NewInstancesWalkToTheEdgeStepBackAndReturn)
{
    auto first = tmvtest::makeProcessor();
    useRoom ("Stdi");
    const auto stage = getRoom (fourCharCode ("Stdi")).getStageSize();
    ASSERT_EQ (stage.width, 16.0);
    placeSource (*first, 5.0f, 3.0f);

    // clang-format off
    struct Row { float x, y; int direction; };
    const Row expected[] = {
        { 6.0f, 3.0f, 0 }, { 7.0f, 3.0f, 0 }, { 8.0f, 3.0f, 0 },
        { 8.0f, 4.0f, 1 },   // 9 > 8: back to the column, one metre back, direction flips
        { 7.0f, 4.0f, 1 }, { 6.0f, 4.0f, 1 },
    };
    // clang-format on

    std::vector<std::unique_ptr<TmvAudioProcessor>> more;
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        more.push_back (tmvtest::makeProcessor());
        const auto p = positionOf (*more.back());
        EXPECT_FLOAT_EQ (p.x, expected[i].x);
        EXPECT_FLOAT_EQ (p.y, expected[i].y);
        EXPECT_FLOAT_EQ (p.z, 1.5f);
        EXPECT_EQ (placement().getDirection(), expected[i].direction);
    }

    // The first instance was not moved.
    EXPECT_FLOAT_EQ (positionOf (*first).x, 5.0f);
}

TEST (UninitializedInstanceManager, EdgeAndBackLimitCases)
{
    // clang-format off
    struct Row { const char* name; float x, y; float expectedX, expectedY; int direction; };
    const Row rows[] = {
        { "half a metre from the edge stays in its column", 7.5f, 3.0f, 7.5f, 4.0f, 1 },
        { "at the back limit the step goes forward", 7.5f, 8.0f, 7.5f, 7.0f, 1 },
        { "inside the stage just walks", 0.0f, 8.0f, 1.0f, 8.0f, 0 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
        auto first = tmvtest::makeProcessor();
        useRoom ("Stdi");
        placeSource (*first, row.x, row.y);
        auto second = tmvtest::makeProcessor();
        const auto p = positionOf (*second);
        EXPECT_FLOAT_EQ (p.x, row.expectedX);
        EXPECT_FLOAT_EQ (p.y, row.expectedY);
        EXPECT_EQ (placement().getDirection(), row.direction);
    }
}

TEST (UninitializedInstanceManager, RemovingTheReferenceForgetsIt)
{
    auto first = tmvtest::makeProcessor();
    useRoom ("Stdi");
    placeSource (*first, 7.5f, 3.0f);
    auto second = tmvtest::makeProcessor();
    EXPECT_EQ (placement().getDirection(), 1);
    placeSource (*second, -2.0f, 1.0f);

    second.reset();
    EXPECT_EQ (placement().getLastAdded(), nullptr);
    EXPECT_EQ (placement().getDirection(), 0);

    // Not moved, and the reference for the next one.
    auto third = tmvtest::makeProcessor();
    const auto own = positionOf (*third);
    EXPECT_EQ (placement().getLastAdded(), &third->getPluginInstance());
    placeSource (*third, own.x, own.y);
    auto fourth = tmvtest::makeProcessor();
    EXPECT_FLOAT_EQ (positionOf (*fourth).x, own.x + 1.0f);
}

TEST (UninitializedInstanceManager, RoomChangeReachesTheNextPlacementAtTheNextTick)
{
    auto first = tmvtest::makeProcessor();
    placeSource (*first, 7.5f, 3.0f);

    // The default room's stage is 20 m wide: 8.5 still fits.
    auto second = tmvtest::makeProcessor();
    EXPECT_FLOAT_EQ (positionOf (*second).x, 8.5f);

    getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters().setValue (Parameters::roomId, fourCharCode ("Stdi"));
    EXPECT_TRUE (placement().isDirty());
    EXPECT_EQ (placement().getStage().width, getRoom (0).getStageSize().width) << "read on the tick only";
    placement().timerCallback();
    EXPECT_EQ (placement().getStage().width, 16.0);

    // 8.5 lies outside the Studio: constrained to 8 first, then 9 > 8 turns.
    auto third = tmvtest::makeProcessor();
    EXPECT_FLOAT_EQ (positionOf (*third).x, 8.0f);
    EXPECT_FLOAT_EQ (positionOf (*third).y, 4.0f);
}

namespace
{
juce::MemoryBlock chunkOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

/** The stored "Sound Source Setup" in stream form, as a chunk read back carries it. */
juce::MemoryBlock storedSourceOf (TmvAudioProcessor& p)
{
    juce::MemoryOutputStream out;
    p.getInstanceParameters().writeIdsLocked (out, { Parameters::soundSourceSetup.id });
    return out.getMemoryBlock();
}

constexpr int blockSize = 512;

void prepare (TmvAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    p.prepareToPlay (48000.0, blockSize);
}

/** An impulse in both channels at sample 0 through the prepared processor, in blocks of 512
    under the callback lock as a host calls it: the first 4096 output samples. */
juce::AudioBuffer<float> impulseResponseOf (TmvAudioProcessor& p)
{
    juce::AudioBuffer<float> output (2, 8 * blockSize);
    output.clear();
    output.setSample (0, 0, 1.0f);
    output.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (block, midi);
    }

    return output;
}

using tmvtest::directSoundOf;
using tmvtest::expectSameDirectSound;
} // namespace

// A host that re-creates an instance (JUCE's LV2 hosting in every preparation, others on a change
// of rate) makes the new one while the old one exists, so the new one is placed next to it, and
// then restores the old one's chunk into it: the restore decides, an empty stored source included.
TEST (UninitializedInstanceManager, AChunkRestoredIntoAPlacedInstanceReplacesThePlacement)
{
    // The LV2 wrapper prepares an instance when it is made, before the host restores it.
    // clang-format off
    struct Row { const char* name; bool moveFirst; bool preparedBeforeRestore; };
    const Row rows[] = {
        { "empty stored source (the first instance never moved), restored, then prepared", false, false },
        { "empty stored source, prepared, then restored", false, true },
        { "a source moved by the user, restored, then prepared", true, false },
        { "a source moved by the user, prepared, then restored", true, true },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
        auto a = tmvtest::makeProcessor();

        if (row.moveFirst)
            placeSource (*a, -4.0f, 5.0f);

        auto b = tmvtest::makeProcessor();
        ASSERT_FLOAT_EQ (positionOf (*b).x, positionOf (*a).x + 1.0f) << "placed next to the first";

        if (row.preparedBeforeRestore)
            prepare (*b);

        const auto chunk = chunkOf (*a);
        b->setStateInformation (chunk.getData(), (int) chunk.getSize());

        if (! row.preparedBeforeRestore)
            prepare (*b);

        prepare (*a);

        // What B reads back and what it plays are A's.
        EXPECT_EQ (storedSourceOf (*b), storedSourceOf (*a));
        EXPECT_FLOAT_EQ (positionOf (*b).x, positionOf (*a).x);
        EXPECT_FLOAT_EQ (positionOf (*b).y, positionOf (*a).y);
        const auto heardFromA = directSoundOf (impulseResponseOf (*a));
        const auto heardFromB = directSoundOf (impulseResponseOf (*b));
        expectSameDirectSound (heardFromB, heardFromA, "B against A");

        // The nearer capsule hears the direct sound after the latency alone.
        EXPECT_EQ (std::min (heardFromB.arrival[0], heardFromB.arrival[1]), AudioProcessorAdapter::latencySamples);
    }
}

// The placement of instances made after a restore reads the restored source and writes only the
// new instance: the restored one keeps its chunk's value, in the set and in what it plays.
TEST (UninitializedInstanceManager, ALaterPlacementLeavesARestoredSourceAlone)
{
    auto a = tmvtest::makeProcessor();
    placeSource (*a, -4.0f, 5.0f);
    const auto chunk = chunkOf (*a);
    const auto stored = storedSourceOf (*a);
    prepare (*a);
    const auto heardFromA = directSoundOf (impulseResponseOf (*a));
    a.reset();

    // B is placed next to a kept instance, then gets the chunk; C and D come after it.
    auto kept = tmvtest::makeProcessor();
    auto b = tmvtest::makeProcessor();
    prepare (*b);
    b->setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto c = tmvtest::makeProcessor();
    auto d = tmvtest::makeProcessor();

    EXPECT_EQ (storedSourceOf (*b), stored);
    EXPECT_FLOAT_EQ (positionOf (*b).x, -4.0f);
    EXPECT_FLOAT_EQ (positionOf (*c).x, -3.0f) << "placed next to the restored source";
    EXPECT_FLOAT_EQ (positionOf (*c).y, 5.0f);
    EXPECT_FLOAT_EQ (positionOf (*d).x, -2.0f);
    expectSameDirectSound (directSoundOf (impulseResponseOf (*b)), heardFromA, "B against the chunk's own instance");
}
