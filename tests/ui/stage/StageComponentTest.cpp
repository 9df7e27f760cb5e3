/*
 * Drives the whole stage view through an editor: wheel zoom, panning, window resizing, and the
 * storing and restoring of zoom and view position. The wheel and dragView helpers play the
 * gestures, while storedView and WriteCounter observe what reaches the global set. Zoom and view
 * live in that set, and the stage reads them when the editor opens, so tests of stored values
 * create the fixture without an editor, write the values and then open it. Timer and watcher steps
 * are called directly, which keeps the results independent of real time.
 */
#include "ui/stage/StageTestSupport.h"

#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;
using namespace stagetest;

namespace
{
// Sends one wheel event straight to the stage. The braces zero the other wheel details, so the
// vertical delta alone has an effect, and draining the queue lets posted messages arrive before
// the caller checks anything.
void wheel (StageComponent& stage, float dy)
{
    juce::MouseWheelDetails details {};
    details.deltaY = dy;
    tmvtest::MouseDriver mouse (stage);
    stage.mouseWheelMove (mouse.eventAt ({ 100.0f, 100.0f }), details);
    tmvtest::drainMessageQueue();
}

TEST (StageComponent, DefaultViewIsTheClampedCentre)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    EXPECT_EQ (stage.getBounds().getWidth(), 770);
    EXPECT_EQ (stage.getBounds().getHeight(), 450);
    EXPECT_EQ (stage.getCanvas().getBounds().getWidth(), 800);
    EXPECT_EQ (stage.getCanvas().getBounds().getHeight(), 640);
    // Centring the origin (400, 460) in a 770 x 450 view asks for x 400 - 385 = 15 and y 460 - 225
    // = 235. The canvas ends at 640, so y can reach no more than 640 - 450 = 190.
    EXPECT_EQ (stage.getViewport().getViewPosition(), juce::Point<int> (15, 190)) << "centred would be (15, 235)";
}

TEST (StageComponent, AStoredZoomIsClampedAndQuantisedAndDragsStayFinite)
{
    // clang-format off
    struct Row { int stored; double opened; };
    // Values outside 10 to 50 go to the nearer limit, and 37 comes down to 35, a multiple of five.
    // The zero row matters most: used as a scale, it would make the conversion from pixels to
    // metres divide by zero.
    const Row rows[] = { { 0, 10.0 }, { -5, 10.0 }, { 1000, 50.0 }, { 37, 35.0 } };
    // clang-format on
    const auto box = getRoom (0).getStageSize();

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("UiZo " + juce::String (row.stored));
        // The editor must not be open yet, since the stored zoom is read when it opens.
        tmvtest::EditorFixture fixture (1, false);
        globalSet().setValue (zoomId, row.stored);
        fixture.openEditor();
        auto& stage = stageOf (fixture);
        EXPECT_EQ (stage.getCanvas().getZoom(), row.opened);
        EXPECT_EQ (stage.getZoomValue().getValue(), row.opened);

        auto& item = itemOf (fixture, 0);
        tmvtest::MouseDriver mouse (item.getPositionControl());
        const auto from = centreOf (item);
        mouse.down (handlePoint (item, from));
        // handlePoint subtracts the item's position at the moment of the call. The item moves
        // during the drag, so the point for the release is worked out again, though the canvas
        // pixel is the same.
        mouse.drag (handlePoint (item, from + juce::Point<int> (-35, 25)));
        mouse.up (handlePoint (item, from + juce::Point<int> (-35, 25)));
        EXPECT_TRUE (insideStage (storedSource (setOf (fixture, 0)).getPosition(), box));
    }
}

TEST (StageComponent, AViewPositionThatIsNoListCentresTheOrigin)
{
    // A string that looks like a position, a plain number and an empty var all fall back to the
    // default view instead of being read as coordinates.
    for (const auto& stored : { juce::var ("120, 45"), juce::var (7), juce::var() })
    {
        SCOPED_TRACE (stored.toString());
        tmvtest::EditorFixture fixture (1, false);
        globalSet().setValue (viewId, stored);
        fixture.openEditor();
        EXPECT_EQ (stageOf (fixture).getViewport().getViewPosition(), juce::Point<int> (15, 190));
    }
}

