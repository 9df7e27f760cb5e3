/*
 * Checks the direct-signal panel together with the early-reflection panel, because their switches
 * live in one stored room simulator setup while each level has a parameter of its own. The tests
 * build both panels on the same instance, change a control of one, and read the result back from
 * the parameter set. A panel may therefore change only its own part of the shared setup, and
 * showing a value must not count as an edit. Timer callbacks are called by hand, so the tests
 * decide when a panel catches up with the set.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "ui/instance/DirectSignalControls.h"
#include "ui/instance/EarlyReflectionControls.h"
#include "ui/instance/RoomSimulatorSwitches.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

namespace
{
const auto levelId = fourCharCode ("DSLe");
} // namespace

// The void check is the precondition: nothing is stored, so the three buttons can only show the
// defaults of an empty setup.
TEST (DirectSignalControls, AnEmptySetupShowsEverythingOn)
{
    tmvtest::EditorFixture fixture (1, false);
    ASSERT_TRUE (setOf (fixture, 0).getValue (Parameters::roomSimulatorSetup).isVoid());
    DirectSignalControls direct (instanceOf (fixture, 0));
    EarlyReflectionControls reflections (instanceOf (fixture, 0));
    EXPECT_TRUE (direct.getOnOffButton().getToggleState());
    EXPECT_TRUE (direct.getPositionButton().getToggleState());
    EXPECT_TRUE (reflections.getOnOffButton().getToggleState());
}

TEST (DirectSignalControls, EachPanelKeepsTheOthersSwitches)
{
    tmvtest::EditorFixture fixture (1, false);
    DirectSignalControls direct (instanceOf (fixture, 0));
    EarlyReflectionControls reflections (instanceOf (fixture, 0));

    // Neither panel has ticked in between: each re-reads before it writes.
    reflections.getOnOffButton().setToggleState (false, juce::sendNotificationSync);
    // The direct panel was built while the reflections were still on. If it wrote back the setup
    // it read then, this click would switch the reflections on again and the check on
    // isReflectionsOn() would fail.
    direct.getOnOffButton().setToggleState (false, juce::sendNotificationSync);
    auto stored = readRoomSimulatorSetup (setOf (fixture, 0));
    EXPECT_FALSE (stored.isReflectionsOn());
    EXPECT_FALSE (stored.isDirectOn());
    EXPECT_TRUE (stored.isPositioningOn());

    // The same holds within one panel: the position switch must leave the direct and reflection
    // switches as they were last stored.
    direct.getPositionButton().setToggleState (false, juce::sendNotificationSync);
    stored = readRoomSimulatorSetup (setOf (fixture, 0));
    EXPECT_FALSE (stored.isPositioningOn());
    EXPECT_FALSE (stored.isReflectionsOn());

    // After their ticks the panels must still agree with the stored setup, so a refresh does not
    // bring back the initial state of the buttons.
    reflections.timerCallback();
    direct.timerCallback();
    EXPECT_FALSE (direct.getPositionButton().getToggleState());
    EXPECT_FALSE (reflections.getOnOffButton().getToggleState());
}

TEST (DirectSignalControls, ShowingALevelNeverWritesIt)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& set = setOf (fixture, 0);
    // A value with more digits than the fader displays, and without an exact single-precision
    // form. If a panel wrote it back after rounding it to a step or to a float, the exact
    // comparisons below would fail.
    set.setValue (levelId, -3.14159);
    set.setValue (Parameters::earlyReflectionsLevel, -3.14159);
    // Both counters are attached after the values are stored and before the panels exist, so what
    // they count comes from building, showing and moving the panels.
    tmvtest::IdCounter notified (set, levelId);
    HostDirtyCounter host (fixture.processor (0));

    DirectSignalControls direct (instanceOf (fixture, 0));
    EarlyReflectionControls reflections (instanceOf (fixture, 0));
    // Messages posted during construction are delivered before the counts are read; a late write
    // would otherwise go unnoticed.
    tmvtest::drainMessageQueue();
    direct.timerCallback();
    EXPECT_EQ (direct.getLevelFader().getTextFromValue (direct.getLevelFader().getValue()), "-3.1db");
    EXPECT_EQ (reflections.getLevelFader().getTextFromValue (reflections.getLevelFader().getValue()), "-3.1db");
    EXPECT_EQ (set.getDouble (levelId), -3.14159);
    EXPECT_EQ (set.getDouble (Parameters::earlyReflectionsLevel), -3.14159);
    EXPECT_EQ (notified.calls, 0);
    EXPECT_EQ (host.calls, 0);

    // A user move writes, in single precision.
    direct.getLevelFader().setValue (-6.0, juce::sendNotificationSync);
    // -6.0 has an exact single-precision form, so the comparison can be exact although the write
    // goes through a float.
    EXPECT_EQ (set.getDouble (levelId), -6.0);
    EXPECT_EQ (notified.calls, 1);
    EXPECT_EQ (host.calls, 1);
}

TEST (DirectSignalControls, LevelFadersAreSkewedAndADoubleClickWritesZero)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& set = setOf (fixture, 0);
    // Both levels start away from zero, so the double click has something to change and a 0.0 read
    // back proves a write.
    set.setValue (levelId, -20.0);
    set.setValue (Parameters::earlyReflectionsLevel, -20.0);
    DirectSignalControls direct (instanceOf (fixture, 0));
    EarlyReflectionControls reflections (instanceOf (fixture, 0));
    // The panels need a size before the mouse is used, as the faders get their bounds from the
    // panel's layout.
    direct.setSize (DirectSignalControls::panelWidth, 203);
    reflections.setSize (EarlyReflectionControls::panelWidth, 203);

    // clang-format off
    const struct { double proportion, decibels; } rows[] = { { 0.25, -40.4 }, { 0.5, -18.3 }, { 0.75, -1.7 } };
    // clang-format on
    for (auto* fader : { &direct.getLevelFader(), &reflections.getLevelFader() })
        for (const auto& row : rows)
            EXPECT_NEAR (fader->proportionOfLengthToValue (row.proportion), row.decibels, 0.05) << row.proportion;

    // clang-format off
    const struct { juce::Slider& fader; std::int32_t id; } faders[] = {
        { direct.getLevelFader(), levelId }, { reflections.getLevelFader(), Parameters::earlyReflectionsLevel.id } };
    // clang-format on
    for (const auto& f : faders)
    {
        // Each fader is checked against its own parameter id, which also shows that the two panels
        // do not write each other's level.
        tmvtest::MouseDriver mouse (f.fader);
        mouse.doubleClick ({ 23.0f, 60.0f });
        EXPECT_EQ (set.getDouble (f.id), 0.0) << juce::String::toHexString (f.id);
    }
}
