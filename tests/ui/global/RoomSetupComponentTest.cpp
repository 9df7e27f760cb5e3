/*
 * Exercises the room panel: a room chooser, a seating plan chooser whose items depend on the room,
 * and knobs for gain and dry/wet. The tests store values and run the timer callbacks by hand to
 * see them shown, or pick and turn to see them written. The main rule checked is that a seating
 * plan the room does not accept is shown as None while the stored id stays, so that it returns
 * with a room that accepts it. An unknown room code, in contrast, is replaced in the set.
 */
#include "support/UiRender.h"
#include "ui/global/GlobalSetFixture.h"

#include "stage/rooms/TmvRoom.h"
#include "ui/global/RoomSetupComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace tmvtest;

namespace
{
// Packs four characters into an integer with the first in the highest byte, so "Stdi" gives
// 0x53746469. Going through unsigned char keeps a negative char from spreading its sign into the
// higher bytes. The text must have at least four characters.
std::int32_t code4 (const char* c)
{
    return (std::int32_t) (((std::uint32_t) (unsigned char) c[0] << 24) | ((std::uint32_t) (unsigned char) c[1] << 16)
                           | ((std::uint32_t) (unsigned char) c[2] << 8) | (std::uint32_t) (unsigned char) c[3]);
}

juce::StringArray namesOf (TmvGallery& gallery, TmvGalleryModel& model)
{
    juce::StringArray names;
    for (int i = 0; i < model.getNumItems(); ++i)
        names.add (model.getItemName (i));
    juce::ignoreUnused (gallery);
    return names;
}

// A chooser is both the gallery and its model, so callers pass the same object twice. The selected
// index is handed straight to the model, so an item has to be selected.
juce::String shown (TmvGalleryModel& model, TmvGallery& gallery)
{
    return model.getItemName (gallery.getSelectedIndex());
}

struct Panel : GlobalSetFixture
{
    Panel() { panel.setSize (240, 320); }

    void setRoom (const char* code)
    {
        set->setValue (Parameters::roomId, code4 (code));
        tickAll();
    }
    // Both choosers and the panel have a timer callback of their own; all three run here so that a
    // stored change reaches the lists as well as the knobs.
    void tickAll()
    {
        tick (panel.getRoomChooser());
        tick (panel.getSeatingPlanChooser());
        tick (panel);
    }

    RoomSetupComponent panel { *set, editor };
};
} // namespace

TEST (RoomSetupComponent, FreshProcessShowsConcertHallAAndNoneAndWritesNothing)
{
    // Uses the plain fixture so that the counters are listening before the panel exists; a write
    // made while the panel is being built would count too.
    GlobalSetFixture f;
    IdCounter room (*f.set, Parameters::roomId.id), seat (*f.set, Parameters::seatingPlan.id);
    RoomSetupComponent panel (*f.set, f.editor);
    panel.setSize (240, 320);
    f.tick (panel.getRoomChooser());
    f.tick (panel.getSeatingPlanChooser());

    auto& rooms = panel.getRoomChooser();
    auto& plans = panel.getSeatingPlanChooser();
    EXPECT_EQ (shown (rooms, rooms), "Concert Hall A");
    EXPECT_EQ (rooms.getNumItems(), 10);
    EXPECT_EQ (rooms.getNumCachedImages(), 10);
    EXPECT_EQ (shown (plans, plans), "None");
    EXPECT_EQ (plans.getNumItems(), 7);
    EXPECT_EQ (room.calls, 0);
    EXPECT_EQ (seat.calls, 0);
    // The room with id 0 is shown as Concert Hall A, but the stored 0 is not rewritten to that
    // room's code.
    EXPECT_EQ (f.set->getInt (Parameters::roomId), 0);

    // 320 px high: the room chooser is a 168-px list with 40-px rows.
    EXPECT_EQ (rooms.getBounds(), juce::Rectangle<int> (5, 26, 230, 168));
    ASSERT_NE (rooms.getListBox(), nullptr);
    EXPECT_EQ (rooms.getListBox()->getRowHeight(), 40);
    // From the top: the room list ends at 26 + 168 = 194, the plan chooser follows at 220 and ends
    // at 250, and the knobs start at 255 and end at 315, 5 px above the bottom.
    EXPECT_EQ (plans.getBounds(), juce::Rectangle<int> (5, 220, 230, 30));
    EXPECT_EQ (panel.getGainKnob().getBounds(), juce::Rectangle<int> (5, 255, 106, 60));
    EXPECT_EQ (panel.getDryWetKnob().getBounds(), juce::Rectangle<int> (120, 255, 106, 60));
}

