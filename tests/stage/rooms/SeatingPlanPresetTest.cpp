/*
 * Checks the seven seating plan presets, ids 0 to 6, as data, as geometry and as choices that a
 * room may refuse. Some tests go straight to a preset through getSeatingPlanPreset and fillAreas
 * and compare its outlines with figures in metres, x running across the stage from its centre line
 * and y into the depth. The others go through a room, where acceptsSeatingPlan decides what is on
 * offer and fillSeatingPlanAreas leaves the array empty after a refusal. The caller owns the area
 * array and a fill replaces its contents, so two tests put old outlines into it first.
 */
#include "stage/rooms/SeatingPlanPreset.h"

#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tmv;

namespace
{
// Packs four characters into one number with the first in the highest byte, so "CoHA" becomes
// 0x436F4841. The text needs at least four characters, because four are read.
std::int32_t codeOf (const char* text)
{
    // Going through unsigned char keeps a character above 127 from spreading its sign bit over the
    // higher bytes.
    return (std::int32_t) (((std::uint32_t) (unsigned char) text[0] << 24) | ((std::uint32_t) (unsigned char) text[1] << 16)
                           | ((std::uint32_t) (unsigned char) text[2] << 8) | (std::uint32_t) (unsigned char) text[3]);
}

juce::Array<SeatingPlanArea> areasOf (int id)
{
    juce::Array<SeatingPlanArea> areas;
    getSeatingPlanPreset (id).fillAreas (areas);
    return areas;
}

// Smallest box around all the areas together, or an empty rectangle when there are none.
juce::Rectangle<float> boundsOf (const juce::Array<SeatingPlanArea>& areas)
{
    juce::Rectangle<float> bounds;
    // While the result is still empty the next box is taken as it is, so the default rectangle at
    // (0, 0) adds nothing to the union.
    for (const auto& area : areas)
        bounds = bounds.isEmpty() ? area.outline.getBounds() : bounds.getUnion (area.outline.getBounds());
    return bounds;
}

// One millimetre, to absorb float rounding in scaled and rotated outlines.
constexpr float tolerance = 1.0e-3f; // m
} // namespace

