/*
 * Checks the microphone item on the stage: its size, its reaction to the mouse and the outlines of
 * its capsules. Most tests take the item from an editor's canvas, press or drag its handles
 * through a MouseDriver and then compare the array stored in the global set, not just what is on
 * screen. A WriteCounter made after the test's own writes shows how often the item wrote. The
 * outline tests need no editor and call the static path function directly.
 */
#include "ui/stage/StageTestSupport.h"

#include "stage/rooms/TmvRoom.h"
#include "ui/stage/MicrophoneSetupControl.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tmv;
using namespace stagetest;

namespace
{
// The zoom is in pixels per metre, so the side is 6 times the zoom: 6 * 20 = 120.
TEST (MicrophoneSetupControl, ImageIsSixMetresSquare)
{
    // clang-format off
    struct Row { double zoom; int size; };
    const Row rows[] = { { 10.0, 60 }, { 20.0, 120 }, { 50.0, 300 } };
    // clang-format on
    tmvtest::EditorFixture fixture (1);
    auto& item = stageOf (fixture).getCanvas().getMicrophoneItem();
    for (const auto& row : rows)
    {
        // The synchronous notification updates the item within this call, so the image can be read
        // on the next line without pumping messages.
        stageOf (fixture).getZoomValue().setValue (row.zoom, juce::sendNotificationSync);
        EXPECT_EQ (item.getCachedImage().getWidth(), row.size) << "zoom " << row.zoom;
        EXPECT_EQ (item.getWidth(), row.size) << "zoom " << row.zoom;
    }
}

TEST (MicrophoneSetupControl, ADoubleClickFacesTheStageAgain)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = stageOf (fixture).getCanvas().getMicrophoneItem();
    // Turns the array away first; otherwise the double click would have nothing to change and the
    // test could pass without it.
    item.setDirection ({ 1.0f, 0.0f, 0.0f });
    EXPECT_FLOAT_EQ (storedArray().getOrientation().x, 1.0f);

    WriteCounter writes (globalSet(), microphoneId);
    tmvtest::MouseDriver mouse (item.getDirectionControl());
    mouse.doubleClick ({ (float) item.getWidth() / 2.0f, (float) item.getHeight() / 2.0f });
    // Only a lower bound, as a double click is made of several mouse events and the number of
    // writes is not what matters here.
    EXPECT_GE (writes.writes, 1);
    const auto o = storedArray().getOrientation();
    // Compared exactly: the direction is set to (0, 1, 0) and not calculated from the click, so no
    // rounding is allowed.
    EXPECT_EQ (o.x, 0.0f);
    EXPECT_EQ (o.y, 1.0f);
    EXPECT_EQ (o.z, 0.0f);
}

TEST (MicrophoneSetupControl, ADragStopsAtTheFrontEdge)
{
    tmvtest::EditorFixture fixture (1);
    auto& canvas = stageOf (fixture).getCanvas();
    auto& item = canvas.getMicrophoneItem();
    // The front edge lies at y = -frontOffset, and a larger pixel y means a smaller stage y.
    // Dragging down by 3000 pixels therefore runs far beyond the front.
    const auto stage = getRoom (0).getStageSize();

    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    mouse.down (handlePoint (item, from));
    mouse.drag (handlePoint (item, from + juce::Point<int> (0, 3000)));
    mouse.up (handlePoint (item, from + juce::Point<int> (0, 3000)));

    const auto array = storedArray();
    // The limit applies to the foremost capsule, not to the array's own position, which may stop
    // well behind the edge. Starting from the largest float lets the first capsule replace it.
    auto nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < array.getNumCapsules(); ++i)
        nearest = juce::jmin (nearest, array.worldCapsule (i).position.y);
    EXPECT_NEAR (nearest, (float) -stage.frontOffset, 1e-4f);
    EXPECT_TRUE (insideStage (array.getPosition(), stage));
}

// The array belongs to the global set and to no instance, so a press on it must leave the
// selection alone.
TEST (MicrophoneSetupControl, APressNeverSelects)
{
    tmvtest::EditorFixture fixture (2);
    // Selects the second instance beforehand, so that a press which fell back to the first one
    // would show.
    fixture.editor()->getSelection().select (&instanceOf (fixture, 1));
    auto& item = stageOf (fixture).getCanvas().getMicrophoneItem();
    tmvtest::MouseDriver mouse (item.getPositionControl());
    mouse.down (handlePoint (item, centreOf (item)));
    mouse.up (handlePoint (item, centreOf (item)));
    EXPECT_EQ (fixture.editor()->getSelection().getCurrentInstance(), &instanceOf (fixture, 1));
}

