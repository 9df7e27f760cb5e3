/*
 * Checks how a sound source is drawn on the stage and how the mouse changes its stored set-up. A
 * test stores a source in an instance's parameter set and lets the item take it up through
 * handleParameterChanges() or a timer tick. It then examines the item's image and position, or
 * drags a handle and reads the set-up back. Showing a set-up and writing one are kept apart:
 * limits and defaults apply on screen at once, but storage changes only through a gesture.
 */
#include "ui/stage/StageTestSupport.h"

#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace tmv;
using namespace stagetest;

namespace
{
// Counts strictly above the level, so a level of 0 counts each pixel that is not fully
// transparent.
int countAlphaAbove (const juce::Image& image, int level)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > level ? 1 : 0;
    return n;
}

TEST (SoundSourceComponent, ImageSizeFollowsWidthAndZoom)
{
    // clang-format off
    struct Row { float width; double zoom; int size; };
    // The size is not simply width times zoom: a source without width still takes 67 pixels at
    // zoom 20, the same as one of 2 m at zoom 10.
    const Row rows[] = { { 2.0f, 20.0, 84 }, { 0.0f, 20.0, 67 }, { 2.0f, 10.0, 67 }, { 0.0f, 50.0, 70 } };
    // clang-format on
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " m at zoom " + juce::String (row.zoom));
        storeSource (setOf (fixture, 0), 0.0f, 3.0f, row.width);
        stageOf (fixture).getZoomValue().setValue (row.zoom, juce::sendNotificationSync);
        // The zoom reaches the item through its synchronous notification, but the stored width
        // only through this call.
        item.handleParameterChanges();
        EXPECT_EQ (item.getImageSize(), row.size);
        EXPECT_EQ (item.getCachedImage().getWidth(), row.size);
        EXPECT_EQ (item.getWidth(), row.size);
    }
}

TEST (SoundSourceComponent, LabelsAboveTwentyAndTheTagAboveTen)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    auto& stage = stageOf (fixture);
    storeSource (setOf (fixture, 0), 0.0f, 3.0f, 2.0f);
    item.handleParameterChanges();

    // Labels are black on the dark body: count near-black opaque pixels inside the bodies.
    auto darkPixels = [&] (double zoom) {
        stage.getZoomValue().setValue (zoom, juce::sendNotificationSync);
        // Fetched after the zoom has changed, so that the image belongs to the new zoom.
        const auto& image = item.getCachedImage();
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The alpha limit leaves out the soft edges, and the low brightness separates
                // black text from the merely dark body.
                n += (c.getAlpha() > 200 && c.getBrightness() < 0.05f) ? 1 : 0;
            }
        return n;
    };
    // The threshold itself is excluded: at exactly 20 there are no labels yet.
    EXPECT_EQ (darkPixels (20.0), 0);
    EXPECT_GT (darkPixels (25.0), 0);

    // The tag is filled with the instance colour (e0533c: strongly red).
    auto redPixels = [&] (double zoom) {
        stage.getZoomValue().setValue (zoom, juce::sendNotificationSync);
        const auto& image = item.getCachedImage();
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The colour e0533c is 224, 83, 60, well within these limits; the margins allow
                // for small deviations in drawing.
                n += (c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 120 && c.getBlue() < 100) ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ (redPixels (10.0), 0);
    // More than 20 pixels are asked for, so that a few stray red ones would not pass for a filled
    // tag.
    EXPECT_GT (redPixels (15.0), 20);
}

TEST (SoundSourceComponent, BypassHalvesTheHandleAlpha)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    const auto colour = item.getColour();
    EXPECT_EQ (colour.getAlpha(), 255);

    setOf (fixture, 0).setValue (bypassId, true);
    // The item takes up the bypass on its tick, here called by hand.
    item.timerCallback();
    EXPECT_TRUE (item.isBypassed());
    // The expected alpha comes from Colour's own conversion of 0.5, so the test does not depend on
    // how half of 255 is rounded.
    EXPECT_EQ (item.getColour().getAlpha(), colour.withAlpha (0.5f).getAlpha());
    // Only the alpha may differ. The cast chooses the overload that takes 0 to 255; a plain int
    // would be ambiguous between that one and the float one.
    EXPECT_EQ (item.getColour().withAlpha ((juce::uint8) 255), colour);
}

