/*
 * Pins the results of moving and turning the two kinds of stage item with one table of gestures.
 * For each row drive() builds a new editor, stores known positions, performs the gesture on the
 * right handle and returns what was stored, where the item stands and the number of writes. The
 * test then compares that Outcome with the expected one, so no row depends on the one before it.
 */
#include "ui/stage/StageTestSupport.h"

#include "ui/stage/MicrophoneSetupControl.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tmv;
using namespace stagetest;

namespace
{
// Chooses the item and with it the place of storage: the global set for the microphones, the first
// instance's set for the source.
enum class Item
{
    microphones,
    source
};
enum class Gesture
{
    move,
    turn
};

// Used both for the result and for the expected value. The table fills it by position, so the
// order of the fields must not change.
struct Outcome
{
    Vector3 position, orientation;
    juce::Rectangle<int> bounds;
    int writes;
};

/** Stores a Decca Tree at (1, 2) and a stereo pair at (-3, 4), then drags the item's position
    handle from its centre, or its direction handle from the tip, by the offset in pixels. */
Outcome drive (Item which, Gesture gesture, juce::Point<int> offset)
{
    tmvtest::EditorFixture fixture (3);
    buildScene (fixture);
    auto& canvas = stageOf (fixture).getCanvas();
    auto array = storedArray();
    array.setPosition ({ 1.0f, 2.0f, 2.5f });
    globalSet().setValue (microphoneId, array.toVar());
    storeSource (setOf (fixture, 0), -3.0f, 4.0f, 2.0f, 0.5f);
    // The items take up the stored values here, before the handles are located; otherwise the drag
    // would start from their old places.
    canvas.getMicrophoneItem().handleParameterChanges();
    itemOf (fixture, 0).handleParameterChanges();

    // The two items have different types, so one side is cast to the common base and the other
    // converts to it. The handles below need the same.
    StageControl& item = which == Item::microphones ? static_cast<StageControl&> (canvas.getMicrophoneItem())
                                                    : itemOf (fixture, 0);
    auto& set = which == Item::microphones ? globalSet() : setOf (fixture, 0);
    const auto id = which == Item::microphones ? microphoneId : setupId;
    // Counts from here on, so the writes that set up the scene are left out.
    WriteCounter writes (set, id);

    auto& handle = gesture == Gesture::move ? static_cast<juce::Component&> (item.getPositionControl())
                                            : item.getDirectionControl();
    // Both starting points are in canvas coordinates: the direction handle's path lies within the
    // item, so the item's position is added.
    const auto from = gesture == Gesture::move ? centreOf (item)
                                               : item.getDirectionControl().path.getBounds().getCentre().toInt()
                                                     + item.getPosition();
    tmvtest::MouseDriver mouse (handle);
    mouse.down (handlePoint (item, from));
    // Both steps are measured from the starting point, not from each other. The half is in whole
    // pixels: 37 / 2 gives 18.
    mouse.drag (handlePoint (item, from + offset / 2));
    mouse.drag (handlePoint (item, from + offset));
    mouse.up (handlePoint (item, from + offset));

    Outcome outcome;

    if (which == Item::microphones)
    {
        const auto stored = storedArray();
        outcome.position = stored.getPosition();
        outcome.orientation = stored.getOrientation();
    }
    else
    {
        const auto stored = storedSource (setOf (fixture, 0));
        outcome.position = stored.getPosition();
        outcome.orientation = stored.getOrientation();
    }

    // Read from the item without another update, so it shows where the gesture itself left it.
    outcome.bounds = item.getBounds();
    outcome.writes = writes.writes;
    return outcome;
}

/** Each gesture through the handles' mouse callbacks (two drag steps, then the release): what
    is written, to the last bit, where the item then stands and how many writes it took. */
TEST (PlacedSetupControl, MovesAndTurnsWriteTheSetupAndPlaceTheItem)
{
    // At 20 pixels per metre, a move by (37, -23) adds 1.85 m and 1.15 m: (1, 2) becomes (2.85,
    // 3.15). Each of the two steps writes once; past an edge the half step already reaches the
    // limit, so the second one changes nothing and the count is 1. The turned source fits a tip 16
    // pixels below its centre: (0, 16) + (-30, -45) = (-30, -29), which is (-0.719, 0.695) once
    // normalised with y pointing up.
    struct Row
    {
        const char* what;
        Item item;
        Gesture gesture;
        juce::Point<int> offset;
        Outcome expected;
    };
    // clang-format off
    const Row rows[] = {
        { "microphones moved", Item::microphones, Gesture::move, { 37, -23 },
          { { 2.8499999f, 3.1500001f, 2.5f }, { 0.0f, 1.0f, 0.0f }, { 396, 337, 120, 120 }, 2 } },
        { "microphones past the front", Item::microphones, Gesture::move, { 0, 3000 },
          { { 1.0f, -8.5f, 2.5f }, { 0.0f, 1.0f, 0.0f }, { 360, 570, 120, 120 }, 1 } },
        { "microphones turned", Item::microphones, Gesture::turn, { 50, -10 },
          { { 1.0f, 2.0f, 2.5f }, { 0.879905343f, 0.475148857f, 0.0f }, { 360, 360, 120, 120 }, 2 } },
        { "source moved", Item::source, Gesture::move, { -41, 19 },
          { { -5.05000019f, 3.04999995f, 1.5f }, { 0.0f, -1.0f, 0.0f }, { 257, 358, 84, 84 }, 2 } },
        { "source past the side", Item::source, Gesture::move, { 3000, 0 },
          { { 9.0f, 4.0f, 1.5f }, { 0.0f, -1.0f, 0.0f }, { 538, 338, 84, 84 }, 1 } },
        { "source turned", Item::source, Gesture::turn, { -30, -45 },
          { { -3.0f, 4.0f, 1.5f }, { -0.718988478f, 0.695022106f, 0.0f }, { 298, 338, 84, 84 }, 2 } },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        // The checks below are shared by all rows, so a failure needs the row's name to be found.
        SCOPED_TRACE (row.what);
        const auto o = drive (row.item, row.gesture, row.offset);
        const auto& e = row.expected;
        // The plain comparison also fails for a value that is not a number, since that equals
        // nothing. The actual values are printed because the expectation itself only says true or
        // false.
        for (const auto& [actual, expected] : { std::pair (o.position, e.position), std::pair (o.orientation, e.orientation) })
            EXPECT_TRUE (actual.x == expected.x && actual.y == expected.y && actual.z == expected.z)
                << actual.x << ", " << actual.y << ", " << actual.z;
        EXPECT_EQ (o.bounds, e.bounds);
        EXPECT_EQ (o.writes, e.writes);
    }
}
} // namespace