TEST (SeatingPlanPreset, IdsNamesAndAreaCounts)
{
    struct Row
    {
        int id;
        const char* name;
        int areas;
    };
    // clang-format off
    const Row rows[] = {
        { 0, "None", 0 },           { 1, "Orchestra Large", 5 },   { 2, "Orchestra Medium", 5 },
        { 3, "Chamber Orchestra", 4 }, { 4, "Orchestra + Choir", 6 }, { 5, "Choir", 2 },
        { 6, "Big Band", 3 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto& plan = getSeatingPlanPreset (row.id);
        EXPECT_EQ (plan.getId(), row.id);
        EXPECT_EQ (plan.getName(), juce::String (row.name));
        const auto areas = areasOf (row.id);
        // Not an ASSERT: with a wrong count, the outlines that do exist are still checked below.
        EXPECT_EQ (areas.size(), row.areas);
        for (int i = 0; i < areas.size(); ++i)
        {
            EXPECT_FALSE (areas[i].outline.isEmpty()) << "area " << i;
            // Under non-zero winding, a spot covered by two sub-paths of the same direction stays
            // filled, where the even-odd rule would turn it into a hole.
            EXPECT_TRUE (areas[i].outline.isUsingNonZeroWinding()) << "area " << i;
        }
    }
}

TEST (SeatingPlanPreset, UnknownIdsGiveNone)
{
    // 7 is the first id past the end. The last value is the smallest int, written as a subtraction
    // because 2147483648 does not fit into an int.
    for (int id : { 0, -1, 7, 100, -2147483647 - 1 })
    {
        SCOPED_TRACE (id);
        // Comparing addresses shows that the fallback is the one shared None preset, not a second
        // object with equal contents.
        EXPECT_EQ (&getSeatingPlanPreset (id), &getSeatingPlanPreset (0));
        EXPECT_EQ (getSeatingPlanPreset (id).getName(), juce::String ("None"));
    }
    // The highest known id must still find its own plan, so the fallback may begin no earlier than
    // 7.
    EXPECT_EQ (getSeatingPlanPreset (6).getName(), juce::String ("Big Band"));
}

// A plan's position in the list equals its id. The chooser test below relies on this order when it
// compares lists of ids.
TEST (SeatingPlanPreset, AllPlansInIdOrder)
{
    const auto plans = getAllSeatingPlanPresets();
    ASSERT_EQ (plans.size(), 7);
    for (int id = 0; id < plans.size(); ++id)
    {
        EXPECT_EQ (plans[id], &getSeatingPlanPreset (id)) << id;
        EXPECT_EQ (plans[id]->getId(), id);
    }
}

TEST (SeatingPlanPreset, FillAreasReplacesWhatTheArrayHeld)
{
    juce::Array<SeatingPlanArea> areas;
    juce::Path far;
    // Lies 100 m out in both directions, clear of the plans, so an outline left over from before
    // the fill can be recognised.
    far.addRectangle (100.0f, 100.0f, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        addSeatingPlanArea (areas, far);
    ASSERT_EQ (areas.size(), 3);

    getSeatingPlanPreset (1).fillAreas (areas);
    // Appending would give 8 areas here. The loop after it also catches an old outline that kept
    // its place among the five.
    ASSERT_EQ (areas.size(), 5);
    for (const auto& area : areas)
        EXPECT_FALSE (area.outline.getBounds().intersects (far.getBounds()));

    // None has no areas to add but must still empty the array.
    getSeatingPlanPreset (0).fillAreas (areas);
    EXPECT_TRUE (areas.isEmpty());
}

TEST (SeatingPlanPreset, AddedAreaIsACopy)
{
    juce::Array<SeatingPlanArea> areas;
    juce::Path outline;
    outline.addRectangle (1.0f, 2.0f, 3.0f, 4.0f);
    addSeatingPlanArea (areas, outline);
    // Clearing the source would empty the stored area too if it merely referred to this path.
    outline.clear();
    ASSERT_EQ (areas.size(), 1);
    EXPECT_EQ (areas[0].outline.getBounds(), juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));
}

// The fan is half an elliptical ring with radii of 9 m across and 6 m into the depth, and its
// straight edge lies on y = 0. The hole has a ninth of those radii.
TEST (SeatingPlanPreset, OrchestraLargeFanIsAHalfRingInFrontOfTheOrigin)
{
    const auto areas = areasOf (1);
    ASSERT_EQ (areas.size(), 5);
    const auto& fan = areas[0].outline;
    const auto bounds = fan.getBounds();
    EXPECT_NEAR (bounds.getX(), -9.0f, tolerance);
    EXPECT_NEAR (bounds.getRight(), 9.0f, tolerance);
    EXPECT_NEAR (bounds.getY(), 0.0f, tolerance);
    EXPECT_NEAR (bounds.getBottom(), 6.0f, tolerance);

    // The hole has radii 1 m across and 2/3 m into the depth.
    struct Probe
    {
        // Metres from the stage origin. The probe (7, 5) lies within the 9 by 6 box but outside
        // the curve, since (7/9)² + (5/6)² is about 1.3 and thus above 1. It tells the fan from a
        // plain rectangle.
        float x, y;
        bool inside;
    };
    // clang-format off
    const Probe probes[] = {
        { 0.0f, 0.5f, false },  { 0.0f, 0.8f, true },  { 0.9f, 0.05f, false }, { 1.2f, 0.05f, true },
        { -1.2f, 0.05f, true }, { 0.0f, 5.9f, true },  { 0.0f, 6.1f, false },  { 0.0f, -0.1f, false },
        { 8.9f, 0.1f, true },   { -8.9f, 0.1f, true }, { 7.0f, 5.0f, false },
    };
    // clang-format on
    for (const auto& probe : probes)
        EXPECT_EQ (fan.contains (probe.x, probe.y), probe.inside) << probe.x << ", " << probe.y;
}

TEST (SeatingPlanPreset, BoxesAndTransformsLandWhereTheirCoordinatesSay)
{
    struct Row
    {
        // The plan is given by id, the area by its index from 0, so { 4, 5 } is the sixth area of
        // Orchestra + Choir.
        int plan, area;
        // Given as x, y, width and height. The checks use the edges: { -1, 0, 6, 4.7 } must reach
        // from -1 to 5 across and from 0 to 4.7 into the depth.
        juce::Rectangle<float> bounds; // m
    };
    const Row rows[] = {
        { 1, 1, { -3.0f, 6.2f, 6.0f, 2.5f } },
        { 1, 2, { -5.0f, 8.9f, 10.0f, 3.0f } },
        // box (-3, 7, 6, 2.5) scaled by 0.86 and raised by -0.7
        { 2, 1, { -2.58f, 5.32f, 5.16f, 2.15f } },
        { 3, 1, { -2.0f, 4.2f, 4.0f, 1.5f } },
        { 4, 5, { -8.0f, 11.1f, 16.0f, 3.0f } },
        { 6, 0, { -1.0f, 0.0f, 6.0f, 4.7f } },
        { 6, 1, { -6.0f, 2.5f, 4.5f, 2.0f } },
        // Fitted exactly, control points included.
        { 6, 2, { -6.0f, 0.5f, 2.5f, 1.6f } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.plan) + " / " + juce::String (row.area));
        const auto areas = areasOf (row.plan);
        // juce::Array returns a default element for an index out of range, so without this stop a
        // missing area would be compared as an empty outline.
        ASSERT_LT (row.area, areas.size());
        const auto bounds = areas[row.area].outline.getBounds();
        EXPECT_NEAR (bounds.getX(), row.bounds.getX(), tolerance) << bounds.toString();
        EXPECT_NEAR (bounds.getY(), row.bounds.getY(), tolerance) << bounds.toString();
        EXPECT_NEAR (bounds.getRight(), row.bounds.getRight(), tolerance) << bounds.toString();
        EXPECT_NEAR (bounds.getBottom(), row.bounds.getBottom(), tolerance) << bounds.toString();
    }
}

