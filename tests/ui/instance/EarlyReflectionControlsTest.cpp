/*
 * Checks that the early-reflection panel reads its switch from the stored room simulator setup,
 * writes back only that switch, and keeps its level in a separate parameter. The single test goes
 * from the set to the panel, from the panel to the set, and back to the panel through a
 * notification and a tick.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "ui/instance/EarlyReflectionControls.h"
#include "ui/instance/RoomSimulatorSwitches.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

TEST (EarlyReflectionControls, FollowsTheSetAndWritesItsOwnSwitchAndLevel)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& set = setOf (fixture, 0);
    RoomSimulatorSetup stored;
    stored.setDirectOn (false);
    stored.setReflectionsOn (false);
    // A value other than the switches, used as a marker: if the panel stored a freshly made setup
    // instead of changing the one it read, the 0.25 could be lost.
    stored.setReservedValue (0.25);
    set.setValue (Parameters::roomSimulatorSetup, stored.toVar());

    EarlyReflectionControls panel (instanceOf (fixture, 0));
    EXPECT_FALSE (panel.getOnOffButton().getToggleState());

    panel.getOnOffButton().setToggleState (true, juce::sendNotificationSync);
    const auto written = readRoomSimulatorSetup (set);
    EXPECT_TRUE (written.isReflectionsOn());
    EXPECT_FALSE (written.isDirectOn()) << "the direct switch is not this panel's";
    EXPECT_EQ (written.getReservedValue(), 0.25);

    panel.getLevelFader().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_EQ (set.getDouble (Parameters::earlyReflectionsLevel), -12.0);

    // A change from outside takes three steps here: the value is stored, the listeners of its id
    // are notified, and the panel's timer callback brings it to the fader.
    set.setValue (Parameters::earlyReflectionsLevel, 3.0);
    set.getListeners().notifyParameter (Parameters::earlyReflectionsLevel.id);
    panel.timerCallback();
    EXPECT_EQ (panel.getLevelFader().getValue(), 3.0);
}
