/*
 * Exercises the microphone set-up panel: a chooser for the set-up and sliders for position, height
 * and angle, which edit one stored microphone array. The tests make a pick or move a slider, drain
 * the message queue and read the array back from the set, or store a value and run the panel's
 * timer callback to see it shown. Counters and byte comparisons check that merely showing a state
 * writes nothing. A pick can also replace the stored mixer, so that parameter is watched too.
 */
#include "support/UiRender.h"
#include "ui/global/GlobalSetFixture.h"

#include "stage/microphones/MicrophoneSetup.h"
#include "stage/rooms/TmvRoom.h"
#include "ui/global/MicrophoneSetupComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace tmvtest;

namespace
{
// The base is built first, so the set and the editor exist when the panel member takes them, and
// they outlive it on destruction. The panel itself is built before the constructor body stores the
// mixer.
struct Panel : GlobalSetFixture
{
    Panel()
    {
        // Two channels match a pick of ORTF and differ from Decca Tree's three, which is what the
        // mixer test relies on.
        storeMixer (2);
        panel.setSize (240, 106);
    }

    /** A pick in the chooser as the user makes it (menu, arrows), delivered. */
    void pick (const char* name)
    {
        // A name that is not in the chooser selects nothing and raises no error here; the caller's
        // expectations have to catch it.
        auto& chooser = panel.getChooser();
        for (int i = 0; i < chooser.getNumItems(); ++i)
            if (chooser.getItemName (i) == name)
                chooser.setSelectedIndex (i, true);
        drainMessageQueue();
    }

    MicrophoneSetupComponent panel { *set, editor };
};
} // namespace

TEST (MicrophoneSetupComponent, FreshProcessShowsEbsRangedForConcertHallA)
{
    Panel p;
    // The counters join after the fixture has stored its mixer, so that write is not counted.
    IdCounter setup (*p.set, Parameters::microphoneSetup.id), mixer (*p.set, Parameters::microphoneMixerParameters.id);
    p.tick (p.panel);
    drainMessageQueue();

    EXPECT_EQ (p.panel.getChooser().getShownName(), "EBS");
    auto& c = p.panel.getPositionControls();
    struct Row
    {
        const char* name;
        juce::Slider& slider;
        double min, max;
    };
    // The limits come from the stage of the room: X runs half the stage width to either side of
    // the centre, Y starts at minus the front offset, and HEIGHT runs from 0 to the stage height.
    for (const auto& row : { Row { "X", c.getXSlider(), -10.0, 10.0 }, Row { "Y", c.getYSlider(), -8.5, 14.5 },
                             Row { "HEIGHT", c.getHeightSlider(), 0.0, 10.0 } })
    {
        SCOPED_TRACE (row.name);
        EXPECT_DOUBLE_EQ (row.slider.getMinimum(), row.min);
        EXPECT_DOUBLE_EQ (row.slider.getMaximum(), row.max);
    }
    EXPECT_EQ (setup.calls, 0);
    EXPECT_EQ (mixer.calls, 0);

    // 106 px: compact chooser, bars below it.
    EXPECT_EQ (p.panel.getChooser().getBounds(), juce::Rectangle<int> (5, 26, 230, 30));
    // The chooser ends at 26 + 30 = 56, the bars start 4 px below it, and their 40 px end at 100
    // of the 106.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (5, 60, 230, 40));

    // The fourteen offered set-ups, in their order.
    juce::StringArray names;
    for (int i = 0; i < p.panel.getChooser().getNumItems(); ++i)
        names.add (p.panel.getChooser().getItemName (i));
    EXPECT_EQ (names, juce::StringArray ({ "EBS", "NOS", "ORTF", "AB 30", "AB 60", "AB 90", "AB 120", "AB 200", "XY60", "XY90",
                                           "XY120", "Blumlein", "Decca Tree", "GHS" }));
}