TEST (MicrophoneSetupControl, ANaNPositionShowsAtTheDefaultAndShowingWritesNothing)
{
    tmvtest::EditorFixture fixture (1);
    auto& item = stageOf (fixture).getCanvas().getMicrophoneItem();
    MicrophoneArray array;
    // A void value gives the default array, of which only the position is then spoiled: x is not a
    // number and y lies far outside.
    array.fromVar (juce::var());
    array.setPosition ({ std::numeric_limits<float>::quiet_NaN(), 40.0f, 2.5f });
    globalSet().setValue (microphoneId, array.toVar());
    // Made after the store above, so that the test's own write is not counted.
    WriteCounter writes (globalSet(), microphoneId);
    item.timerCallback();
    item.handleParameterChanges();
    const auto shown = item.getStagePosition();
    EXPECT_EQ (shown.x, 0.0f);
    EXPECT_TRUE (insideStage (shown, getRoom (0).getStageSize())) << shown.y;
    EXPECT_EQ (writes.writes, 0);

    tmvtest::MouseDriver mouse (item.getPositionControl());
    const auto from = centreOf (item);
    mouse.down (handlePoint (item, from));
    mouse.drag (handlePoint (item, from + juce::Point<int> (30, 30)));
    mouse.up (handlePoint (item, from + juce::Point<int> (30, 30)));
    // The drag writes once. The release is at the same point, so it has nothing new to write.
    EXPECT_EQ (writes.writes, 1);
    EXPECT_TRUE (insideStage (storedArray().getPosition(), getRoom (0).getStageSize()));
}

TEST (MicrophoneSetupControl, CapsulePatternSheet)
{
    // Omni, wide cardioid, cardioid, super-cardioid and figure-eight, each turned a little further.
    const float patterns[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    // Five cells of 100 pixels. At 40 pixels per metre the widest outline, the circle, takes 80
    // and stays clear of its neighbours.
    juce::Image sheet (juce::Image::ARGB, 500, 120, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));
    for (int i = 0; i < 5; ++i)
    {
        // In radians from straight ahead: sine and cosine give (0, 1) for the first capsule, and
        // the last one is turned by 1.6, slightly past a right angle.
        const auto angle = (float) i * 0.4f;
        juce::Path path;
        MicrophoneSetupControl::capsulePatternPath (path, patterns[i], 40.0f, {}, { std::sin (angle), std::cos (angle), 0.0f });
        path.applyTransform (juce::AffineTransform::translation (50.0f + 100.0f * (float) i, 60.0f));
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillPath (path);
        g.setColour (juce::Colours::white);
        g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    tmvtest::expectMatchesGolden (sheet, "stage-capsule-patterns");
}

// The expected sizes fit a radius of |(1 - p) + p * cos(angle)| metres for the pattern p, scaled
// by the zoom. Here 1 m is 20 pixels.
TEST (MicrophoneSetupControl, CapsuleOutlines)
{
    const float z = 20.0f;
    juce::Path omni;
    MicrophoneSetupControl::capsulePatternPath (omni, 0.0f, z, { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f });
    const auto ob = omni.getBounds();
    // The capsule stands 1 m to the side, which moves the circle's centre by 20 pixels.
    EXPECT_NEAR (ob.getCentreX(), 20.0f, 1e-3f);
    EXPECT_NEAR (ob.getWidth(), 40.0f, 1e-3f) << "a circle of 1 m";
    EXPECT_NEAR (ob.getHeight(), 40.0f, 1e-3f);

    juce::Path eight;
    MicrophoneSetupControl::capsulePatternPath (eight, 1.0f, z, {}, { 0.0f, 1.0f, 0.0f });
    const auto eb = eight.getBounds();
    EXPECT_NEAR (eb.getHeight(), 40.0f, 0.5f) << "two lobes of 1 m front and back";
    // The radius is |cos|, so the sideways reach is cos * sin, at most 1/2 at 45 degrees: 10
    // pixels on each side, 20 in all.
    EXPECT_NEAR (eb.getWidth(), 20.0f, 0.5f);
    EXPECT_FALSE (eight.contains (10.0f, 0.0f)) << "nothing to the sides";
    EXPECT_TRUE (eight.contains (0.0f, 10.0f));
    EXPECT_TRUE (eight.contains (0.0f, -10.0f));

    juce::Path cardioid;
    MicrophoneSetupControl::capsulePatternPath (cardioid, 0.5f, z, {}, { 1.0f, 0.0f, 0.0f });
    const auto cb = cardioid.getBounds();
    // Turned onto the x axis: 1 m on the side it faces; behind, the heart's back reaches 1/8 m.
    EXPECT_NEAR (cb.getWidth(), 22.5f, 0.1f);
    // Taking the larger and the smaller distance from the origin leaves open on which side the
    // front lies. The back reaches furthest where the cosine is -1/2: 0.5 * -0.5 + 0.5 * 0.25 =
    // -0.125 m, or 2.5 pixels.
    EXPECT_NEAR (juce::jmax (std::abs (cb.getX()), std::abs (cb.getRight())), 20.0f, 0.1f);
    EXPECT_NEAR (juce::jmin (std::abs (cb.getX()), std::abs (cb.getRight())), 2.5f, 0.1f);
    EXPECT_NEAR (cb.getCentreY(), 0.0f, 0.1f);
}
} // namespace