TEST (StageComponent, ZoomAndViewAreStoredOnCloseAndRestored)
{
    tmvtest::EditorFixture fixture (1);
    WriteCounter writes (globalSet(), zoomId);
    auto& stage = stageOf (fixture);
    // The zoom has to grow before the view moves: at 20 pixels per metre an 800 pixel canvas in a
    // 770 pixel view scrolls by at most 30, so x 120 would be cut.
    stage.getZoomValue().setValue (35.0, juce::sendNotificationSync);
    stage.getViewport().setViewPosition (120, 45);
    EXPECT_EQ (writes.writes, 0) << "stored only when the editor closes";

    fixture.closeEditor();
    EXPECT_EQ (globalSet().getInt (zoomId), 35);
    const auto view = globalSet().getValue (viewId);
    ASSERT_TRUE (view.isArray());
    EXPECT_EQ ((int) view[0], 120);
    EXPECT_EQ ((int) view[1], 45);

    // The reopened editor has a new stage, so the old reference must not be used again and the
    // stage is fetched anew.
    fixture.openEditor();
    EXPECT_EQ (stageOf (fixture).getCanvas().getZoom(), 35.0);
    EXPECT_EQ (stageOf (fixture).getViewport().getViewPosition(), juce::Point<int> (120, 45));
}

/** Drags the canvas background from a point near the view's top-left corner by (dx, dy) in
    three steps. */
void dragView (StageComponent& stage, int dx, int dy)
{
    auto& canvas = stage.getCanvas();
    const auto from = (stage.getViewport().getViewPosition() + juce::Point<int> (8, 8)).toFloat();
    // A failed ASSERT returns from this helper alone; the calling test goes on. The check matters
    // because a press on an item would move the item instead of the view.
    ASSERT_EQ (canvas.getComponentAt (from.roundToInt()), &canvas) << "the background, not an item";
    tmvtest::MouseDriver mouse (canvas);
    mouse.down (from);

    for (int i = 1; i <= 3; ++i)
        mouse.drag (from + juce::Point<float> ((float) (dx * i) / 3.0f, (float) (dy * i) / 3.0f));

    mouse.up (from + juce::Point<float> ((float) dx, (float) dy));
}

// Without a stored list it returns (-999, -999), which matches no view position in these tests, so
// a missing value fails the comparison.
juce::Point<int> storedView()
{
    const auto view = globalSet().getValue (viewId);
    return view.isArray() ? juce::Point<int> ((int) view[0], (int) view[1]) : juce::Point<int> (-999, -999);
}

TEST (StageComponent, EachZoomAndPanGestureStoresTheViewOnceAndASessionSavedWithTheEditorOpenKeepsIt)
{
    // The saved chunk and the view outlive the inner block, whose end destroys the first fixture
    // and with it the global set.
    juce::MemoryBlock chunk;
    juce::Point<int> view;
    {
        tmvtest::EditorFixture fixture (1);
        auto& stage = stageOf (fixture);
        WriteCounter zoomWrites (globalSet(), zoomId), viewWrites (globalSet(), viewId);

        // Two wheel steps are one gesture: stored once, when the wheel has been still a moment.
        wheel (stage, 1.0f);
        wheel (stage, 1.0f);
        ASSERT_EQ (stage.getCanvas().getZoom(), 30.0);
        EXPECT_EQ (zoomWrites.writes, 0) << "not per wheel step";
        // The running timer marks a gesture that is not stored yet. Calling its callback by hand
        // stands for the pause after the last wheel step; it stores both values and stops the
        // timer.
        ASSERT_TRUE (stage.isTimerRunning());
        stage.timerCallback();
        EXPECT_FALSE (stage.isTimerRunning());
        EXPECT_EQ (zoomWrites.writes, 1);
        EXPECT_EQ (viewWrites.writes, 1);
        EXPECT_EQ (globalSet().getInt (zoomId), 30);
        EXPECT_EQ (storedView(), stage.getViewport().getViewPosition());
        stage.timerCallback();
        EXPECT_EQ (zoomWrites.writes, 1) << "a tick without a gesture stores nothing";

        // A drag of the view: stored once, when the button goes up.
        const auto before = stage.getViewport().getViewPosition();
        dragView (stage, -60, -40);
        view = stage.getViewport().getViewPosition();
        // The view moves against the drag at one and a half times its length: -60 and -40 become
        // +90 and +60.
        ASSERT_EQ (view, before + juce::Point<int> (90, 60));
        EXPECT_EQ (viewWrites.writes, 2);
        EXPECT_EQ (zoomWrites.writes, 1) << "the zoom did not change";
        EXPECT_EQ (storedView(), view);

        // The host saves the session while the editor stays open.
        fixture.processor (0).getStateInformation (chunk);
    }

    // A new process (the old one's instances are all gone) restores the session.
    tmvtest::EditorFixture fixture (1, false);
    // Shows that the 30 expected below can only come from the chunk and was not left over from the
    // first fixture.
    ASSERT_EQ (globalSet().getInt (zoomId), 20) << "a fresh global set";
    // The state goes in before the editor opens, so that the new stage starts from the restored
    // zoom and view.
    fixture.processor (0).setStateInformation (chunk.getData(), (int) chunk.getSize());
    fixture.openEditor();
    EXPECT_EQ (stageOf (fixture).getCanvas().getZoom(), 30.0);
    EXPECT_EQ (stageOf (fixture).getViewport().getViewPosition(), view);
}

