#include "CoreTestHelpers.h"

#include "state/ParameterTable.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/sources/SoundSourceSetup.h"
#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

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

    struct Row { float x, y; int direction; };
    const Row expected[] = {
        { 6.0f, 3.0f, 0 }, { 7.0f, 3.0f, 0 }, { 8.0f, 3.0f, 0 },
        { 8.0f, 4.0f, 1 },   // 9 > 8: back to the column, one metre back, direction flips
        { 7.0f, 4.0f, 1 }, { 6.0f, 4.0f, 1 },
    };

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
    struct Row { const char* name; float x, y; float expectedX, expectedY; int direction; };
    const Row rows[] = {
        { "half a metre from the edge stays in its column", 7.5f, 3.0f, 7.5f, 4.0f, 1 },
        { "at the back limit the step goes forward", 7.5f, 8.0f, 7.5f, 7.0f, 1 },
        { "inside the stage just walks", 0.0f, 8.0f, 1.0f, 8.0f, 0 },
    };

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