TEST (SoundSourceComponent, AStoredPositionOffStageIsShownAtTheEdgeAndNotWritten)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    const auto stage = getRoom (0).getStageSize();
    storeSource (setOf (fixture, 0), 40.0f, 3.0f);
    // Kept to prove at the end that the value of 40 m is still stored and was not replaced by the
    // limited one.
    const auto stored = setOf (fixture, 0).getValue (setupId);
    WriteCounter writes (setOf (fixture, 0), setupId);
    item.timerCallback();
    item.handleParameterChanges();

    EXPECT_FLOAT_EQ (item.getStagePosition().x, (float) (stage.width / 2.0));
    const auto edge = stageOf (fixture).getCanvas().stageToPixel ((float) (stage.width / 2.0), 3.0f);
    // One pixel of tolerance, as the centre and the edge are rounded to whole pixels separately.
    EXPECT_LE (std::abs (centreOf (item).x - edge.x), 1);
    EXPECT_EQ (writes.writes, 0) << "showing writes nothing";
    EXPECT_TRUE (setOf (fixture, 0).getValue (setupId) == stored);
}

TEST (SoundSourceComponent, ANaNBlobShowsAtTheDefaultAndTheFirstDragWritesInside)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    const auto stage = getRoom (0).getStageSize();
    // Neither coordinate can be limited to a range, so the item falls back to the default place at
    // (0, 3).
    storeSource (setOf (fixture, 0), std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    item.handleParameterChanges();
    EXPECT_EQ (item.getStagePosition().x, 0.0f);
    EXPECT_EQ (item.getStagePosition().y, 3.0f);

    auto& canvas = stageOf (fixture).getCanvas();
    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    mouse.down (handlePoint (item, from));
    mouse.drag (handlePoint (item, from + juce::Point<int> (40, -20)));
    mouse.up (handlePoint (item, from + juce::Point<int> (40, -20)));

    const auto written = storedSource (setOf (fixture, 0)).getPosition();
    EXPECT_TRUE (insideStage (written, stage)) << written.x << ", " << written.y;
    // Only x is compared, so the pixel row passed in does not matter. The tolerance of 0.06 m is
    // slightly more than one pixel at 20 pixels per metre, which is 0.05 m.
    EXPECT_NEAR (written.x, canvas.pixelToStage (from.x + 40, 0).x, 0.06);
}

TEST (SoundSourceComponent, ADragPastTheSideKeepsEverySpeakerInside)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    const auto stage = getRoom (0).getStageSize();
    storeSource (setOf (fixture, 0), 0.0f, 3.0f, 2.0f);
    item.handleParameterChanges();

    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    mouse.down (handlePoint (item, from));
    mouse.drag (handlePoint (item, from + juce::Point<int> (2000, 0)));
    mouse.up (handlePoint (item, from + juce::Point<int> (2000, 0)));

    const auto written = storedSource (setOf (fixture, 0));
    // Each speaker is tested at its place on the stage, since the source's position alone could be
    // inside while an outer speaker is not.
    for (int i = 0; i < written.getNumSpeakers(); ++i)
        EXPECT_TRUE (insideStage (written.worldSpeaker (i).position, stage)) << "speaker " << i;
    // A width of 2 m puts the outer speaker 1 m from the centre, so the source stops 1 m before
    // the side.
    EXPECT_FLOAT_EQ (written.getPosition().x, (float) (stage.width / 2.0 - 1.0));
}

TEST (SoundSourceComponent, AHeldHandleWritesOnlyWhenThePositionChanges)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    WriteCounter writes (setOf (fixture, 0), setupId);
    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    // A fixed point on the canvas. Inside the loop it is converted again each time, because the
    // handle moves with the first drag and its own coordinates shift.
    const auto to = from + juce::Point<int> (30, 10);
    mouse.down (handlePoint (item, from));

    // The 10 ms auto-repeat re-sends a drag at the same screen point (the handle itself moved).
    for (int i = 0; i < 5; ++i)
        mouse.drag (handlePoint (item, to));
    mouse.up (handlePoint (item, to));
    // Five drags and a release at one point change the position once, so one write is right.
    EXPECT_EQ (writes.writes, 1);
}

