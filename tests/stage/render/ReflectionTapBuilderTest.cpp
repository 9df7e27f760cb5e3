/*
 * Compares the delay and gain taps built from image-source reflections with values worked out
 * separately in double precision. Plain image rows become a path with the direct sound in front, a
 * room is looked up by its four-character code, and the tap list is inspected. Delay is distance
 * over 343 m/s minus a room offset. Gain is 4 / d times surface and directivity factors, divided
 * by 1.2 or 1.4 according to order, with a cubic fade-in for early arrivals.
 */
#include "stage/render/ReflectionTapBuilder.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SourceCapsulePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tmv;

namespace
{
// The rows below fill this by position, so the member order matters. A surface of -1 means none,
// as in the second slot of a first-order image.
struct Image
{
    float distance; // m
    int order;
    int s1 = -1;
    int s2 = -1;
    float cosSrc = 1.0f;
    float cosMic = 1.0f;
};

/** A path of a half-directive speaker and a cardioid capsule: the direct sound, then the images. */
SourceCapsulePath makePath (const std::vector<Image>& images)
{
    SourceCapsulePath path;
    // With 0.5 here and in the capsule, the expected values rest on a response of 0.5 + 0.5 x cos:
    // 1 on axis, 0.5 at 90 degrees, and 0 for a capsule facing away.
    path.speaker.directivity = 0.5f;
    path.capsule.setPolarPattern (0.5f);

    // The direct sound comes first and yields no tap, so the tap count covers images alone.
    ImageSourceReflection direct;
    direct.distance = 2.0f;
    direct.cosSrc = direct.cosMic = 1.0f;
    path.reflections.add (direct);

    for (const auto& image : images)
    {
        ImageSourceReflection r;
        r.distance = image.distance;
        r.order = image.order;
        r.cosSrc = image.cosSrc;
        r.cosMic = image.cosMic;
        r.surfaces[0] = image.s1;
        r.surfaces[1] = image.s2;
        path.reflections.add (r);
    }
    return path;
}

ReflectionTapList tapsOf (std::int32_t room, const std::vector<Image>& images)
{
    ReflectionTapLists lists;
    buildReflectionTaps (lists, getRoom (room), makePath (images));
    // EXPECT, because ASSERT needs a function returning void. The empty list returned on failure
    // lets callers that expect taps stop at their own size check.
    EXPECT_EQ (lists.size(), 1);
    return lists.isEmpty() ? ReflectionTapList() : lists.getFirst();
}

const double trim = std::pow (10.0, 0.025); // +0.5 dB on top of the room level
} // namespace

TEST (ReflectionTapBuilder, ConcertHallAFirstOrderWorkedExample)
{
    const auto taps = tapsOf (fourCharCode ("CoHA"), { { 4.0f, 1, 1 } });
    ASSERT_EQ (taps.size(), 1);

    const double delay = 4000.0 / 343.0 - 2.04;
    const double unfaded = trim / 1.2; // about 0.8826
    EXPECT_NEAR (unfaded, 0.8826, 2e-4);
    const double fade = std::pow (delay / 20.0, 3.0); // about 0.1114
    EXPECT_NEAR (taps[0].delay, 9.622, 5e-4);
    EXPECT_NEAR (taps[0].delay, delay, 1e-5);
    EXPECT_NEAR (taps[0].gain, 0.0983, 5e-5);
    EXPECT_NEAR (taps[0].gain, unfaded * fade, 1e-6);
}

// At 10 m the distance factor is 0.4. S4 then S5 gives -1 x 0.631 x -1.5 x 0.4 / 1.4 x 1.059 =
// 0.286: the -1.5 of second order flips the sign that the surfaces alone would give.
TEST (ReflectionTapBuilder, SignsAndFactorsOfFirstAndSecondOrder)
{
    // d = 10 m puts every tap past the 20 ms fade-in of Concert Hall A.
    const double delay = 10000.0 / 343.0 - 2.04;
    struct Row
    {
        const char* what;
        Image image;
        double expected;
    };
    // clang-format off
    const Row rows[] = {
        { "side wall S1 (+1)", { 10.0f, 1, 1 }, 0.4 / 1.2 * trim },
        { "ceiling S4 (-1)", { 10.0f, 1, 4 }, -0.4 / 1.2 * trim },
        { "floor S5 (+10^-0.2)", { 10.0f, 1, 5 }, 0.4 / 1.2 * std::pow (10.0, -0.2) * trim },
        { "S4 then S5, x -1.5: positive", { 10.0f, 2, 4, 5 }, (-1.0) * std::pow (10.0, -0.2) * (-1.5) * 0.4 / 1.4 * trim },
        { "S1 then S4, x -1.5: positive", { 10.0f, 2, 1, 4 }, (1.0) * (-1.0) * (-1.5) * 0.4 / 1.4 * trim },
        { "S1 then S2, x -1.5: negative", { 10.0f, 2, 1, 2 }, -1.5 * 0.4 / 1.4 * trim },
        { "index beyond the table counts +1", { 10.0f, 1, 17 }, 0.4 / 1.2 * trim },
        { "half-directive speaker at 90 degrees, cardioid facing away",
          { 10.0f, 1, 1, -1, 0.0f, -1.0f }, 0.5 * 0.4 * 0.0 / 1.2 * trim },
        { "speaker at 90 degrees, capsule side-on", { 10.0f, 1, 1, -1, 0.0f, 0.0f }, 0.5 * 0.4 * 0.5 / 1.2 * trim },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        const auto taps = tapsOf (fourCharCode ("CoHA"), { row.image });
        if (row.expected == 0.0)
        {
            EXPECT_TRUE (taps.isEmpty()) << row.what;
            continue;
        }
        ASSERT_EQ (taps.size(), 1) << row.what;
        EXPECT_NEAR (taps[0].gain, row.expected, 2e-7 + 1e-6 * std::abs (row.expected)) << row.what;
        EXPECT_NEAR (taps[0].delay, delay, 1e-5) << row.what;
    }
}

