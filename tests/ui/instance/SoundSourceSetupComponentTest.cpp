/*
 * Checks the panel that edits an instance's sound source: position, angle, width, directivity and
 * air absorption. A control's change is turned into a whole sound source setup and written to the
 * set; air absorption is a setting of its own. The tests mostly move a control and decode the
 * stored value again, so they check what the rest of the program would read and not just what the
 * panel displays. Position bars deliver their changes through pending messages, which have to be
 * dispatched before the stored setup is read.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "ui/base/ParameterWrite.h"
#include "ui/instance/SoundSourceSetupComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

namespace
{
const auto setupId = fourCharCode ("SSSe");

SoundSourceSetup storedSetup (const ParameterSet& set)
{
    // Decoded afresh from the set on each call, so the result is a snapshot that does not follow
    // later writes.
    SoundSourceSetup setup;
    setup.fromVar (set.getValue (setupId));
    return setup;
}

AirAbsorptionSetting storedAir (const ParameterSet& set)
{
    AirAbsorptionSetting air;
    air.readFromParameters (set);
    return air;
}

// Clears the stored setup before the panel is built, so each test starts from the panel's
// defaults. The fixture is declared before the panel and therefore outlives it.
struct Rig
{
    Rig()
    {
        set().setValue (Parameters::soundSourceSetup, juce::var());
        panel = std::make_unique<SoundSourceSetupComponent> (instanceOf (fixture, 0));
        panel->setSize (SoundSourceSetupComponent::panelWidth, 203);
    }
    ParameterSet& set() { return setOf (fixture, 0); }
    /** A value change of a position bar, delivered as the user's drag would be. */
    void moveBar (juce::Slider& bar, double value)
    {
        bar.setValue (value, juce::sendNotificationSync);
        // Setting the bar only leaves a pending message in the position controls. Without this
        // call the setup would not be written yet when the test reads it.
        panel->getPositionControls().dispatchPendingMessages();
    }

    tmvtest::EditorFixture fixture { 1, false };
    std::unique_ptr<SoundSourceSetupComponent> panel;
};
} // namespace

TEST (SoundSourceSetupComponent, AnInstanceWithoutASetupShowsTheDefaultsAndWritesNothing)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& set = setOf (fixture, 0);
    set.setValue (Parameters::soundSourceSetup, juce::var());
    // Needs to be in place before the panel is built, which is why this test sets up its own
    // fixture instead of using Rig.
    tmvtest::IdCounter notified (set, setupId);
    SoundSourceSetupComponent panel (instanceOf (fixture, 0));
    auto& position = panel.getPositionControls();

    // clang-format off
    const struct { const char* name; double shown, expected; } rows[] = {
        { "X", position.getXSlider().getValue(), 0.0 },       { "Y", position.getYSlider().getValue(), 3.0 },
        { "HEIGHT", position.getHeightSlider().getValue(), 1.5 }, { "ANGLE", position.getAngle(), 0.0 },
        { "WIDTH", panel.getWidthKnob().getValue(), 0.0 },    { "DIRECTIVITY", panel.getDirectivityKnob().getValue(), 0.5 },
    };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_NEAR (row.shown, row.expected, 1e-6) << row.name;

    // The default room's stage: Concert Hall A, 20 x 23 x 10 m, front offset 8.5 m.
    EXPECT_EQ (position.getXSlider().getMinimum(), -10.0);
    // The depth of 23 m less the front offset of 8.5 m leaves 14.5 m. In the same way the width of
    // 20 m gives X a range of 10 m to either side.
    EXPECT_EQ (position.getYSlider().getMaximum(), 14.5);
    EXPECT_EQ (position.getHeightSlider().getMaximum(), 10.0);
    EXPECT_EQ (notified.calls, 0);
    EXPECT_TRUE (set.getValue (Parameters::soundSourceSetup).isVoid());
}

// A width of 2 m puts the two speakers 1 m to either side of the centre. The edge is at x = 10, so
// the centre has to stop at 9, and the bar moves back to the position that was stored.
TEST (SoundSourceSetupComponent, APairDraggedToTheEdgeStopsItsOuterSpeakerThere)
{
    Rig rig;
    rig.panel->getWidthKnob().setValue (2.0, juce::sendNotificationSync);
    ASSERT_EQ (storedSetup (rig.set()).getNumSpeakers(), 2);

    rig.moveBar (rig.panel->getPositionControls().getXSlider(), 10.0);
    EXPECT_NEAR (storedSetup (rig.set()).getPosition().x, 9.0f, 1e-5f);
    EXPECT_NEAR (rig.panel->getPositionControls().getXSlider().getValue(), 9.0, 1e-5);
}

