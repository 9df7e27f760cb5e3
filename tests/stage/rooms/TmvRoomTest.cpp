/*
 * Checks the ten rooms against a table of expected values and then checks the geometry of their
 * surface models. The table is in gallery order, and both the gallery test and the corner counts
 * depend on that order by index. The geometry tests build a RoomModel, collect its corners and
 * cast rays from the middle of the bounding box to show that the surfaces face inwards and leave
 * no gap. Rooms are looked up by a code of four characters, with Concert Hall A as the answer to
 * an unknown code.
 */
#include "stage/rooms/TmvRooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tmv;

namespace
{
// Expected values of one room. A tailMs of 0 marks a room without a reflection tail, and refused
// lists the ids of seating plans the room does not accept.
struct RoomRow
{
    const char* code;
    const char* name;
    StageSize stage;
    RoomImageExtents extents;
    double levelExponent;
    float tailMs;
    int rectangles;
    int polygons;
    const char* description;
    std::vector<int> refused;
};

// Built on first use and kept for the whole run. The row order matters: it is compared with the
// gallery, and cornerCounts is read with the same index.
const std::vector<RoomRow>& roomRows()
{
    // clang-format off
    static const std::vector<RoomRow> rows = {
        { "CoHA", "Concert Hall A", { 20, 23, 10, 8.5 }, { 40, 32, 0, 9 }, 0.0, 310.0f, 4, 2,
          "Reverb Time: 2.0-2.4s\nPredelay: 70-90ms\nStage Size: 20m x 23m", {} },
        { "CoHB", "Concert Hall B", { 18, 20, 10, 6 }, { 36, 30, 0, 7 }, -0.1, 310.0f, 0, 11,
          "Reverb Time: 2.2-2.6s\nPredelay: 90-110ms\nStage Size: 18m x 20m", {} },
        { "ScSA", "Scoring Stage A", { 22, 14, 8, 3 }, { 38, 24, 0, 7.8 }, 0.0, 200.0f, 7, 2,
          "Reverb Time: 1.8-2.2s\nPredelay: 60-80ms\nStage Size: 22m x 14m", { 4, 5 } },
        { "ScSB", "Scoring Stage B", { 16, 16, 10, 3.5 }, { 40, 39, 0, 15 }, 0.2, 310.0f, 5, 2,
          "Reverb Time: 2.0-2.4s\nPredelay: 75-90ms\nStage Size: 16m x 16m", {} },
        { "Stdi", "Studio", { 16, 11, 5, 2.5 }, { 27, 22, 0, 9.5 }, 0.0, 200.0f, 5, 2,
          "Reverb Time: 0.8-1.2s\nPredelay: 40-60ms\nStage Size: 16m x 11m", { 1, 2, 4, 5 } },
        { "Cham", "Chamber", { 15, 15.5, 10, 7 }, { 32, 28, 0, 12.3 }, 0.15, 200.0f, 4, 2,
          "Reverb Time: 1.2-1.6s\nPredelay: 50-70ms\nStage Size: 15.0m x 15.5m", { 1, 4, 5 } },
        { "Oper", "Opera", { 16, 22, 10, 8 }, { 40, 35, 0, 13 }, 0.05, 310.0f, 8, 2,
          "Reverb Time: 1.6-2.0s\nPredelay: 70-90ms\nStage Size: 16m x 22m", {} },
        { "Chur", "Church", { 14, 19, 10, 6 }, { 37, 34, 0, 8 }, 0.05, 410.0f, 16, 2,
          "Reverb Time: 3.0-4.0s\nPredelay: 60-80ms\nStage Size: 14m x 19m", { 4 } },
        { "Cath", "Cathedral", { 18, 26, 10, 8 }, { 60, 40, 0, 15.5 }, 0.0, 310.0f, 4, 2,
          "Reverb Time: 4.0-6.0s\nPredelay: 100-120ms\nStage Size: 18m x 26m", {} },
        { "FrFi", "Free Field", { 50, 50, 10, 20 }, { 50, 50, 0, 20 }, 0.0, 0.0f, 0, 0,
          "Reverb Time: 0.0s\nPredelay: 0ms\nStage Size: 50m x 50m", {} },
    };
    // clang-format on
    return rows;
}

std::int32_t codeOf (const char* text)
{
    // The characters go in from the highest byte down, and case matters: "CoHA" and "coha" give
    // different codes.
    return (std::int32_t) (((std::uint32_t) (unsigned char) text[0] << 24) | ((std::uint32_t) (unsigned char) text[1] << 16)
                           | ((std::uint32_t) (unsigned char) text[2] << 8) | (std::uint32_t) (unsigned char) text[3]);
}

/** Corners of all surfaces, for the bounding box and the corner count. */
std::vector<Vector3> distinctVertices (const RoomModel& model)
{
    // Neighbouring surfaces repeat their common corners, so a plain list would count a corner once
    // per surface that meets there.
    std::vector<Vector3> points;
    for (int i = 0; i < model.surfaceCount(); ++i)
        for (int v = 0; v < model.surface (i).vertexCount(); ++v)
        {
            const auto p = model.surface (i).vertex (v);
            // Corners closer than 0.0001 on all three axes count as one, which absorbs rounding
            // between surfaces. The linear search is enough for the few corners of a room.
            const bool known = std::any_of (points.begin(), points.end(), [p] (Vector3 q) { return std::abs (p.x - q.x) < 1.0e-4f && std::abs (p.y - q.y) < 1.0e-4f
                                                                                                   && std::abs (p.z - q.z) < 1.0e-4f; });
            if (! known)
                points.push_back (p);
        }
    return points;
}

// Number of distinct corners, in the row order of roomRows, so a room added or moved there needs
// the same change here. The Church has a floor and a ceiling of 16 corners each, which gives 32,
// and the final 0 is Free Field without surfaces.
const int cornerCounts[] = { 8, 14, 14, 10, 10, 8, 20, 32, 8, 0 };
} // namespace

