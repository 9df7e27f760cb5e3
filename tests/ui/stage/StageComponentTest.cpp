#include "ui/stage/StageTestSupport.h"

#include "stage/rooms/TmvRoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;
using namespace stagetest;

namespace
{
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
    EXPECT_EQ (stage.getViewport().getViewPosition(), juce::Point<int> (15, 190)) << "centred would be (15, 235)";
}

TEST (StageComponent, AStoredZoomIsClampedAndQuantisedAndDragsStayFinite)
{
    struct Row { int stored; double opened; };
    const Row rows[] = { { 0, 10.0 }, { -5, 10.0 }, { 1000, 50.0 }, { 37, 35.0 } };
    const auto box = getRoom (0).getStageSize();

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("UiZo " + juce::String (row.stored));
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
        mouse.drag (handlePoint (item, from + juce::Point<int> (-35, 25)));
        mouse.up (handlePoint (item, from + juce::Point<int> (-35, 25)));
        EXPECT_TRUE (insideStage (storedSource (setOf (fixture, 0)).getPosition(), box));
    }
}

TEST (StageComponent, AViewPositionThatIsNoListCentresTheOrigin)
{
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
    stage.getZoomValue().setValue (35.0, juce::sendNotificationSync);
    stage.getViewport().setViewPosition (120, 45);
    EXPECT_EQ (writes.writes, 0) << "stored only when the editor closes";

    fixture.closeEditor();
    EXPECT_EQ (globalSet().getInt (zoomId), 35);
    const auto view = globalSet().getValue (viewId);
    ASSERT_TRUE (view.isArray());
    EXPECT_EQ ((int) view[0], 120);
    EXPECT_EQ ((int) view[1], 45);

    fixture.openEditor();
    EXPECT_EQ (stageOf (fixture).getCanvas().getZoom(), 35.0);
    EXPECT_EQ (stageOf (fixture).getViewport().getViewPosition(), juce::Point<int> (120, 45));
}

TEST (StageComponent, TheWheelStepsByFiveWithinTenToFifty)
{
    tmvtest::EditorFixture fixture (1);
    auto& stage = stageOf (fixture);
    wheel (stage, 1.0f);
    EXPECT_EQ (stage.getCanvas().getZoom(), 25.0);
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
    auto centre = [&] {
        const auto v = stage.getViewport().getViewPosition();
        return juce::Point<int> (v.x + stage.getViewport().getViewWidth() / 2, v.y + stage.getViewport().getViewHeight() / 2);
    };
    const auto before = stage.getCanvas().pixelToStage (centre().x, centre().y);

    wheel (stage, 1.0f);
    ASSERT_EQ (stage.getCanvas().getZoom(), 45.0);
    const auto after = stage.getCanvas().stageToPixel (before.x, before.y);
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
    host.join();

    for (int i = 0; i < stage.getCanvas().getNumSoundSources(); ++i)
        stage.getCanvas().getSoundSource (i)->handleParameterChanges();
    fixture.editor()->getWatcher().update();
    ASSERT_EQ (stage.getCanvas().getNumSoundSources(), 1);
    EXPECT_NE (stage.getCanvas().findSoundSource (instanceOf (fixture, 0)), nullptr);

    fixture.addProcessor();
    fixture.editor()->getWatcher().update();
    EXPECT_EQ (stage.getCanvas().getNumSoundSources(), 2);
    EXPECT_NE (stage.getCanvas().findSoundSource (instanceOf (fixture, 1)), nullptr);
}
} // namespace