TEST (MicrophoneSetupComponent, PickReplacesCapsulesAndResetsTheMixerOnlyOnANewChannelCount)
{
    struct Row
    {
        const char* name;
        int typeId, channels;
        float level0, level1;
    };
    // Channel 0 was set to -4 dB by the user: a pick with the same count keeps it.
    for (const auto row : { Row { "Decca Tree", 1, 3, 0.0f, -6.0f }, Row { "ORTF", 9, 2, -4.0f, 0.0f } })
    {
        SCOPED_TRACE (row.name);
        Panel p;
        auto mixer = p.mixer();
        mixer.setLevel (0, -4.0f);
        p.set->setValue (Parameters::microphoneMixerParameters, mixer.toVar());

        p.pick (row.name);
        EXPECT_EQ (p.array().getTypeId(), row.typeId);
        EXPECT_EQ (p.array().getNumCapsules(), row.channels);
        const auto stored = p.mixer();
        ASSERT_EQ (stored.getNumChannels(), row.channels);
        // Decca Tree takes the mixer from two channels to three, so its starting levels 0 and -6
        // replace the user's -4. ORTF keeps two, so -4 survives and channel 1 stays at its default
        // of 0.
        EXPECT_FLOAT_EQ (stored.getChannel (0).level, row.level0);
        EXPECT_FLOAT_EQ (stored.getChannel (1).level, row.level1);
        // Position and orientation stay.
        EXPECT_FLOAT_EQ (p.array().getPosition().y, -3.0f);
    }
}

TEST (MicrophoneSetupComponent, PositionPastTheEdgeIsConstrainedAndSnapsBack)
{
    Panel p;
    auto& x = p.panel.getPositionControls().getXSlider();
    // 10 is the slider's maximum here, the edge of the stage. The centre of the array cannot stay
    // there without pushing a capsule past the edge, so the stored x has to come out smaller and
    // the slider has to follow it back.
    x.setValue (10.0);
    drainMessageQueue();

    const auto stored = p.array();
    const auto stage = getRoom (0).getStageSize();
    EXPECT_LT (stored.getPosition().x, 10.0f);
    EXPECT_NEAR (x.getValue(), stored.getPosition().x, 0.05);
    // The limit holds for the capsules in room coordinates, not just for the centre of the array;
    // the small allowance is for float rounding.
    for (int i = 0; i < stored.getNumCapsules(); ++i)
        EXPECT_LE (stored.worldCapsule (i).position.x, stage.width / 2.0 + 1.0e-4);
}

TEST (MicrophoneSetupComponent, RoomChangeReRangesWithoutWriting)
{
    Panel p;
    IdCounter setup (*p.set, Parameters::microphoneSetup.id);
    p.set->setValue (Parameters::roomId, (int) getRoom (0x53746469 /* Stdi */).getId());
    p.tick (p.panel);
    const auto stage = getRoom (0x53746469).getStageSize();
    auto& c = p.panel.getPositionControls();
    EXPECT_DOUBLE_EQ (c.getXSlider().getMaximum(), stage.width / 2.0);
    EXPECT_DOUBLE_EQ (c.getYSlider().getMinimum(), -stage.frontOffset);
    EXPECT_DOUBLE_EQ (c.getHeightSlider().getMaximum(), stage.height);
    // Delivers whatever a slider may have queued while its range changed, so that a write caused
    // by it would show in the count.
    drainMessageQueue();
    EXPECT_EQ (setup.calls, 0);
}