// One sequence of window sizes. With byGrip set the sizes are reached by dragging the corner
// resizer, otherwise by setSize.
struct ResizeChain
{
    const char* what;
    juce::Point<int> startSize;
    std::vector<juce::Point<int>> sizes;    // the last one is the start size again
    bool byGrip;
};

// A larger window leaves less to scroll, so a view may have to be clamped on the way. The test
// demands that such clamping is not lasting: back at the first size, position and pixels must
// equal the start.
TEST (StageComponent, AChainOfWindowSizesEndingAtTheStartShowsTheStartView)
{
    const ResizeChain chains[] = {
        { "size buttons S, XL, M, L, S", { 1200, 700 }, { { 1600, 1000 }, { 1350, 800 }, { 1500, 900 }, { 1200, 700 } }, false },
        { "size buttons M, S, XL, M", { 1350, 800 }, { { 1200, 700 }, { 1600, 1000 }, { 1350, 800 } }, false },
        { "corner drags", { 1350, 800 }, { { 1000, 700 }, { 1600, 1100 }, { 1250, 850 }, { 1050, 1000 }, { 1350, 800 } }, true },
    };

    // clang-format off
    struct StartView { const char* what; double zoom; juce::Point<int> drag; };
    // Three chains with four views give twelve runs. The drags are long on purpose: (-300, -200)
    // asks the view to move by (450, 300), which brings it to or near the end of its range, where
    // resizing is most likely to shift it.
    const StartView views[] = {
        { "centred origin", 20.0, {} },
        { "panned towards a corner", 35.0, { -300, -200 } },
        { "panned the other way", 25.0, { 250, 180 } },
        { "smallest zoom", 10.0, {} },
    };
    // clang-format on

    for (const auto& chain : chains)
        for (const auto& start : views)
        {
            SCOPED_TRACE (juce::String (chain.what) + ", " + start.what);
            tmvtest::EditorFixture fixture (3, false);
            globalSet().setValue (zoomId, (int) start.zoom);
            // An empty var makes the stage centre the origin, so the view starts from a known
            // place before any drag.
            globalSet().setValue (viewId, juce::var());
            auto& editor = fixture.openEditor();
            editor.setSize (chain.startSize.x, chain.startSize.y);
            auto& stage = stageOf (fixture);

            if (start.drag != juce::Point<int>())
                dragView (stage, start.drag.x, start.drag.y);

            // Taken after the optional drag, so the panned view is the one to be restored.
            const auto startView = stage.getViewport().getViewPosition();
            const auto startPicture = tmvtest::renderComponent (stage);

            for (const auto& size : chain.sizes)
            {
                if (chain.byGrip)
                {
                    tmvtest::MouseDriver grip (editor.getCornerResizer());
                    // The way still to go from the current size, for example (-350, -100) from
                    // 1350 x 800 to 1000 x 700. The grip is pulled half of it and then all, so the
                    // window also passes through a size between the two.
                    const auto by = (size - juce::Point<int> (editor.getWidth(), editor.getHeight())).toFloat();
                    grip.down ({ 5.0f, 5.0f });
                    grip.drag (juce::Point<float> (5.0f, 5.0f) + by * 0.5f);
                    grip.drag (juce::Point<float> (5.0f, 5.0f) + by);
                    grip.up (juce::Point<float> (5.0f, 5.0f) + by);
                }
                else
                {
                    editor.setSize (size.x, size.y);
                }

                // A size that the window refused or limited would make the chain test something
                // else, so the run stops here.
                ASSERT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), size);
            }

            EXPECT_EQ (stage.getViewport().getViewPosition(), startView);
            EXPECT_EQ (tmvtest::matchingShare (tmvtest::renderComponent (stage), startPicture, 0), 1.0) << "the same pixels";
        }
}

