/*
 * Pins down the data one render works from: its defaults, the paths handed over to it, the routing
 * copied into it, and the comparison that tells whether two frames share a structure. Small
 * builders supply paths from bare distances and a routing for two capsules and two sources. The
 * minimum delay needs care: it comes from the shortest direct path and is then cached, so a frame
 * that has answered once can ignore later changes.
 */
#include "stage/render/RenderFrame.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/sources/SoundSourceSetup.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tmv;

namespace
{
// The first distance becomes the direct sound of order 0 and later ones become first-order images;
// surfaces and angles keep their defaults.
std::unique_ptr<SourceCapsulePath> pathAt (std::initializer_list<float> distances)
{
    auto path = std::make_unique<SourceCapsulePath>();
    int order = 0;
    for (float d : distances)
    {
        ImageSourceReflection r;
        r.distance = d;
        r.order = order;
        order = 1;
        path->reflections.add (r);
    }
    return path;
}

RoomSimulatorRouting stereoRouting()
{
    MicrophoneArray array;
    array.setSpacedPair (0.6f);
    SoundSourceSetup source;
    source.setStereoPair (1.0f, 0.5f);
    RoomSimulatorRouting routing;
    routing.setDefaults (array, source);
    return routing;
}
} // namespace

TEST (RenderFrame, NewFrameHasTheDocumentedDefaults)
{
    RenderFrame frame;
    EXPECT_EQ (frame.getNumPaths(), 0);
    EXPECT_EQ (frame.getOutputChannelCount(), 2);
    EXPECT_EQ (frame.getRoom(), nullptr);
    EXPECT_TRUE (frame.getRoomSimulatorSetup().isReflectionsOn());
    EXPECT_TRUE (frame.getRoomSimulatorSetup().isDirectOn());
    EXPECT_FALSE (frame.getAirAbsorption().isOff());
    EXPECT_FALSE (frame.getReservedFlag() || frame.getErMorphing() || frame.getRemoveTransients());
    // Zero stands for a delay not computed yet.
    EXPECT_EQ (frame.getMinimumDelayCache(), 0);
}

// Without paths the answer is 10 s x 48000 = 480000 samples. The cache holds samples and ignores
// the rate, so the later call returns that number and not the 441 that 3.43 m would give at 44100
// Hz.
TEST (RenderFrame, MinimumDelayWithoutPathsIsTenSecondsAndCached)
{
    RenderFrame frame;
    EXPECT_EQ (frame.minimumDelaySamples (48000), 480000);
    // The cache answers from now on, even for another path set or rate.
    frame.addPath (pathAt ({ 3.43f }));
    EXPECT_EQ (frame.minimumDelaySamples (44100), 480000);
}

TEST (RenderFrame, MinimumDelayIsTheShortestDirectPathInSamples)
{
    struct Row
    {
        std::vector<float> directDistances;
        int sampleRate;
        int expected;
    };
    // 3.43 m is 10 ms at 343 m/s; 1.715 m is 5 ms.
    const Row rows[] = {
        { { 6.86f, 3.43f }, 48000, 480 },
        { { 3.43f, 6.86f, 1.715f }, 48000, 240 },
        { { 34.3f }, 96000, 9600 },
    };
    for (const auto& row : rows)
    {
        // Each row needs a new frame, because the cache would carry one row's answer into the
        // next.
        RenderFrame frame;
        float shortest = 1.0e9f;
        for (float d : row.directDistances)
        {
            // The second reflection is twice as long and must not affect the result.
            frame.addPath (pathAt ({ d, d * 2.0f }));
            shortest = std::min (shortest, d);
        }
        const double exactMs = shortest / 0.343;
        // Half a sample of tolerance allows for rounding to a whole sample. The call after this
        // one reads the cached value, so it also checks that asking again changes nothing.
        EXPECT_NEAR (frame.minimumDelaySamples (row.sampleRate), exactMs * 0.001 * row.sampleRate, 0.5 + 1.0e-6);
        EXPECT_EQ (frame.minimumDelaySamples (row.sampleRate), row.expected);
    }
}