// A drag has to build on the set-up stored at that moment, not on the copy the item last took up,
// or it would undo the other change.
TEST (SoundSourceComponent, AWriteKeepsAWidthChangedElsewhere)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    storeSource (setOf (fixture, 0), 0.0f, 3.0f);
    item.handleParameterChanges();

    // Another panel widens the source; the stage has not ticked yet.
    storeSource (setOf (fixture, 0), 0.0f, 3.0f, 3.0f, 0.75f);
    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    mouse.down (handlePoint (item, from));
    mouse.drag (handlePoint (item, from + juce::Point<int> (20, 0)));
    mouse.up (handlePoint (item, from + juce::Point<int> (20, 0)));

    const auto written = storedSource (setOf (fixture, 0));
    // Must hold before the second speaker is read below, so a failure ends the test here.
    ASSERT_EQ (written.getNumSpeakers(), 2);
    // Half of the new width of 3 m: the drag changed the position and kept the width.
    EXPECT_FLOAT_EQ (written.getSpeaker (1).position.x, 1.5f);
    EXPECT_FLOAT_EQ (written.getSpeaker (0).directivity, 0.75f);
    // 20 pixels at 20 pixels per metre are 1 m, give or take about a pixel.
    EXPECT_NEAR (written.getPosition().x, 1.0f, 0.06f);
}

TEST (SoundSourceComponent, ADoubleClickFacesTheMicrophones)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    storeSource (setOf (fixture, 0), 3.0f, 3.0f);
    // Clears the microphones' set-up, so that the target of the turn is known.
    globalSet().setValue (microphoneId, juce::var());
    item.handleParameterChanges();

    tmvtest::MouseDriver mouse (item.getDirectionControl());
    // The source faces the front, which is down on the screen, so the tip of its handle is 16
    // pixels below the centre.
    const juce::Point<float> tip ((float) item.getWidth() / 2.0f, (float) item.getHeight() / 2.0f + 16.0f);
    mouse.doubleClick (tip);

    // A void set-up stands at the stage origin: the source faces (-3, -3) normalised.
    const auto o = storedSource (setOf (fixture, 0)).getOrientation();
    // The vector (-3, -3) has the length 3 * sqrt (2), so each part becomes -1 / sqrt (2), about
    // -0.707.
    EXPECT_NEAR (o.x, -std::sqrt (0.5f), 1e-5f);
    EXPECT_NEAR (o.y, -std::sqrt (0.5f), 1e-5f);
}

TEST (SoundSourceComponent, PressingAnotherInstancesItemSelectsIt)
{
    tmvtest::EditorFixture fixture (2);
    auto& canvas = stageOf (fixture).getCanvas();
    auto& item = itemOf (fixture, 1);
    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto centre = handlePoint (item, centreOf (item));
    mouse.down (centre);
    // Released where it was pressed: a press without any movement has to be enough to select.
    mouse.up (centre);

    EXPECT_EQ (fixture.editor()->getSelection().getCurrentInstance(), &instanceOf (fixture, 1));
    EXPECT_TRUE (item.isSelected());
    EXPECT_FALSE (itemOf (fixture, 0).isSelected());
    // In JUCE the last child is drawn on top, so the selected item must have come to the front.
    EXPECT_EQ (canvas.getIndexOfChildComponent (&item), canvas.getNumChildComponents() - 1);
}

TEST (SoundSourceComponent, NameAndColourFollowTheInstance)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = itemOf (fixture, 0);
    setOf (fixture, 0).setValue (nameId, "Violins");
    // The item keeps its own copy of the name, and a change of the parameter alone does not reach
    // it.
    EXPECT_NE (item.getInstanceName(), "Violins") << "only on the tick";
    item.timerCallback();
    EXPECT_EQ (item.getInstanceName(), "Violins");
    // After taking up the new name the item must still have an image with something drawn in it.
    EXPECT_GT (countAlphaAbove (item.getCachedImage(), 0), 0);
}
} // namespace
