/*
 * Checks the drawing surface of the stage view: how it maps metres to pixels, its grid, seating
 * areas and room picture, panning, and the stacking of items. Tests that open an editor write a
 * room or plan into the global set and then call the canvas's timerCallback or updateRoom by hand,
 * so the canvas takes up the change at once instead of when its timer fires. The tests of grid
 * opacity and line positions call static functions and need no editor. The expected pixels rest on
 * the opening zoom of 20 pixels per metre.
 */
#include "ui/stage/StageTestSupport.h"

#include "stage/rooms/SeatingPlanPreset.h"
#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace stagetest;

namespace
{
TEST (StageCanvas, MapsStageMetresAndPixelsBothWays)
{
    tmvtest::EditorFixture fixture (1);
    auto& canvas = stageOf (fixture).getCanvas();
    ASSERT_EQ (canvas.getZoom(), 20.0);
    ASSERT_EQ (canvas.getBounds().getWidth(), 800);
    ASSERT_EQ (canvas.getBounds().getHeight(), 640);

    // At 20 pixels per metre the 640 pixels hold 32 m: 23 m above the origin (460 / 20) and 9 m
    // below it. Pixel y grows downwards while stage y grows upwards, so (1, 1) lies at 400 + 20
    // and 460 - 20.
    EXPECT_EQ (canvas.getOriginY(), 460);
    EXPECT_EQ (canvas.stageToPixel (0.0f, 0.0f), juce::Point<int> (400, 460));
    EXPECT_EQ (canvas.stageToPixel (1.0f, 1.0f), juce::Point<int> (420, 440));

    const auto origin = canvas.pixelToStage (400, 460);
    EXPECT_EQ (origin.x, 0.0f);
    EXPECT_EQ (origin.y, 0.0f);
    const auto one = canvas.pixelToStage (420, 440);
    EXPECT_FLOAT_EQ (one.x, 1.0f);
    EXPECT_FLOAT_EQ (one.y, 1.0f);
}

TEST (StageGrid, OpacityFollowsTheZoom)
{
    // clang-format off
    struct Row { double zoom; float alpha; };
    // The visible rows follow zoom / 200: 20 gives 0.1 and 50 gives 0.25. At 15 that would be
    // 0.075, so the expected 0 places the limit itself on the hidden side.
    const Row rows[] = { { 10.0, 0.0f }, { 15.0, 0.0f }, { 20.0, 0.1f }, { 50.0, 0.25f } };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (StageGrid::alphaForZoom (row.zoom), row.alpha) << "zoom " << row.zoom;
}

TEST (StageGrid, LinesAtEveryWholeMetreAndTheEdges)
{
    // Both ends count, so a span of 20 m has 21 lines.
    const auto twenty = StageGrid::lineMetres (-10.0, 10.0);
    ASSERT_EQ (twenty.size(), 21);
    for (int i = 0; i < twenty.size(); ++i)
        EXPECT_EQ (twenty[i], -10.0 + i) << "line " << i;

    // Edges between whole metres get lines of their own: -7.5, then the 15 whole metres from -7 to
    // 7, then 7.5, which makes 17.
    const auto half = StageGrid::lineMetres (-7.5, 7.5);
    ASSERT_EQ (half.size(), 17);
    EXPECT_EQ (half[0], -7.5);
    EXPECT_EQ (half[1], -7.0);
    EXPECT_EQ (half[15], 7.0);
    EXPECT_EQ (half[16], 7.5);
}

TEST (StageGrid, DrawnOnlyAboveFifteen)
{
    tmvtest::EditorFixture fixture (1);
    auto& canvas = stageOf (fixture).getCanvas();
    // Free Field draws a black canvas, so only the grid can brighten a pixel.
    globalSet().setValue (roomId, (int) fourCharCode ("FrFi"));
    canvas.updateRoom();

    // Paints the canvas into a cleared image and counts the pixels brighter than 0.02. Reading one
    // row in three is enough, because a vertical grid line crosses the rows that are read.
    auto brightPixels = [&] (double zoom) {
        canvas.setZoom (zoom);
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        juce::Graphics g (image);
        canvas.paint (g);
        int n = 0;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.02f ? 1 : 0;
        return n;
    };
    EXPECT_EQ (brightPixels (15.0), 0);
    EXPECT_GT (brightPixels (20.0), 0);
}

TEST (StageCanvas, AreasOnlyForAPlanTheRoomAccepts)
{
    tmvtest::EditorFixture fixture (1);
    auto& canvas = stageOf (fixture).getCanvas();

    // Find a room that refuses the large orchestra and one that accepts it.
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    const TmvRoom* refusing = nullptr;
    const TmvRoom* accepting = nullptr;
    // The conditional picks the pointer to assign, so each ends up at the last room of its kind.
    // If either stays null the test stops, as one of its two halves would have no room.
    for (auto* room : rooms)
        (room->acceptsSeatingPlan ((int) TmvRoom::seatingOrchestraLarge) ? accepting : refusing) = room;
    ASSERT_NE (refusing, nullptr);
    ASSERT_NE (accepting, nullptr);

    // The plan is stored once, before the first room. The second half therefore shows that the
    // refused plan was kept and gets its areas as soon as a room accepts it.
    globalSet().setValue (seatId, (int) TmvRoom::seatingOrchestraLarge);
    globalSet().setValue (roomId, refusing->getId());
    canvas.timerCallback();
    EXPECT_TRUE (canvas.getAreas().isEmpty()) << refusing->getName();
    EXPECT_EQ (globalSet().getInt (seatId), (int) TmvRoom::seatingOrchestraLarge) << "the plan itself stays";

    globalSet().setValue (roomId, accepting->getId());
    canvas.timerCallback();
    EXPECT_FALSE (canvas.getAreas().isEmpty()) << accepting->getName();
}

TEST (StageCanvas, NewPictureOnlyOnARoomChange)
{
    tmvtest::EditorFixture fixture (1);
    auto& canvas = stageOf (fixture).getCanvas();
    // The pointer is kept to compare object identity: an equal picture built anew would still fail
    // the check after the plan change.
    const auto* picture = canvas.getRoomImage();
    ASSERT_NE (picture, nullptr);

    globalSet().setValue (seatId, 2);
    canvas.timerCallback();
    EXPECT_EQ (canvas.getRoomImage(), picture) << "a plan change keeps the picture";

    globalSet().setValue (roomId, (int) fourCharCode ("FrFi"));
    canvas.timerCallback();
    EXPECT_NE (canvas.getRoomImage(), picture);
    EXPECT_EQ (canvas.getRoomImage()->getRoomId(), fourCharCode ("FrFi"));
}

TEST (StageCanvas, TheRescaledPictureFollowsRoomAndZoom)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    auto& canvas = stage.getCanvas();
    globalSet().setValue (seatId, 0);