TEST (SeatingPlanPreset, RotatedBoxesTurnAboutTheStageOrigin)
{
    // Orchestra Large area 4: box (0, 7.8, 4, 2.5) turned by -0.17 pi; its corner (0, 7.8)
    // moves to (7.8 sin 0.17 pi, 7.8 cos 0.17 pi).
    const auto areas = areasOf (1);
    ASSERT_EQ (areas.size(), 5);
    const auto a = -0.17 * juce::MathConstants<double>::pi;
    // The box's own centre is (2, 9.05), and this is the standard rotation of that point about (0,
    // 0). With an angle of -30.6 degrees it lands near (6.33, 6.77).
    const auto centre = juce::Point<double> (2.0 * std::cos (a) - 9.05 * std::sin (a), 2.0 * std::sin (a) + 9.05 * std::cos (a));
    EXPECT_TRUE (areas[3].outline.contains ((float) centre.x, (float) centre.y));
    // The centre before the turn must now be outside, which fails if the rotation is left out.
    EXPECT_FALSE (areas[3].outline.contains (2.0f, 9.05f));
    // Turning a rectangle keeps its bounding box centred on the same point, so the box centre can
    // stand for the rectangle's centre.
    const auto bounds = areas[3].outline.getBounds();
    EXPECT_NEAR (bounds.getCentreX(), centre.x, 0.05);
    EXPECT_NEAR (bounds.getCentreY(), centre.y, 0.05);
}