TEST (TmvRoom, GalleryOrderAndAppendedToExistingEntries)
{
    juce::Array<const TmvRoom*> rooms;
    // An entry already in the array has to survive, because getAllRooms appends. The ten rooms
    // therefore start at index 1.
    rooms.add (nullptr);
    getAllRooms (rooms);
    ASSERT_EQ (rooms.size(), 11);
    EXPECT_EQ (rooms[0], nullptr);
    for (size_t i = 0; i < roomRows().size(); ++i)
        EXPECT_STREQ (rooms[(int) i + 1]->getName(), roomRows()[i].name) << "gallery position " << i + 1;
}

TEST (TmvRoom, TableValuesOfEveryRoom)
{
    for (size_t index = 0; index < roomRows().size(); ++index)
    {
        const auto& row = roomRows()[index];
        SCOPED_TRACE (row.name);
        const auto& room = getRoom (codeOf (row.code));
        EXPECT_EQ (room.getId(), codeOf (row.code));
        EXPECT_STREQ (room.getName(), row.name);
        EXPECT_STREQ (room.getDescription(), row.description);
        const auto stage = room.getStageSize();
        // Exact comparison works for these doubles because both sides are expected to hold the
        // same constants, with no arithmetic in between.
        EXPECT_EQ (stage.width, row.stage.width);
        EXPECT_EQ (stage.depth, row.stage.depth);
        EXPECT_EQ (stage.height, row.stage.height);
        EXPECT_EQ (stage.frontOffset, row.stage.frontOffset);
        const auto extents = room.getImageExtents();
        EXPECT_EQ (extents.width, row.extents.width);
        EXPECT_EQ (extents.depth, row.extents.depth);
        EXPECT_EQ (extents.unused, 0.0);
        EXPECT_EQ (extents.frontOffset, row.extents.frontOffset);
        EXPECT_EQ (room.getReflectionLevelExponent(), row.levelExponent);

        RoomModel model;
        room.createRoomModel (model);
        EXPECT_TRUE (model.ownsArena());
        EXPECT_EQ (model.rectangleCount(), row.rectangles);
        EXPECT_EQ (model.polygonCount(), row.polygons);
        // The surfaces are the rectangles and polygons together and nothing else; for Concert Hall
        // A that is 4 + 2 = 6.
        EXPECT_EQ (model.surfaceCount(), row.rectangles + row.polygons);
        EXPECT_EQ ((int) distinctVertices (model).size(), cornerCounts[index]);

        // -1 and 7 lie just outside the known ids and stand in no refused list, so a room must
        // accept them. They then lead to the None plan.
        for (int plan = -1; plan <= 7; ++plan)
        {
            const bool refused = std::find (row.refused.begin(), row.refused.end(), plan) != row.refused.end();
            EXPECT_EQ (room.acceptsSeatingPlan (plan), ! refused) << "plan " << plan;
        }
    }
}