    // At 10 and 15 pixels per m no grid is drawn, so the canvas paints the picture alone.
    // Back to 10 checks that a zoom change rebuilt the copy; the second room that a room change did.
    const double zooms[] = { 10.0, 15.0, 10.0 };
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    for (const auto* room : rooms)
    {
        if (room->getId() == fourCharCode ("FrFi"))
            continue;
        for (const auto zoom : zooms)
        {
            SCOPED_TRACE (juce::String (room->getName()) + " at " + juce::String (zoom));
            globalSet().setValue (roomId, room->getId());
            // The room is taken up first, then the zoom with a synchronous notification, so the
            // canvas has its final size before the two images are made from its width and height.
            canvas.timerCallback();
            stage.getZoomValue().setValue (zoom, juce::sendNotificationSync);

            juce::Image cached (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
            {
                juce::Graphics g (cached);
                canvas.paint (g);
            }
            juce::Image direct (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
            {
                // The reference is drawn straight from the room picture with the canvas's current
                // metrics, bypassing the canvas's own paint. The scope ends the graphics context
                // before the image is read.
                juce::Graphics g (direct);
                canvas.getRoomImage()->draw (g, canvas.getMetrics());
            }
            EXPECT_GE (tmvtest::matchingShare (cached, direct, 2), 0.999);
        }
        // Stops after the first tested room that does not head the list. That makes at most two
        // rooms at three zooms, and the second is needed to see a room change.
        if (room != rooms.getFirst())
            break;
    }
}

TEST (StageCanvas, BackgroundDragPansAtOneAndAHalfTimesTheTravel)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    auto& canvas = stage.getCanvas();
    // Starting at y 100 leaves space both ways: a 640 pixel canvas in a 450 pixel view scrolls
    // from 0 to 190, so moving by 30 meets no end that would hide a wrong factor.
    stage.getViewport().setViewPosition (15, 100);
    const auto before = stage.getViewport().getViewPosition();

    // A point of the background, away from every item.
    const juce::Point<float> start (60.0f, 300.0f);
    ASSERT_EQ (canvas.getComponentAt (start.toInt()), &canvas);
    tmvtest::MouseDriver mouse (canvas);
    mouse.down (start);
    mouse.drag (start + juce::Point<float> (0.0f, 10.0f));
    EXPECT_EQ (stage.getViewport().getViewPosition(), before - juce::Point<int> (0, 15));
    // Travel is measured from the press, not from the previous drag event: 20 pixels give 30 in
    // total, so the view ends at y 70.
    mouse.drag (start + juce::Point<float> (0.0f, 20.0f));
    EXPECT_EQ (stage.getViewport().getViewPosition(), before - juce::Point<int> (0, 30));
    mouse.up (start + juce::Point<float> (0.0f, 20.0f));
}

TEST (StageCanvas, SelectionBringsTheItemToTheFront)
{
    tmvtest::EditorFixture fixture (3);
    auto& stage = stageOf (fixture);
    auto& canvas = stage.getCanvas();
    auto& second = itemOf (fixture, 1);
    EXPECT_TRUE (itemOf (fixture, 0).isSelected());
    EXPECT_FALSE (second.isSelected());
    // JUCE paints children in index order, so a lower index lies further back.
    EXPECT_LT (canvas.getIndexOfChildComponent (&second), canvas.getIndexOfChildComponent (&canvas.getMicrophoneItem()))
        << "an unselected source lies under the microphones";

    fixture.editor()->getSelection().select (&instanceOf (fixture, 1));
    EXPECT_TRUE (second.isSelected());
    EXPECT_FALSE (itemOf (fixture, 0).isSelected());
    EXPECT_EQ (canvas.getIndexOfChildComponent (&second), canvas.getNumChildComponents() - 1);
}
} // namespace