TEST (SeatingPlanPreset, ChoirRowsAreArcsBehindTheOrchestra)
{
    const auto areas = areasOf (5);
    ASSERT_EQ (areas.size(), 2);
    // First arc: radius 16 about (0, -7), inner proportion 0.84: y from 6.44 to 9 on the axis.
    EXPECT_TRUE (areas[0].outline.contains (0.0f, 8.0f));
    // The inner edge is at 16 * 0.84 - 7 = 6.44 and the outer one at 16 - 7 = 9, so these two
    // probes miss the row by about 0.2 m on either side.
    EXPECT_FALSE (areas[0].outline.contains (0.0f, 6.2f));
    EXPECT_FALSE (areas[0].outline.contains (0.0f, 9.2f));
    // Second arc: about (0, -7.2), inner 0.85, then scaled 1.18 and raised 1.656: y from 9.208 to 12.04.
    EXPECT_TRUE (areas[1].outline.contains (0.0f, 10.5f));
    // Before scaling, the row runs from 16 * 0.85 - 7.2 = 6.4 to 16 - 7.2 = 8.8. The edges then
    // follow as 6.4 * 1.18 + 1.656 = 9.208 and 8.8 * 1.18 + 1.656 = 12.04.
    EXPECT_FALSE (areas[1].outline.contains (0.0f, 9.0f));
    EXPECT_FALSE (areas[1].outline.contains (0.0f, 12.3f));
    // The sectors span 0.15 pi either side of the axis.
    const auto bounds = areas[0].outline.getBounds();
    // The sector is widest at its outer corners, 27 degrees off the axis: 16 * sin 27° is about
    // 7.26 m.
    EXPECT_NEAR (bounds.getRight(), 16.0f * std::sin (0.15f * juce::MathConstants<float>::pi), tolerance);
    EXPECT_NEAR (bounds.getX(), -16.0f * std::sin (0.15f * juce::MathConstants<float>::pi), tolerance);
}

TEST (SeatingPlanPreset, ChooserOffersTheAcceptedPlansOfEachRoom)
{
    struct Row
    {
        const char* room;
        // Ids in ascending order, since the vectors are compared element by element. Plan 0 stands
        // in each row: choosing no plan is open to all these rooms.
        std::vector<int> offered;
    };
    // clang-format off
    const Row rows[] = {
        { "Stdi", { 0, 3, 6 } },          { "Cham", { 0, 2, 3, 6 } },
        { "Chur", { 0, 1, 2, 3, 5, 6 } }, { "ScSA", { 0, 1, 2, 3, 6 } },
        { "CoHA", { 0, 1, 2, 3, 4, 5, 6 } }, { "Cath", { 0, 1, 2, 3, 4, 5, 6 } },
        { "FrFi", { 0, 1, 2, 3, 4, 5, 6 } },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.room);
        const auto& room = getRoom (codeOf (row.room));
        std::vector<int> offered;
        for (const auto* plan : getAllSeatingPlanPresets())
            if (room.acceptsSeatingPlan (*plan))
                offered.push_back (plan->getId());
        EXPECT_EQ (offered, row.offered);
    }
}

TEST (SeatingPlanPreset, RoomRefusingAPlanShowsNoAreas)
{
    struct Row
    {
        const char* room;
        // Plan 9 does not exist and falls back to None, so a room that accepts all the known plans
        // still shows 0 areas for it.
        int plan;
        int areas;
    };
    // clang-format off
    const Row rows[] = {
        { "Stdi", 1, 0 }, { "Stdi", 2, 0 }, { "Stdi", 4, 0 }, { "Stdi", 5, 0 }, { "Stdi", 3, 4 }, { "Stdi", 6, 3 },
        { "Cham", 1, 0 }, { "Cham", 4, 0 }, { "Cham", 5, 0 }, { "Cham", 2, 5 },
        { "Chur", 4, 0 }, { "Chur", 5, 2 },
        { "ScSA", 4, 0 }, { "ScSA", 5, 0 }, { "ScSA", 1, 5 },
        { "CoHA", 4, 6 }, { "CoHA", 9, 0 }, { "FrFi", 5, 2 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.room) + " plan " + juce::String (row.plan));
        juce::Array<SeatingPlanArea> areas;
        juce::Path stale;
        stale.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        // With one old area in the array, a refusal has to clear it to reach 0, and an accepted
        // plan of 4 areas must not end up with 5.
        addSeatingPlanArea (areas, stale);

        fillSeatingPlanAreas (areas, getRoom (codeOf (row.room)), row.plan);
        EXPECT_EQ (areas.size(), row.areas);
    }
}