TEST (RoomSetupComponent, SeatingPlansOfferedPerRoom)
{
    struct Row
    {
        const char* code;
        int plans;
    };
    // clang-format off
    const Row rows[] = { { "Cham", 4 }, { "Chur", 6 }, { "ScSA", 5 }, { "Stdi", 3 }, { "CoHA", 7 }, { "CoHB", 7 },
                         { "ScSB", 7 }, { "Oper", 7 }, { "Cath", 7 }, { "FrFi", 7 } };
    // clang-format on
    Panel p;
    auto& plans = p.panel.getSeatingPlanChooser();
    // One panel goes through all the rooms, so the plan list has to shrink and grow in place, for
    // example from 4 plans to 6 between the first two rows.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        p.setRoom (row.code);
        EXPECT_EQ (plans.getNumItems(), row.plans);
        EXPECT_EQ (shown (p.panel.getRoomChooser(), p.panel.getRoomChooser()), getRoom (code4 (row.code)).getName());
        for (int i = 0; i < plans.getNumItems(); ++i)
            EXPECT_TRUE (getRoom (code4 (row.code)).acceptsSeatingPlan (plans.getItemId (i)));
    }
    p.setRoom ("Stdi");
    EXPECT_EQ (namesOf (plans, plans), juce::StringArray ({ "None", "Chamber Orchestra", "Big Band" }));
}

TEST (RoomSetupComponent, RoomChangeShowsTheStoredPlanWithoutWritingIt)
{
    struct Row
    {
        int stored;
        const char* shownInStudio;
        const char* shownBack;
    };
    // The studio accepts plan 6, which stays visible throughout. It does not accept plan 1, so
    // None is shown there, and Orchestra Large returns with the concert hall.
    for (const auto row : { Row { 6, "Big Band", "Big Band" }, Row { 1, "None", "Orchestra Large" } })
    {
        SCOPED_TRACE (row.stored);
        Panel p;
        p.set->setValue (Parameters::seatingPlan, row.stored);
        p.tickAll();
        auto& plans = p.panel.getSeatingPlanChooser();
        EXPECT_EQ (shown (plans, plans), row.shownBack);

        // Joins after the plan has been stored, so the count covers only the two room changes and
        // the pick at the end.
        IdCounter seat (*p.set, Parameters::seatingPlan.id);
        p.setRoom ("Stdi");
        EXPECT_EQ (shown (plans, plans), row.shownInStudio);
        p.setRoom ("CoHA");
        EXPECT_EQ (shown (plans, plans), row.shownBack);
        EXPECT_EQ (seat.calls, 0);
        EXPECT_EQ (p.set->getInt (Parameters::seatingPlan), row.stored);

        // A pick writes.
        plans.setSelectedIndex (2, true);
        // The pick is the first write: the count was still 0 after both room changes.
        EXPECT_EQ (seat.calls, 1);
        EXPECT_EQ (p.set->getInt (Parameters::seatingPlan), 2);
    }
}

TEST (RoomSetupComponent, RoomPicksWriteOnlyAChange)
{
    Panel p;
    IdCounter room (*p.set, Parameters::roomId.id);
    auto& rooms = p.panel.getRoomChooser();
    // Item 0 is already selected, so this pick changes nothing and the set keeps its 0.
    rooms.setSelectedIndex (0, true);
    EXPECT_EQ (room.calls, 0);
    rooms.setSelectedIndex (4, true);
    EXPECT_EQ (room.calls, 1);
    EXPECT_EQ (p.set->getInt (Parameters::roomId), fourCharCode ("Stdi"));

    // A code no room has falls back to Concert Hall A and writes its code.
    p.set->setValue (Parameters::roomId, fourCharCode ("Nope"));
    p.tickAll();
    EXPECT_EQ (rooms.getSelectedIndex(), 0);
    EXPECT_EQ (p.set->getInt (Parameters::roomId), fourCharCode ("CoHA"));
}

