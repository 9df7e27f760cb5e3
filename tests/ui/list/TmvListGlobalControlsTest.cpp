/*
 * Checks the controls above the instance list, which act on all instances at once and show a
 * summary of them. A click writes one value to every instance, once the message queue has been
 * drained. The lights are computed the other way, from the instances' parameters, when
 * timerCallback or the watcher's update runs. The later tests change the set of instances while
 * the editor is open, where the watcher's update has to come before the controls count on the new
 * set.
 */
#include "ListTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tmv;
using namespace listtest;

namespace
{
TmvListGlobalControls& controlsOf (tmvtest::EditorFixture& fixture)
{
    return listOf (fixture).getGlobalControls();
}

TEST (TmvListGlobalControls, SoloTogglesEveryInstanceAndStaysLit)
{
    tmvtest::EditorFixture fixture (3);
    auto& controls = controlsOf (fixture);
    auto& solo = controls.getSoloButton();
    ASSERT_FALSE (solo.getToggleState());

    solo.triggerClick();
    tmvtest::drainMessageQueue();
    // The refresh reads the parameters back, so the light must still be on after it and not just
    // from the click.
    controls.timerCallback();

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (setOf (fixture, i).getBool (Parameters::solo)) << "instance " << i;
    EXPECT_TRUE (solo.getToggleState());

    solo.triggerClick();
    tmvtest::drainMessageQueue();
    controls.timerCallback();

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (setOf (fixture, i).getBool (Parameters::solo)) << "instance " << i;
    EXPECT_FALSE (solo.getToggleState());
}

TEST (TmvListGlobalControls, ButtonsShowWhetherAnyInstanceRunsIsSoloedOrMuted)
{
    tmvtest::EditorFixture fixture (3);
    auto& controls = controlsOf (fixture);
    // New instances are not bypassed, so on/off starts lit.
    EXPECT_TRUE (controls.getOnOffButton().getToggleState());

    for (int i = 0; i < 3; ++i)
        setOf (fixture, i).setValue (Parameters::bypass, true);
    setOf (fixture, 2).setValue (Parameters::mute, true);
    controls.timerCallback();
    // On/off goes dark only when no instance runs, here with three of three bypassed, while a
    // single muted instance is enough to light mute.
    EXPECT_FALSE (controls.getOnOffButton().getToggleState()) << "all bypassed";
    EXPECT_TRUE (controls.getMuteButton().getToggleState());
    EXPECT_FALSE (controls.getSoloButton().getToggleState());

    // The on/off button switches every instance on again.
    controls.getOnOffButton().triggerClick();
    tmvtest::drainMessageQueue();

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (setOf (fixture, i).getBool (Parameters::bypass)) << "instance " << i;
}

TEST (TmvListGlobalControls, AnInstanceDestroyedOnAHostThreadLeavesTheRestShown)
{
    tmvtest::EditorFixture fixture (3);
    auto& controls = controlsOf (fixture);
    setOf (fixture, 2).setValue (Parameters::solo, true);
    setOf (fixture, 2).setValue (Parameters::mute, true);
    // With the other two bypassed, the third instance alone keeps on/off and solo lit. The
    // assertions below confirm that, as otherwise the dark lights after its removal would prove
    // nothing.
    setOf (fixture, 0).setValue (Parameters::bypass, true);
    setOf (fixture, 1).setValue (Parameters::bypass, true);
    controls.timerCallback();
    ASSERT_TRUE (controls.getSoloButton().getToggleState());
    ASSERT_TRUE (controls.getOnOffButton().getToggleState());

    auto leaving = fixture.takeProcessor (2);
    // The processor is released on the second thread, and the join makes sure that has finished
    // before the controls are used again.
    std::thread host ([&] { leaving.reset(); });
    host.join();

    // Until the watcher's update the controls do not touch the instance that went.
    controls.timerCallback();
    // No timerCallback follows before the checks, so the update itself must refresh the lights.
    fixture.editor()->getWatcher().update();
    EXPECT_FALSE (controls.getSoloButton().getToggleState());
    EXPECT_FALSE (controls.getMuteButton().getToggleState());
    EXPECT_FALSE (controls.getOnOffButton().getToggleState()) << "both remaining instances are bypassed";

    // A write after the removal reaches the remaining instances only.
    controls.getSoloButton().triggerClick();
    tmvtest::drainMessageQueue();
    EXPECT_TRUE (setOf (fixture, 0).getBool (Parameters::solo));
    EXPECT_TRUE (setOf (fixture, 1).getBool (Parameters::solo));
    fixture.closeEditor();
}

TEST (TmvListGlobalControls, AnInstanceAddedLaterIsFollowed)
{
    tmvtest::EditorFixture fixture (1);
    auto& controls = controlsOf (fixture);
    fixture.addProcessor();
    fixture.editor()->getWatcher().update();
    setOf (fixture, 1).setValue (Parameters::mute, true);
    // Checked before timerCallback, which then brings the new instance's mute to the button.
    EXPECT_TRUE (controls.isDirty());
    controls.timerCallback();
    EXPECT_TRUE (controls.getMuteButton().getToggleState());
}
} // namespace