TEST (ReflectionTapBuilder, MaximumDelayDropsOnlyThatEntryAndOrderThreeStops)
{
    // 300.0001 ms after Concert Hall A's 2.04 ms offset; float distances keep it above 300.
    const auto late = (float) ((300.0001 + 2.04) * 0.343);
    const auto dropped = tapsOf (fourCharCode ("CoHA"), { { late, 1, 1 }, { 10.0f, 1, 2 } });
    ASSERT_EQ (dropped.size(), 1);
    EXPECT_NEAR (dropped[0].delay, 10000.0 / 343.0 - 2.04, 1e-5);

    const auto justIn = (float) ((299.99 + 2.04) * 0.343);
    EXPECT_EQ (tapsOf (fourCharCode ("CoHA"), { { justIn, 1, 1 } }).size(), 1);

    // Order 3 ends the loop, whatever follows; the direct sound alone gives no tap.
    const auto stopped = tapsOf (fourCharCode ("CoHA"), { { 10.0f, 1, 1 }, { 11.0f, 3, 1, 2 }, { 12.0f, 2, 1, 2 } });
    ASSERT_EQ (stopped.size(), 1);
    EXPECT_TRUE (tapsOf (fourCharCode ("CoHA"), {}).isEmpty());
}

// NaN makes ordered comparisons false, so limits on delay and gain need not reject it. The intact
// 12 m image after each bad one shows that the loop carries on.
TEST (ReflectionTapBuilder, ImagesOfNonFiniteDistanceOrGainGiveNoTap)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // clang-format off
    struct Row { const char* what; Image image; };
    const Row rows[] = {
        { "distance NaN", { notANumber, 1, 1 } },
        { "cosSrc NaN", { 10.0f, 1, 1, -1, notANumber } },
        { "cosMic inf", { 10.0f, 2, 1, 2, 1.0f, infinity } },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto taps = tapsOf (fourCharCode ("CoHA"), { row.image, { 12.0f, 1, 2 } });
        ASSERT_EQ (taps.size(), 1); // only the intact image
        EXPECT_TRUE (std::isfinite (taps[0].gain) && std::isfinite (taps[0].delay));
    }
}

TEST (ReflectionTapBuilder, GainExactlyAtMinus70DecibelsIsDropped)
{
    // One first-order tap off S1 of Concert Hall A (factor 1), 20 m away (no fade-in): the gain
    // is a x g0 in float, with a = (4 / d) / 1.2 and g0 = 10^0.025 x level. Pick the level whose
    // product is exactly the threshold, then the next float above it.
    const float threshold = (float) std::pow (10.0, -3.5);
    const float d = 20.0f;
    // Grouping and casts matter: 4 / d is rounded in float, then multiplied in double and rounded
    // again. Another order could differ in the last bit and miss the exact threshold.
    const auto a = (float) ((double) (4.0f / d) * (1.0 / 1.2));

    // The quotient, near 0.0019, is just a starting point. One float step of g0 there moves the
    // product by about two thirds of a step of the threshold, so walking down and then up can
    // reach equality.
    float g0 = threshold / a;
    while (a * g0 > threshold)
        g0 = std::nextafter (g0, 0.0f);
    while (a * g0 < threshold)
        g0 = std::nextafter (g0, 1.0f);
    ASSERT_EQ (a * g0, threshold);

    float level = (float) ((double) g0 / trim);
    // One step of level moves the product by slightly more than one step of g0, so the target can
    // be jumped over and the search could swing between two neighbours. The cap of 8 ends that,
    // and the assertion reports a miss.
    for (int i = 0; i < 8 && (float) (trim * level) != g0; ++i)
        level = std::nextafter (level, (float) (trim * level) < g0 ? 1.0f : 0.0f);
    ASSERT_EQ ((float) (trim * level), g0);

    const auto path = makePath ({ { d, 1, 1 } });
    ReflectionTapList atThreshold;
    buildReflectionTaps (atThreshold, path, level, reflectionTapRooms::concertHallA);
    EXPECT_TRUE (atThreshold.isEmpty());

    float above = level;
    // One step up in level may still round to the same final gain, so the computed product decides
    // when to stop.
    while (a * (float) (trim * above) <= threshold)
        above = std::nextafter (above, 1.0f);
    ReflectionTapList aboveThreshold;
    buildReflectionTaps (aboveThreshold, path, above, reflectionTapRooms::concertHallA);
    EXPECT_EQ (aboveThreshold.size(), 1);
}