TEST (MicrophoneSetupComponent, AngleWritesTheOrientationAndReadsBack)
{
    Panel p;
    auto& angle = p.panel.getPositionControls().getAngleSlider();
    angle.setValue (90.0);
    drainMessageQueue();
    // 90 degrees points the array along positive x, giving the vector (1, 0, 0).
    const auto o = p.array().getOrientation();
    EXPECT_NEAR (o.x, 1.0f, 1.0e-6f);
    EXPECT_NEAR (o.y, 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (o.z, 0.0f);

    // Puts the slider on a wrong value without telling the panel. The stored array is then set
    // again unchanged, so 90 can return only by being read from the orientation.
    angle.setValue (0.0, juce::dontSendNotification);
    p.set->setValue (Parameters::microphoneSetup, p.set->getValue (Parameters::microphoneSetup));
    p.tick (p.panel);
    EXPECT_DOUBLE_EQ (angle.getValue(), 90.0);

    // A value typed past either end comes back in at the other and is written as shown.
    struct Row
    {
        const char* typed;
        double shown;
    };
    // The shown range leaves out -180 and includes 180: -180 becomes 180, and 181 becomes 181 -
    // 360 = -179.
    for (const auto row : { Row { "-180", 180.0 }, Row { "181", -179.0 } })
    {
        SCOPED_TRACE (row.typed);
        angle.setValue (0.0, juce::dontSendNotification);
        // The slider's text box is a Label among its children. Setting its text with a synchronous
        // notification goes the way of a finished entry, which setValue would bypass.
        juce::Label* box = nullptr;
        for (auto* child : angle.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);
        box->setText (row.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (angle.getValue(), row.shown);
        drainMessageQueue();
        EXPECT_NEAR (p.array().getAngleTurns() * 360.0, row.shown, 1.0e-3);
    }
}

TEST (MicrophoneSetupComponent, UnofferedStoredSetupIsShownByNameAndNeverReplaced)
{
    Panel p;
    p.pick ("ORTF");
    p.tick (p.panel);

    MicrophoneArray din;
    din.readFromParameters (*p.set);
    // Starts from the stored array and fills in the capsules of set-up 7, which the chooser does
    // not offer, so this state can be stored but not picked.
    getMicrophoneSetup (7).getCapsules (din);
    p.set->setValue (Parameters::microphoneSetup, din.toVar());
    // Both blobs are taken after the test's own write and before the panel has seen it, so any
    // difference later is the panel's doing.
    const auto setupBefore = p.bytes (Parameters::microphoneSetup);
    const auto mixerBefore = p.bytes (Parameters::microphoneMixerParameters);

    // The first tick shows the set-up, the drain delivers anything that queued, and the second
    // tick would expose a late reaction to it.
    p.tick (p.panel);
    drainMessageQueue();
    p.tick (p.panel);
    EXPECT_EQ (p.panel.getChooser().getShownName(), "DIN");
    EXPECT_EQ (p.panel.getChooser().getSelectedIndex(), -1);
    EXPECT_EQ (p.bytes (Parameters::microphoneSetup), setupBefore);
    EXPECT_EQ (p.bytes (Parameters::microphoneMixerParameters), mixerBefore);

    // A normal pick still has to work from the state with nothing selected.
    p.pick ("EBS");
    EXPECT_EQ (p.array().getTypeId(), 5);
}

TEST (MicrophoneSetupComponent, SliderMoveDoesNotUndoAPickInAnotherEditor)
{
    Panel p;
    MicrophoneSetupComponent other (*p.set, p.editor);
    other.setSize (240, 106);

    // B picks Decca Tree; before A's tick, A moves its HEIGHT.
    for (int i = 0; i < other.getChooser().getNumItems(); ++i)
        if (other.getChooser().getItemName (i) == "Decca Tree")
            other.getChooser().setSelectedIndex (i, true);
    drainMessageQueue();
    // This panel has not ticked since the other one's pick, so what it last showed is the old
    // set-up. The height has to be written into the array as now stored, or Decca Tree and its
    // three capsules would be lost.
    p.panel.getPositionControls().getHeightSlider().setValue (4.0);
    drainMessageQueue();

    EXPECT_EQ (p.array().getTypeId(), 1);
    EXPECT_EQ (p.array().getNumCapsules(), 3);
    EXPECT_NEAR (p.array().getPosition().z, 4.0f, 1.0e-5f);
}
