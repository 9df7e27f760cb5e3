/*
 * Checks a single item on the stage: which part of it takes the mouse, how its direction handle
 * follows the stored orientation, and how it keeps its place when the zoom changes. Tests that
 * change a source write its setup into the instance's own set and then call handleParameterChanges
 * on the item, which stands for the item's regular update.
 */
#include "ui/stage/StageTestSupport.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace stagetest;

namespace
{
TEST (StageControl, APressOffTheHandlesPansAndDoesNotSelect)
{
    tmvtest::EditorFixture fixture (2);
    auto& stage = stageOf (fixture);
    auto& canvas = stage.getCanvas();
    auto& item = itemOf (fixture, 1);
    stage.getViewport().setViewPosition (15, 100);

    // A corner of the item's square lies outside both handles.
    const auto corner = item.getPosition() + juce::Point<int> (2, 2);
    EXPECT_FALSE (item.hitTest (2, 2));
    EXPECT_TRUE (item.hitTest (item.getWidth() / 2, item.getHeight() / 2)) << "the circle takes the mouse";
    ASSERT_EQ (canvas.getComponentAt (corner), &canvas);

    tmvtest::MouseDriver mouse (canvas);
    mouse.down (corner.toFloat());
    mouse.drag (corner.toFloat() + juce::Point<float> (10.0f, 0.0f));
    mouse.up (corner.toFloat() + juce::Point<float> (10.0f, 0.0f));
    // The start at x 15 is chosen so that 10 pixels of travel, times one and a half, end exactly
    // at the left edge without being cut.
    EXPECT_EQ (stage.getViewport().getViewPosition().x, 0) << "15 - 15";
    EXPECT_FALSE (item.isSelected());
    EXPECT_EQ (fixture.editor()->getSelection().getCurrentInstance(), &instanceOf (fixture, 0));
}

TEST (StageControl, TheTrianglePointsDownAtZeroAndLeftAtAQuarterTurn)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    const auto centre = juce::Point<float> ((float) item.getWidth() / 2.0f, (float) item.getHeight() / 2.0f);

    // clang-format off
    struct Row { Vector3 orientation; double turns; juce::Point<float> towards; };
    // clang-format on
    // Facing the front of the stage is 0 turns, the symbol unturned; a quarter turn faces -x.
    const Row rows[] = { { { 0.0f, -1.0f, 0.0f }, 0.0, { 0.0f, 16.0f } },
                         { { -1.0f, 0.0f, 0.0f }, 0.25, { -16.0f, 0.0f } } };
    for (const auto& row : rows)
    {
        // Starts from the stored setup, so that the orientation alone differs and position and
        // speakers stay as they were.
        auto setup = storedSource (setOf (fixture, 0));
        setup.setOrientation (row.orientation);
        setOf (fixture, 0).setValue (setupId, setup.toVar());
        item.handleParameterChanges();
        SCOPED_TRACE (row.turns);
        EXPECT_NEAR (item.getDirectionTurns(), row.turns, 1e-6);
        const auto tip = centre + row.towards;
        EXPECT_TRUE (item.getDirectionControl().hitTest (juce::roundToInt (tip.x), juce::roundToInt (tip.y)));
        // The point opposite the tip must miss, which shows that the handle takes the mouse on the
        // side it points to and not all around the centre.
        EXPECT_FALSE (item.getDirectionControl().hitTest (juce::roundToInt (centre.x - row.towards.x),
                                                          juce::roundToInt (centre.y - row.towards.y)));
    }
}

TEST (StageControl, AZoomChangeKeepsTheItemCentredOnItsStagePoint)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    auto& item = itemOf (fixture, 0);
    storeSource (setOf (fixture, 0), 2.0f, 4.0f, 2.0f);
    item.handleParameterChanges();

    // The list goes down and up and ends at the opening zoom, where the stage point (2, 4) is
    // pixel (400 + 40, 460 - 80), that is (440, 380). One pixel of difference is allowed for
    // rounding the centre.
    for (double zoom : { 10.0, 25.0, 50.0, 20.0 })
    {
        stage.getZoomValue().setValue (zoom, juce::sendNotificationSync);
        const auto expected = stage.getCanvas().stageToPixel (2.0f, 4.0f);
        EXPECT_EQ (item.getWidth(), item.getImageSize()) << "zoom " << zoom;
        EXPECT_LE (std::abs (centreOf (item).x - expected.x), 1) << "zoom " << zoom;
        EXPECT_LE (std::abs (centreOf (item).y - expected.y), 1) << "zoom " << zoom;
    }
}

TEST (StageControl, DraggingTheTriangleOntoTheCentreKeepsTheDirection)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    WriteCounter writes (setOf (fixture, 0), setupId);
    const auto before = item.getDirectionTurns();
    // The handler takes a screen point, hence the way from stage metres over canvas pixels to
    // global coordinates. At the exact centre the vector to the mouse has no length and so no
    // direction; the old one must stay, and nothing may be written.
    item.directionDragged (item.getCanvas().localPointToGlobal (item.getCanvas().stageToPixel (
        item.getStagePosition().x, item.getStagePosition().y)));
    EXPECT_EQ (item.getDirectionTurns(), before);
    EXPECT_EQ (writes.writes, 0);
}
} // namespace
