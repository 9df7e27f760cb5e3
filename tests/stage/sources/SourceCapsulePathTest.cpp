/*
 * Checks how a path from a speaker to a capsule turns its list of reflections into distance, gain
 * and delay. The first tests fill in reflections by hand, so the arithmetic is checked apart from
 * the geometry. The last one lets the image tree append the reflection, so that the shortest
 * distances are tested where they arise. The first entry of the list is the one used for the
 * direct sound.
 */
#include "stage/sources/SourceCapsulePath.h"
#include "stage/geometry/ImageSourceModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;

namespace
{
// The speaker and capsule directions stay at their defaults, since the angles enter through the
// cosines stored in the reflection.
SourceCapsulePath pathWith (float directivity, float pattern, ImageSourceReflection r)
{
    SourceCapsulePath path;
    path.speaker.directivity = directivity;
    path.capsule.setPolarPattern (pattern);
    path.reflections.add (r);
    return path;
}

ImageSourceReflection reflection (float distance, float cosSrc, float cosMic, int order)
{
    ImageSourceReflection r;
    r.distance = distance;
    r.cosSrc = cosSrc;
    r.cosMic = cosMic;
    r.order = order;
    return r;
}
} // namespace

TEST (SourceCapsulePath, NewPathHasTheDocumentedDefaults)
{
    SourceCapsulePath path;
    EXPECT_FLOAT_EQ (path.speaker.directivity, 0.5f);
    EXPECT_FLOAT_EQ (path.capsule.getDirection().y, 1.0f);
    EXPECT_FLOAT_EQ (path.capsule.getPolarPattern(), 0.0f);
    EXPECT_EQ (path.capsule.getChannel(), 0);
    EXPECT_TRUE (path.reflections.isEmpty());
    // An empty list has no direct sound to measure, and the delay is then 0.
    EXPECT_FLOAT_EQ (path.directDelayMs(), 0.0f);
}

TEST (SourceCapsulePath, GainIsDirectivityTimesFourOverDistanceTimesPickupTimesOrderFactor)
{
    // Each row: directivity, pattern, distance, cosSrc, cosMic, order and the gain worked out by hand.
    struct Row
    {
        float ps, pm, distance, cosSrc, cosMic;
        int order;
        double gain;
    };
    // Each side contributes 1 - p + p * cos, the distance contributes 4 / distance, and the order
    // divides by 1.2 for one reflection and 1.4 for two. In the last row both sides give 0.5 and
    // the distance 0.4, so the gain is 0.1 / 1.4, about 0.071. A negative gain is valid: it is the
    // inverted rear lobe.
    const Row rows[] = {
        { 0.0f, 0.0f, 4.0f, 0.3f, -0.2f, 0, 1.0 },                    // omni both ways at 4 m
        { 0.5f, 0.5f, 2.0f, 1.0f, 1.0f, 0, 2.0 },                     // facing each other at 2 m
        { 0.5f, 0.0f, 8.0f, -1.0f, 0.0f, 0, 0.0 },                    // facing away: 1 - 2 ps = 0
        { 0.25f, 0.0f, 4.0f, -1.0f, 0.0f, 0, 0.5 },                   // facing away: 1 - 2 ps
        { 0.0f, 1.0f, 4.0f, 0.0f, -1.0f, 1, -1.0 / 1.2 },             // figure-eight rear lobe, first order
        { 0.5f, 0.5f, 10.0f, 0.0f, 0.0f, 2, 0.5 * 0.4 * 0.5 / 1.4 },  // second order, side-on
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "distance " << row.distance << " order " << row.order);
        const auto path = pathWith (row.ps, row.pm, reflection (row.distance, row.cosSrc, row.cosMic, row.order));
        const auto result = path.reflectionDistanceAndGain (0);
        EXPECT_FLOAT_EQ (result.distance, row.distance);
        EXPECT_NEAR (result.gain, row.gain, 1.0e-6);
        // With a single reflection in the list the direct result has to be the same as that of
        // index 0.
        EXPECT_EQ (path.directDistanceAndGain().gain, result.gain);
    }
}

TEST (SourceCapsulePath, DirectDelayIsTenMillisecondsAtThreePointFourThreeMetres)
{
    // At a speed of sound of 343 m/s, 3.43 m take 0.01 s.
    const auto path = pathWith (0.5f, 0.0f, reflection (3.43f, 1.0f, 1.0f, 0));
    EXPECT_NEAR (path.directDelayMs(), 10.0f, 1.0e-5f);
}

TEST (SourceCapsulePath, ReflectionCopiesOnlyItsOwnSurfaceIndices)
{
    ImageSourceReflection r = reflection (5.0f, 0.1f, 0.2f, 1);
    r.surfaces[0] = 3;
    r.surfaces[1] = 9;
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor. With order 1 only the first index belongs to the reflection, so the 9 must
    // not arrive.
    ImageSourceReflection copy;
    copy = r;
    EXPECT_EQ (copy.order, 1);
    EXPECT_EQ (copy.surfaces[0], 3);
    EXPECT_EQ (copy.surfaces[1], 0);
}

TEST (SourceCapsulePath, SpeakerOnTheCapsuleGivesTheMinimumDistanceAndAFiniteGain)
{
    // The capsule's own image only (no room): the speaker stands exactly on it.
    RoomModel empty;
    empty.build ({}, {});
    int nodes = 0;
    auto root = buildImageTree (empty, 2, nodes);
    // Without surfaces there is nothing to mirror in, so the tree is the root alone although order
    // 2 was asked for.
    ASSERT_EQ (nodes, 1);

    const Vector3 spot { 1.0f, 2.0f, 1.5f };
    const Vector3 capsuleAxis { 0.0f, -1.0f, 0.0f };
    struct Case
    {
        Vector3 offset;
        float expectedDistance;
    };
    // The first two offsets are raised to the minimum distance, while 0.5 m is far enough to be
    // kept.
    const Case cases[] = {
        { { 0.0f, 0.0f, 0.0f }, SourceCapsulePath::minimumDistance },
        { { 0.0f, 0.05f, 0.0f }, SourceCapsulePath::minimumDistance },
        { { 0.0f, 0.5f, 0.0f }, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "offset " << c.offset.y);
        MirroredCapsule own;
        own.position = spot;
        own.direction = capsuleAxis;
        // One mirrored capsule for the single node of the tree.
        std::vector<MirroredCapsule> row { own };

        SourceCapsulePath path;
        path.capsule.setPolarPattern (0.5f);
        appendVisibleReflections (*root, row, Vector3::add (spot, c.offset), { 0.0f, -1.0f, 0.0f }, 2, path.reflections);
        ASSERT_EQ (path.reflections.size(), 1);
        EXPECT_NEAR (path.reflections[0].distance, c.expectedDistance, 1.0e-6);

        const auto result = path.directDistanceAndGain();
        EXPECT_TRUE (std::isfinite (result.gain));
        // At offset 0 the line from speaker to capsule has no length, so a cosine taken by plain
        // division would be NaN.
        EXPECT_TRUE (std::isfinite (path.reflections[0].cosSrc));
        EXPECT_TRUE (std::isfinite (path.reflections[0].cosMic));
        // Neither directional factor exceeds 1 here, so the gain is largest at 4 over the smallest
        // distance.
        EXPECT_LE (std::abs (result.gain), 4.0f / SourceCapsulePath::minimumDistance);
    }
}