TEST (TmvRoom, ReflectionTails)
{
    for (const auto& row : roomRows())
    {
        SCOPED_TRACE (row.name);
        const auto tail = getRoom (codeOf (row.code)).getReflectionTail();
        // Free Field is the one row with a 0, and its tail must be completely empty: no path, no
        // delay and no response.
        if (row.tailMs == 0.0f)
        {
            EXPECT_EQ (tail.pathCount, 0);
            EXPECT_EQ (tail.active, 0);
            EXPECT_TRUE (tail.maxTapDelaysMs.isEmpty());
            EXPECT_EQ (tail.responseA, nullptr);
            continue;
        }
        EXPECT_EQ (tail.pathCount, 1);
        EXPECT_EQ (tail.active, 1);
        // ASSERT, because the next line reads the first delay.
        ASSERT_EQ (tail.maxTapDelaysMs.size(), 1);
        EXPECT_EQ (tail.maxTapDelaysMs[0], row.tailMs);
        EXPECT_NE (tail.responseA, nullptr);
        EXPECT_NE (tail.responseB, nullptr);
        // Two different responses are needed, so pointing both at the same data would be an error.
        EXPECT_NE (tail.responseA, tail.responseB);
        // Both sizes must lie within 4 of 3780, so they need not be equal to each other.
        EXPECT_GE (tail.sizeA, 3776);
        EXPECT_LE (tail.sizeA, 3784);
        EXPECT_GE (tail.sizeB, 3776);
        EXPECT_LE (tail.sizeB, 3784);
        EXPECT_EQ (tail.interpolationSteps, 100);
    }
}