TEST (ReflectionTapBuilder, EarlyTapsFadeInAlongTheCubeOfTheirDelay)
{
    struct Row
    {
        std::int32_t room;
        double offset;
        double fadeMs;
        double delayMs;
    };
    // The Cathedral fades over 30 ms: at 15 ms a tap keeps 1/8 of its gain.
    // clang-format off
    const Row rows[] = { { fourCharCode ("Cath"), 1.67, 30.0, 15.0 }, { fourCharCode ("CoHA"), 2.04, 20.0, 10.0 },
                         { fourCharCode ("Stdi"), 1.67, 20.0, 19.0 }, { fourCharCode ("Cath"), 1.67, 30.0, 30.5 } };
    // clang-format on

    for (const auto& row : rows)
    {
        const auto d = (float) ((row.delayMs + row.offset) * 0.343);
        const auto taps = tapsOf (row.room, { { d, 1, 2 } }); // S2 has factor +1 in all three rooms
        ASSERT_EQ (taps.size(), 1) << row.room << " " << row.delayMs;
        EXPECT_NEAR (taps[0].delay, row.delayMs, 1e-4) << row.room;

        const double unfaded = (double) (float) ((double) (4.0f / d) / 1.2) * trim;
        // Clamped at 1, so the 30.5 ms row expects full gain, while 19 ms of 20 expects 0.95^3 =
        // 0.857.
        const double x = std::min (1.0, row.delayMs / row.fadeMs);
        EXPECT_NEAR (taps[0].gain / unfaded, x * x * x, 1e-4) << row.room << " " << row.delayMs;
    }

    // A reflection arriving before the room's offset has a negative delay: inverted and tiny.
    const auto early = tapsOf (fourCharCode ("CoHA"), { { 0.5f, 1, 1 } });
    // At 0.5 m the delay is 1.458 - 2.04 = -0.582 ms, and the cube keeps its sign. The faded gain
    // of about -0.00017 is smaller in size than the -70 dB threshold of 0.00032, yet the tap
    // stays, so the threshold has to be judged before the fade.
    ASSERT_EQ (early.size(), 1);
    EXPECT_LT (early[0].delay, 0.0f);
    EXPECT_LT (early[0].gain, 0.0f);
    EXPECT_GT (early[0].gain, -1e-3f);
}

TEST (ReflectionTapBuilder, EveryRoomWithATailGivesOneListFreeFieldNone)
{
    const auto path = makePath ({ { 8.0f, 1, 0 }, { 12.0f, 2, 1, 2 } });
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);

    for (const auto* room : rooms)
    {
        ReflectionTapLists lists;
        lists.add ({}); // stale content from an earlier call is replaced
        buildReflectionTaps (lists, *room, path);
        const bool freeField = room->getId() == fourCharCode ("FrFi");
        EXPECT_EQ (lists.size(), freeField ? 0 : 1) << room->getName();
        if (! freeField)
        {
            EXPECT_EQ (lists[0].size(), 2) << room->getName();
        }
    }
}

// The power is taken in double and rounded once to float, and the match is exact. Indices outside
// a room's table, such as 18 for the church or -1 for the cathedral, give the neutral factor 1.
TEST (ReflectionTapBuilder, SurfaceFactorsAreSignedPowersOfTen)
{
    struct Row
    {
        const ReflectionTapRoomConstants* room;
        int index;
        double expected;
    };
    // clang-format off
    const Row rows[] = {
        { &reflectionTapRooms::church, 16, std::pow (10.0, 0.1) },   { &reflectionTapRooms::church, 17, std::pow (10.0, -0.15) },
        { &reflectionTapRooms::church, 6, -1.0 },                    { &reflectionTapRooms::church, 18, 1.0 },
        { &reflectionTapRooms::opera, 9, std::pow (10.0, -0.3) },    { &reflectionTapRooms::opera, 0, -std::pow (10.0, -0.15) },
        { &reflectionTapRooms::concertHallB, 0, std::pow (10.0, -0.15) }, { &reflectionTapRooms::concertHallB, 9, -1.0 },
        { &reflectionTapRooms::concertHallB, 5, -1.0 }, { &reflectionTapRooms::concertHallB, 10, -1.0 },
        { &reflectionTapRooms::concertHallB, 11, 1.0 },
        { &reflectionTapRooms::scoringStageA, 8, -std::pow (10.0, 0.05) }, { &reflectionTapRooms::scoringStageA, 9, 1.0 },
        { &reflectionTapRooms::scoringStageB, 5, -std::pow (10.0, 0.15) }, { &reflectionTapRooms::studio, 6, std::pow (10.0, -0.25) },
        { &reflectionTapRooms::chamber, 5, std::pow (10.0, -0.2) },  { &reflectionTapRooms::cathedral, -1, 1.0 },
    };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_EQ (reflectionSurfaceFactor (*row.room, row.index), (float) row.expected) << row.index;
}