TEST (StageComponent, TheWheelStepsByFiveWithinTenToFifty)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    wheel (stage, 1.0f);
    EXPECT_EQ (stage.getCanvas().getZoom(), 25.0);
    // A delta of zero must not count as a step in either direction.
    wheel (stage, 0.0f);
    EXPECT_EQ (stage.getCanvas().getZoom(), 25.0);

    stage.getZoomValue().setValue (50.0, juce::sendNotificationSync);
    wheel (stage, 1.0f);
    EXPECT_EQ (stage.getCanvas().getZoom(), 50.0);
    stage.getZoomValue().setValue (10.0, juce::sendNotificationSync);
    wheel (stage, -1.0f);
    EXPECT_EQ (stage.getCanvas().getZoom(), 10.0);
}

TEST (StageComponent, AZoomChangeKeepsTheCentrePoint)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    stage.getZoomValue().setValue (40.0, juce::sendNotificationSync);
    stage.getViewport().setViewPosition (500, 400);
    // Reads the view afresh on each call, so the same lambda gives the old centre before the wheel
    // step and the new one after it. At (500, 400) it is (500 + 385, 400 + 225), that is (885,
    // 625).
    auto centre = [&] {
        const auto v = stage.getViewport().getViewPosition();
        return juce::Point<int> (v.x + stage.getViewport().getViewWidth() / 2, v.y + stage.getViewport().getViewHeight() / 2);
    };
    const auto before = stage.getCanvas().pixelToStage (centre().x, centre().y);

    wheel (stage, 1.0f);
    ASSERT_EQ (stage.getCanvas().getZoom(), 45.0);
    const auto after = stage.getCanvas().stageToPixel (before.x, before.y);
    // View positions are whole pixels, so the centre may be off by one through rounding.
    EXPECT_LE (std::abs (after.x - centre().x), 1);
    EXPECT_LE (std::abs (after.y - centre().y), 1);
}

TEST (StageComponent, SceneGolden)
{
    tmvtest::EditorFixture fixture (3);
    buildScene (fixture);
    auto& stage = stageOf (fixture);
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (stage), "stage-scene-770x450");
}

TEST (StageComponent, OneItemPerInstanceWhileAHostThreadAddsAndRemoves)
{
    tmvtest::EditorFixture fixture (3);
    auto& stage = stageOf (fixture);
    ASSERT_EQ (stage.getCanvas().getNumSoundSources(), 3);

    // The higher index is taken first, so that index 1 still means the same processor afterwards.
    // The pointers now own the processors, and resetting them on the host thread destroys them
    // there.
    auto leaving = fixture.takeProcessor (2);
    auto alsoLeaving = fixture.takeProcessor (1);
    std::atomic<bool> done { false };
    std::thread host ([&] {
        leaving.reset();
        alsoLeaving.reset();
        done = true;
    });
    // The message thread keeps ticking the items while the host removes instances.
    while (! tmvtest::pumpMessagesUntil ([&] { return done.load(); }, 5))
        for (int i = 0; i < stage.getCanvas().getNumSoundSources(); ++i)
            stage.getCanvas().getSoundSource (i)->timerCallback();
    // Nothing between the start of the thread and this join may return early: destroying a
    // std::thread that is still joinable ends the program.
    host.join();

    for (int i = 0; i < stage.getCanvas().getNumSoundSources(); ++i)
        stage.getCanvas().getSoundSource (i)->handleParameterChanges();
    // Brings the items in line with the instances without waiting for a timer: three less two
    // leaves one, and the processor added next makes two.
    fixture.editor()->getWatcher().update();
    ASSERT_EQ (stage.getCanvas().getNumSoundSources(), 1);
    EXPECT_NE (stage.getCanvas().findSoundSource (instanceOf (fixture, 0)), nullptr);

    fixture.addProcessor();
    fixture.editor()->getWatcher().update();
    EXPECT_EQ (stage.getCanvas().getNumSoundSources(), 2);
    EXPECT_NE (stage.getCanvas().findSoundSource (instanceOf (fixture, 1)), nullptr);
}
} // namespace