// The checked values fit x = -sin (angle) and y = -cos (angle): 90 degrees gives x = -1, and 0
// degrees gives (0, -1, 0). The turn to 90 comes first, so that the return to 0 is a real change.
TEST (SoundSourceSetupComponent, AngleZeroFacesTheFront)
{
    Rig rig;
    auto& angle = rig.panel->getPositionControls().getAngleSlider();
    rig.moveBar (angle, 90.0);
    EXPECT_NEAR (storedSetup (rig.set()).getOrientation().x, -1.0f, 1e-6f);

    rig.moveBar (angle, 0.0);
    const auto o = storedSetup (rig.set()).getOrientation();
    EXPECT_NEAR (o.x, 0.0f, 1e-6f);
    EXPECT_NEAR (o.y, -1.0f, 1e-6f);
    EXPECT_EQ (o.z, 0.0f);
}

TEST (SoundSourceSetupComponent, AirAbsorptionTextsAndTheToggleKeepsTheAmount)
{
    Rig rig;
    auto& knob = rig.panel->getAirAbsorptionKnob();
    // clang-format off
    const struct { double value; const char* text; } rows[] = { { 0.0, "Default" }, { 30.0, "+30%" }, { -25.0, "-25%" } };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_EQ (knob.getTextFromValue (row.value), juce::String (row.text)) << row.value;

    knob.setValue (30.0, juce::sendNotificationSync);
    EXPECT_EQ (storedAir (rig.set()).getAmount(), 30.0);
    ASSERT_TRUE (rig.panel->getAirAbsorptionToggle().getToggleState());
    // Off is stored beside the amount and not as an amount of zero, so switching on again can
    // restore the 30.
    rig.panel->getAirAbsorptionToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (storedAir (rig.set()).isOff());
    EXPECT_EQ (storedAir (rig.set()).getAmount(), 30.0);
}

// Any width above zero makes a pair of speakers. The knob's 1.0 is stored as 0.5 in each of them,
// while the knob goes on showing the full value.
TEST (SoundSourceSetupComponent, DirectivityOneStoresHalfInEverySpeaker)
{
    Rig rig;
    rig.panel->getWidthKnob().setValue (3.0, juce::sendNotificationSync);
    rig.panel->getDirectivityKnob().setValue (1.0, juce::sendNotificationSync);
    const auto stored = storedSetup (rig.set());
    ASSERT_EQ (stored.getNumSpeakers(), 2);
    EXPECT_EQ (stored.getSpeaker (0).directivity, 0.5f);
    EXPECT_EQ (stored.getSpeaker (1).directivity, 0.5f);

    rig.panel->getWidthKnob().setValue (0.0, juce::sendNotificationSync);
    // The tick lets the panel refresh from the set. With one speaker left, directivity must still
    // read 1.0, so the stored share is converted back correctly for a single speaker as well as
    // for a pair.
    rig.panel->timerCallback();
    EXPECT_EQ (storedSetup (rig.set()).getNumSpeakers(), 1);
    EXPECT_EQ (rig.panel->getWidthKnob().getValue(), 0.0);
    EXPECT_EQ (rig.panel->getDirectivityKnob().getValue(), 1.0);
}

TEST (SoundSourceSetupComponent, AStageDragFollowedByAWidthChangeKeepsTheDraggedPosition)
{
    Rig rig;
    // The stage writes the drag; the panel has not ticked since.
    auto dragged = storedSetup (rig.set());
    // Differs from the panel's defaults of x = 0 and y = 3. If the width change were applied to
    // the panel's own older copy, those values would come back.
    dragged.setPosition ({ 4.0f, 6.0f, 1.5f });
    writeParameter (rig.set(), setupId, dragged.toVar(), EditEnd::continuing);

    rig.panel->getWidthKnob().setValue (1.0, juce::sendNotificationSync);
    const auto stored = storedSetup (rig.set());
    EXPECT_EQ (stored.getPosition().x, 4.0f);
    EXPECT_EQ (stored.getPosition().y, 6.0f);
    EXPECT_EQ (stored.getNumSpeakers(), 2);
}

TEST (SoundSourceSetupComponent, TheEndOfABarDragTellsTheHost)
{
    Rig rig;
    // Attached after the rig has stored its setup and built the panel, so just the edits made in
    // this test are counted.
    HostDirtyCounter host (rig.fixture.processor (0));
    tmvtest::IdCounter notified (rig.set(), setupId);
    auto& bar = rig.panel->getPositionControls().getXSlider();

    // The drag's steps were written as continuing (the mouse was down); its end is the edit.
    rig.panel->sliderDragEnded (&bar);
    EXPECT_EQ (host.calls, 1);
    EXPECT_EQ (notified.calls, 0) << "nothing new is written";

    rig.moveBar (bar, 2.0);
    EXPECT_EQ (host.calls, 2) << "a typed value is a finished edit";
}