TEST (SeatingPlanPreset, AcceptedPlansLieBehindTheStageFrontAndOnThePicture)
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    for (const auto* room : rooms)
    {
        const auto stage = room->getStageSize();
        const auto extents = room->getImageExtents();
        for (const auto* plan : getAllSeatingPlanPresets())
        {
            juce::Array<SeatingPlanArea> areas;
            // A refused plan gives an empty array, so the loop below checks accepted plans only.
            fillSeatingPlanAreas (areas, *room, plan->getId());
            for (int i = 0; i < areas.size(); ++i)
            {
                SCOPED_TRACE (juce::String (room->getName()) + " / " + plan->getName() + " area " + juce::String (i));
                const auto bounds = areas[i].outline.getBounds();
                // The stage front lies frontOffset metres before the origin, hence at a negative
                // y.
                EXPECT_GE (bounds.getY(), (float) -stage.frontOffset - tolerance);
                EXPECT_GE (bounds.getX(), (float) (-extents.width * 0.5));
                EXPECT_LE (bounds.getRight(), (float) (extents.width * 0.5));
                // The picture starts frontOffset before the origin as well. For Concert Hall A, 32
                // m deep with an offset of 9, it ends at y = 23.
                EXPECT_LE (bounds.getBottom(), (float) (extents.depth - extents.frontOffset));
                // Narrower stages let the widest plans reach past their sides, never by more than 3 m.
                EXPECT_GE (bounds.getX(), (float) (-stage.width * 0.5) - 3.0f);
                // In the Church, whose stage is 14 m wide, the Orchestra Large fan reaches x = 9
                // and so goes 2 m past the side at 7.
                EXPECT_LE (bounds.getRight(), (float) (stage.width * 0.5) + 3.0f);
                EXPECT_LE (bounds.getBottom(), (float) (stage.depth - stage.frontOffset) + 3.0f);
            }
        }
    }
}

// The default room has to hold each plan without the 3 m of overhang granted above. Its stage
// spans -10 to 10 across and -8.5 to 14.5 in depth, and the rear choir box of plan 4 ends at 14.1.
TEST (SeatingPlanPreset, EveryPlanFitsTheStageOfConcertHallA)
{
    const auto& room = getDefaultRoom();
    const auto stage = room.getStageSize();
    for (const auto* plan : getAllSeatingPlanPresets())
    {
        SCOPED_TRACE (plan->getName());
        juce::Array<SeatingPlanArea> areas;
        fillSeatingPlanAreas (areas, room, plan->getId());
        // Going through the room must give as many areas as asking the preset directly, so this
        // room refuses nothing.
        EXPECT_EQ (areas.size(), plan->getId() == 0 ? 0 : areasOf (plan->getId()).size());
        // None has no outline, and the empty rectangle from boundsOf would say nothing about the
        // fit.
        if (areas.isEmpty())
            continue;
        const auto bounds = boundsOf (areas);
        EXPECT_GE (bounds.getX(), (float) (-stage.width * 0.5) - tolerance);
        EXPECT_LE (bounds.getRight(), (float) (stage.width * 0.5) + tolerance);
        EXPECT_GE (bounds.getY(), (float) -stage.frontOffset - tolerance);
        EXPECT_LE (bounds.getBottom(), (float) (stage.depth - stage.frontOffset) + tolerance);
    }
}