// Surface normals point into the room, so the middle of the room has to be on the front side of
// each surface. A surface with its corners listed in the opposite order would fail here.
TEST (TmvRoom, BoundingBoxCentreIsInFrontOfEverySurface)
{
    for (const auto& row : roomRows())
    {
        SCOPED_TRACE (row.name);
        RoomModel model;
        getRoom (codeOf (row.code)).createRoomModel (model);
        const auto points = distinctVertices (model);
        // Without surfaces there is no first corner to start from. This skips Free Field.
        if (points.empty())
            continue;
        // Starting from a real corner rather than from zero keeps the box right for a room that
        // does not contain the origin.
        Vector3 lo = points[0], hi = points[0];
        for (auto p : points)
        {
            lo = { std::min (lo.x, p.x), std::min (lo.y, p.y), std::min (lo.z, p.z) };
            hi = { std::max (hi.x, p.x), std::max (hi.y, p.y), std::max (hi.z, p.z) };
        }
        const Vector3 centre { (lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2 };
        for (int i = 0; i < model.surfaceCount(); ++i)
            EXPECT_TRUE (model.surface (i).isInFront (centre)) << "surface " << i;

        // A ray from the centre straight up leaves through exactly one surface, the ceiling.
        int hits = 0;
        for (int i = 0; i < model.surfaceCount(); ++i)
        {
            float t = 0.0f;
            // The floor lies behind this ray and must not count. A gap above the centre would give
            // 0 hits, overlapping ceiling parts 2 or more.
            if (model.surface (i).intersectRay ({ centre, { 0, 0, 1 } }, t))
                ++hits;
        }
        EXPECT_EQ (hits, 1);
    }
}

TEST (TmvRoom, SurfacesCloseTheRoomAroundItsCentre)
{
    // The fixed seed gives the same rays in each run, so a failing ray number can be reproduced.
    // The generator runs on from room to room, so the rooms get different rays.
    juce::Random random (20261226);
    for (const auto& row : roomRows())
    {
        SCOPED_TRACE (row.name);
        RoomModel model;
        getRoom (codeOf (row.code)).createRoomModel (model);
        if (model.surfaceCount() == 0)
            continue;
        const auto points = distinctVertices (model);
        Vector3 lo = points[0], hi = points[0];
        for (auto p : points)
        {
            lo = { std::min (lo.x, p.x), std::min (lo.y, p.y), std::min (lo.z, p.z) };
            hi = { std::max (hi.x, p.x), std::max (hi.y, p.y), std::max (hi.z, p.z) };
        }
        const Vector3 centre { (lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2 };
        for (int k = 0; k < 500; ++k)
        {
            // Each component lies between -1 and 1. Directions towards the corners of that cube
            // come up more often than others, which does no harm when looking for gaps.
            const auto direction = Vector3::normalised ({ random.nextFloat() * 2 - 1, random.nextFloat() * 2 - 1,
                                                          random.nextFloat() * 2 - 1 });
            int hits = 0;
            for (int i = 0; i < model.surfaceCount(); ++i)
            {
                float t = 0.0f;
                if (model.surface (i).intersectRay ({ centre, direction }, t))
                    ++hits;
            }
            // At least one hit, not exactly one, since a ray through a common edge may count for
            // both surfaces.
            EXPECT_GE (hits, 1) << "ray " << k << " (" << direction.x << ", " << direction.y << ", " << direction.z << ")";
        }
    }
}

TEST (TmvRoom, FloorsAndCeilingsInSurfaceOrder)
{
    // clang-format off
    struct Row { const char* code; int floor; int ceiling; int floorVertices; };
    // Polygons come after the rectangles in the surface index. Concert Hall A has 4 rectangles at
    // 0 to 3, so its ceiling is 4 and its floor 5; the Church has 16, which leads to 16 and 17.
    const Row rows[] = {
        { "CoHA", 5, 4, 4 }, { "Cath", 5, 4, 4 }, { "Cham", 5, 4, 4 }, { "Chur", 17, 16, 16 }, { "Oper", 9, 8, 10 },
        { "ScSA", 7, 8, 7 }, { "ScSB", 6, 5, 5 }, { "Stdi", 6, 5, 5 }, { "CoHB", 0, 5, 6 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        RoomModel model;
        getRoom (codeOf (row.code)).createRoomModel (model);
        EXPECT_EQ (model.surface (row.floor).vertexCount(), row.floorVertices);
        if (row.floorVertices == 16)
        {
            EXPECT_EQ (model.surface (row.ceiling).vertexCount(), 16);
        }
        // The cast is not checked at run time, so the indices in the table must name polygons and
        // not rectangles.
        const auto floorNormal = static_cast<const Polygon&> (model.surface (row.floor)).unnormalisedNormal();
        const auto ceilingNormal = static_cast<const Polygon&> (model.surface (row.ceiling)).unnormalisedNormal();
        // Both normals point into the room, so the floor's goes up and the ceiling's goes down.
        // Swapped indices would fail here.
        EXPECT_GT (floorNormal.z, 0.0f);
        EXPECT_LT (ceilingNormal.z, 0.0f);
        // Most rows list the ceiling first and are done. Concert Hall B is left out because it
        // also has its floor first, at 0 against 5.
        if (row.floor > row.ceiling || std::string (row.code) == "CoHB")
            continue;
        EXPECT_EQ (std::string (row.code), "ScSA"); // only Scoring Stage A lists its floor first
    }
}

TEST (TmvRoom, ConcertHallBRisingRearFloorIsNotHorizontal)
{
    RoomModel model;
    getRoom (codeOf ("CoHB")).createRoomModel (model);
    // With no rectangles in the model, each surface is a polygon and the cast below is valid.
    ASSERT_EQ (model.rectangleCount(), 0);
    const auto n = static_cast<const Polygon&> (model.surface (7)).unnormalisedNormal();
    EXPECT_GT (n.z, 0.0f);
    // The ratio of n.y to n.z is the slope along y, so this asks for more than 1 cm of rise per
    // metre. A ratio is used because the normal has no fixed length.
    EXPECT_GT (std::abs (n.y), 0.01f * std::abs (n.z));
}

TEST (TmvRoom, ConcertHallBCeilingOverTheStageIsTwoPlanarTrianglesOfOneConvexHall)
{
    RoomModel model;
    getRoom (codeOf ("CoHB")).createRoomModel (model);
    ASSERT_EQ (model.surfaceCount(), 11);
    // 5 and 10 are the two halves of the ceiling over the stage, so they are not neighbours in the
    // surface order.
    const auto& front = static_cast<const Polygon&> (model.surface (5));
    const auto& rear = static_cast<const Polygon&> (model.surface (10));
    ASSERT_EQ (front.vertexCount(), 3);
    ASSERT_EQ (rear.vertexCount(), 3);

    // Together the two triangles span the four corners of the ceiling over the stage, P12, P8, P6
    // and P14, which do not lie in one plane.
    // clang-format off
    const Vector3 outline[] = { { -28.208f, 3.131f, 20.003f }, { -15.52f, 24.008f, 12.299f },
                                { 15.52f, 25.619f, 12.299f }, { 28.208f, 3.131f, 20.003f } };
    // clang-format on
    for (const auto corner : outline)
    {
        int uses = 0;
        for (const auto* half : { &front, &rear })
            for (int v = 0; v < 3; ++v)
            {
                const auto d = Vector3::subtract (half->vertex (v), corner);
                if (std::abs (d.x) < 1.0e-4f && std::abs (d.y) < 1.0e-4f && std::abs (d.z) < 1.0e-4f)
                    ++uses;
            }
        // Two triangles have six vertices for four corners, so the two ends of their common edge
        // are used twice and the others once.
        EXPECT_GE (uses, 1) << corner.x << ", " << corner.y;
    }

    // Both halves face down into the hall, and no corner of the hall lies beyond any surface's
    // plane: the reflections are computed against the surfaces as drawn.
    EXPECT_LT (front.unnormalisedNormal().z, 0.0f);
    EXPECT_LT (rear.unnormalisedNormal().z, 0.0f);
    const auto points = distinctVertices (model);
    for (int i = 0; i < model.surfaceCount(); ++i)
    {
        const auto& surface = static_cast<const Polygon&> (model.surface (i));
        // With a normal of length 1, the dot product below is the distance from the plane in the
        // model's own unit.
        const auto n = Vector3::normalised (surface.unnormalisedNormal());
        const auto origin = surface.vertex (0);
        for (const auto p : points)
        {
            const auto d = Vector3::subtract (p, origin);
            // Inward normals make the distance positive inside the hall. A surface's own corners
            // come out at about 0, and the small negative limit lets rounding pass.
            EXPECT_GT (n.x * d.x + n.y * d.y + n.z * d.z, -1.0e-3f) << "surface " << i << " corner " << p.x << ", " << p.y << ", " << p.z;
        }
    }
}

// Unknown codes, a code in the wrong case and the hall's own code must all give the same object,
// as the compared addresses show.
TEST (TmvRoom, GetRoomFallsBackToConcertHallA)
{
    for (std::int32_t code : { 0, codeOf ("XXXX"), codeOf ("coha"), -1, codeOf ("CoHA") })
        EXPECT_EQ (&getRoom (code), &getDefaultRoom()) << code;
    EXPECT_STREQ (getDefaultRoom().getName(), "Concert Hall A");
    // Written as a number and not through codeOf, so a wrong byte order in that helper cannot hide
    // a wrong id.
    EXPECT_EQ (getDefaultRoom().getId(), 0x436F4841);
    // A known code must reach its own room and not the fallback.
    EXPECT_STREQ (getRoom (codeOf ("FrFi")).getName(), "Free Field");
}