TEST (RoomSetupComponent, DryWetTexts)
{
    Panel p;
    auto& knob = p.panel.getDryWetKnob();
    struct TextRow
    {
        double value;
        const char* text;
    };
    // The side that is not turned down stays at 100. A positive value lowers the first number, 30
    // giving 100 - 30 = 70, and a negative one lowers the second, -40 giving 100 - 40 = 60.
    for (const auto row : { TextRow { 30.0, "70/100" }, TextRow { -100.0, "100/0" }, TextRow { 0.0, "100/100" },
                            TextRow { 100.0, "0/100" }, TextRow { -40.0, "100/60" } })
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (knob.getTextFromValue (row.value), row.text);
    }

    struct ParseRow
    {
        const char* typed;
        double result;
    };
    // 30 is the value the knob falls back on: text without a slash, or with a number above 100,
    // returns the current value.
    knob.setValue (30.0, juce::dontSendNotification);
    // With 100 in front the second number decides, so "100/40" gives 40 - 100 = -60. Otherwise the
    // first does: " 25/75" gives 100 - 25 = 75, and "abc/3" gives 100 because text without digits
    // reads as 0.
    for (const auto row : { ParseRow { "100/40", -60.0 }, ParseRow { "60", 30.0 }, ParseRow { "150/20", 30.0 },
                            ParseRow { "0/100", 100.0 }, ParseRow { " 25/75", 75.0 }, ParseRow { "100/101", 30.0 },
                            ParseRow { "abc/3", 100.0 } })
    {
        SCOPED_TRACE (row.typed);
        EXPECT_DOUBLE_EQ (knob.getValueFromText (row.typed), row.result);
    }
}

TEST (RoomSetupComponent, KnobsFollowAndDoubleClicksWriteZero)
{
    Panel p;
    // Both values differ from 0, so the zeros at the end can come only from the double-clicks.
    p.set->setValue (Parameters::globalDryWet, 30.0);
    p.set->setValue (Parameters::globalOutputGain, -3.5);
    p.tickAll();
    EXPECT_DOUBLE_EQ (p.panel.getDryWetKnob().getValue(), 30.0);
    EXPECT_DOUBLE_EQ (p.panel.getGainKnob().getValue(), -3.5);
    EXPECT_EQ (p.panel.getGainKnob().getTextFromValue (-3.5), "-3.5db");
    EXPECT_DOUBLE_EQ (p.panel.getGainKnob().getSkewFactor(), 3.5);

    // A braced list in a range-for needs one element type, hence the cast of the first pointer to
    // Slider.
    for (auto* knob : { static_cast<juce::Slider*> (&p.panel.getDryWetKnob()), &p.panel.getGainKnob() })
    {
        MouseDriver mouse (*knob);
        mouse.doubleClick ({ 30.0f, 30.0f });
    }
    EXPECT_DOUBLE_EQ (p.set->getDouble (Parameters::globalDryWet), 0.0);
    EXPECT_DOUBLE_EQ (p.set->getDouble (Parameters::globalOutputGain), 0.0);
}

TEST (RoomSetupComponent, PlanIdOutsideTheSevenShowsNoneAndStays)
{
    Panel p;
    IdCounter seat (*p.set, Parameters::seatingPlan.id);
    p.set->setValue (Parameters::seatingPlan, 9, false);
    p.set->getListeners().notifyParameter (Parameters::seatingPlan.id);
    // Drops the announcement of the test's own write, leaving only what the ticks cause.
    seat.calls = 0;
    p.tickAll();
    auto& plans = p.panel.getSeatingPlanChooser();
    EXPECT_EQ (shown (plans, plans), "None");
    // Unlike an unknown room code, an unknown plan id is left in the set; only the display falls
    // back.
    EXPECT_EQ (p.set->getInt (Parameters::seatingPlan), 9);
    EXPECT_EQ (seat.calls, 0);
}