// The empty path pulls the minimum from 480 down to 0. As 0 also marks an empty cache, this result
// is not remembered and has to be computed again on the next query.
TEST (RenderFrame, PathWithoutReflectionsCountsAsZeroDelayAndIsRecomputed)
{
    RenderFrame frame;
    frame.addPath (pathAt ({ 3.43f }));
    frame.addPath (std::make_unique<SourceCapsulePath>());
    EXPECT_EQ (frame.minimumDelaySamples (48000), 0);
    EXPECT_EQ (frame.getMinimumDelayCache(), 0);
}

TEST (RenderFrame, GetPathIsNullOutsideThePaths)
{
    RenderFrame frame;
    frame.addPath (pathAt ({ 1.0f }));
    frame.addPath (pathAt ({ 2.0f }));
    const std::pair<int, bool> cases[] = { { -1, false }, { 0, true }, { 1, true }, { 2, false }, { 1000, false } };
    for (auto [index, present] : cases)
        EXPECT_EQ (frame.getPath (index) != nullptr, present) << "index " << index;
    EXPECT_FLOAT_EQ (frame.getPath (1)->reflections[0].distance, 2.0f);
}

TEST (RenderFrame, CopiesTheRoutingWhole)
{
    const auto routing = stereoRouting();
    RenderFrame frame;
    frame.copyRouting (routing);
    EXPECT_EQ (frame.getRoutingEntries().size(), routing.getEntries().size());
    EXPECT_EQ (frame.getCapsuleWeights().size(), 2);
    EXPECT_EQ (frame.getSourceWeights().size(), 2);
    EXPECT_EQ (frame.getOutputChannelCount(), routing.getChannelCount());
}

// Air absorption and the paths may differ between frames of equal structure; the flags, room
// simulator setup, room and routing may not.
TEST (RenderFrame, StructureComparisonSeesEveryStructuralField)
{
    struct Row
    {
        const char* change;
        // Applied to a frame that starts out equal to the base, so a difference found comes from
        // this row alone.
        std::function<void (RenderFrame&)> apply;
        bool sameStructure;
    };
    const auto& church = getRoom (fourCharCode ("Chur"));
    const auto& hall = getRoom (fourCharCode ("CoHA"));
    // clang-format off
    const Row rows[] = {
        { "nothing", [] (RenderFrame&) {}, true },
        { "air absorption", [] (RenderFrame& f) { AirAbsorptionSetting a; a.setAmount (40.0); f.setAirAbsorption (a); }, true },
        { "path contents", [] (RenderFrame& f) { f.addPath (pathAt ({ 9.0f })); }, true },
        { "reserved flag", [] (RenderFrame& f) { f.setReservedFlag (true); }, false },
        { "ER morphing", [] (RenderFrame& f) { f.setErMorphing (true); }, false },
        { "remove transients", [] (RenderFrame& f) { f.setRemoveTransients (true); }, false },
        { "reserved value", [] (RenderFrame& f) { RoomSimulatorSetup s; s.setReservedValue (0.5); f.setRoomSimulatorSetup (s); }, false },
        { "reflections off", [] (RenderFrame& f) { RoomSimulatorSetup s; s.setReflectionsOn (false); f.setRoomSimulatorSetup (s); }, false },
        { "room", [&church] (RenderFrame& f) { f.setRoom (&church); }, false },
        { "no routing", [] (RenderFrame& f) { f.copyRouting (RoomSimulatorRouting()); }, false },
        { "an entry's weight", [] (RenderFrame& f)
          {
              auto routing = stereoRouting();
              routing.getSourceWeights().getReference (0).left = 0.5f;
              // Rebuilt after the edit and before the copy, so that the entries carry the new
              // weight into the frame.
              routing.buildEntries();
              f.copyRouting (routing);
          }, false },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.change);
        RenderFrame base, changed;
        for (auto* f : { &base, &changed })
        {
            f->copyRouting (stereoRouting());
            f->setRoom (&hall);
        }
        row.apply (changed);
        EXPECT_EQ (base.hasSameStructure (changed), row.sameStructure);
        // The comparison must be symmetric, so it is asked in both directions.
        EXPECT_EQ (changed.hasSameStructure (base), row.sameStructure);
    }
}
