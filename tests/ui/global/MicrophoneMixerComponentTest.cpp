/*
 * Exercises the mixer panel against a parameter set of its own, in both directions. Moving a
 * strip's knob, fader or button has to end up in the stored mixer, and a change stored from
 * elsewhere has to reach the strips. Edits need drainMessageQueue before the stored value is read,
 * because a button's triggerClick, for one, is delivered as a message. Outside changes are shown
 * after tick, which runs the panel's timer callback by hand.
 */
#include "support/UiRender.h"
#include "ui/global/GlobalSetFixture.h"

#include "ui/global/MicrophoneMixerComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace tmvtest;

TEST (MicrophoneMixerComponent, OneCentredStripPerChannel)
{
    struct Row
    {
        int channels;
        juce::Array<int> xs;
    };
    // Strips are 60 px wide and centred as a group in the 240 px panel. Two take 120 px and leave
    // 60 on either side, so they start at 60 and 120; three take 180 and start at 30.
    const Row rows[] = { { 2, { 60, 120 } }, { 3, { 30, 90, 150 } }, { 0, {} } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.channels);
        // A new set for each row: for 0 channels nothing is stored, so that row checks the panel
        // on the parameter's default value.
        GlobalSetFixture f;
        if (row.channels > 0)
            f.storeMixer (row.channels);
        MicrophoneMixerComponent mixer (*f.set);
        mixer.setSize (240, 292);
        ASSERT_EQ (mixer.getNumStrips(), row.xs.size());
        for (int i = 0; i < row.xs.size(); ++i)
            EXPECT_EQ (mixer.getStrip (i)->getBounds(), juce::Rectangle<int> (row.xs[i], 26, 60, 266));
    }

    // A strip of the 292-px panel: buttons over the knob over the fader.
    GlobalSetFixture f;
    f.storeMixer (1);
    MicrophoneMixerComponent mixer (*f.set);
    mixer.setSize (240, 292);
    auto& strip = *mixer.getStrip (0);
    EXPECT_EQ (strip.getLevelFader().getBounds(), juce::Rectangle<int> (0, 94, 60, 169));
    EXPECT_EQ (strip.getPanKnob().getBounds(), juce::Rectangle<int> (0, 31, 60, 60));
    EXPECT_EQ (strip.getSoloButton().getBounds(), juce::Rectangle<int> (5, 4, 29, 29));
    EXPECT_EQ (strip.getMuteButton().getBounds(), juce::Rectangle<int> (30, 4, 29, 29));
}

TEST (MicrophoneMixerComponent, PanKnobMapsToPan)
{
    GlobalSetFixture f;
    f.storeMixer (2);
    MicrophoneMixerComponent mixer (*f.set);
    auto& knob = mixer.getStrip (1)->getPanKnob();
    struct Row
    {
        double knob;
        float pan;
    };
    // Pan is (knob + 100) / 200, so the ends -100 and 100 give 0 and 1, and 50 gives 0.75.
    for (const auto row : { Row { 100.0, 1.0f }, Row { -100.0, 0.0f }, Row { 0.0, 0.5f }, Row { 50.0, 0.75f } })
    {
        SCOPED_TRACE (row.knob);
        // A slider does not notify when it is set to the value it already has. The knob is
        // therefore first put silently on another value, 1 for the 0 row and 0 for the others, so
        // that the next call is a real change.
        knob.setValue (row.knob == 0.0 ? 1.0 : 0.0, juce::dontSendNotification);
        knob.setValue (row.knob);
        drainMessageQueue();
        EXPECT_FLOAT_EQ (f.mixer().getChannel (1).pan, row.pan);
        EXPECT_FLOAT_EQ (f.mixer().getChannel (0).pan, 0.5f);
    }

    // The way back: a stored pan of 0.25 has to show as 0.25 * 200 - 100 = -50 after a tick.
    auto stored = f.mixer();
    stored.setPan (0, 0.25f);
    f.set->setValue (Parameters::microphoneMixerParameters, stored.toVar());
    f.tick (mixer);
    EXPECT_DOUBLE_EQ (mixer.getStrip (0)->getPanKnob().getValue(), -50.0);
}

TEST (MicrophoneMixerComponent, ExternalChangesUpdateTheStripsWithoutWriting)
{
    GlobalSetFixture f;
    f.storeMixer (2);
    MicrophoneMixerComponent mixer (*f.set);
    mixer.setSize (240, 292);
    IdCounter writes (*f.set, Parameters::microphoneMixerParameters.id);

    MicrophoneMixerSettings changed;
    changed.resize (3);
    changed.setLevel (2, -12.0f);
    changed.setMute (0, true);
    f.set->setValue (Parameters::microphoneMixerParameters, changed.toVar(), false);
    f.set->getListeners().notifyParameter (Parameters::microphoneMixerParameters.id);
    // The announcement just made belongs to the test, so counting starts again here and what
    // follows can come only from the panel's tick.
    writes.calls = 0;
    f.tick (mixer);

    ASSERT_EQ (mixer.getNumStrips(), 3);
    EXPECT_DOUBLE_EQ (mixer.getStrip (2)->getLevelFader().getValue(), -12.0);
    EXPECT_TRUE (mixer.getStrip (0)->getMuteButton().getToggleState());
    EXPECT_EQ (mixer.getStrip (0)->getX(), 30);
    EXPECT_EQ (writes.calls, 0);

    changed.resize (1);
    f.set->setValue (Parameters::microphoneMixerParameters, changed.toVar());
    f.tick (mixer);
    EXPECT_EQ (mixer.getNumStrips(), 1);
    EXPECT_EQ (writes.calls, 1); // only the change itself
}

TEST (MicrophoneMixerComponent, StripEditsSurviveEachOtherAcrossEditors)
{
    GlobalSetFixture f;
    f.storeMixer (2);
    // Both panels edit the same stored value, which holds the whole mixer. A panel that wrote back
    // its own older copy would undo the other's edit, so each edit has to start from what is
    // stored now.
    MicrophoneMixerComponent a (*f.set), b (*f.set);

    // A mutes strip 2 and B pans strip 1, before either panel's timer ticks.
    a.getStrip (1)->getMuteButton().triggerClick();
    drainMessageQueue();
    b.getStrip (0)->getPanKnob().setValue (100.0);
    drainMessageQueue();

    const auto stored = f.mixer();
    EXPECT_TRUE (stored.getChannel (1).mute);
    EXPECT_FLOAT_EQ (stored.getChannel (0).pan, 1.0f);
    EXPECT_FALSE (stored.getChannel (0).mute);

    // Double-clicking a fader sets 0 dB and writes.
    a.getStrip (0)->getLevelFader().setValue (-20.0);
    drainMessageQueue();
    EXPECT_FLOAT_EQ (f.mixer().getChannel (0).level, -20.0f);
    // Panel a had no size until now; the fader needs its bounds before a mouse position inside it
    // means anything.
    a.setSize (240, 292);
    MouseDriver mouse (a.getStrip (0)->getLevelFader());
    mouse.doubleClick ({ 30.0f, 60.0f });
    EXPECT_FLOAT_EQ (f.mixer().getChannel (0).level, 0.0f);
    EXPECT_TRUE (f.mixer().getChannel (1).mute);
}
