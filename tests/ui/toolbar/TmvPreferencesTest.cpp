/*
 * Checks the preferences panel against the global settings: a click on the morphing toggle changes
 * the settings at once, and other open panels follow through a change message that arrives with
 * the message queue. Further tests pin the layout and compare the drawn panel with a stored
 * picture. The settings belong to the global processor, so they can be reached only while a
 * processor exists.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "state/TmvGlobalSettings.h"
#include "ui/TmvUserInterface.h"
#include "ui/toolbar/TmvPreferences.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
TmvGlobalSettings& settings()
{
    return getPluginInstanceDatabase()->getGlobalProcessor()->getSettings();
}

// The point (5, 5) lies within the 16 x 16 toggle, the smallest button clicked here.
void click (juce::Button& button)
{
    tmvtest::MouseDriver (button).click ({ 5.0f, 5.0f });
}

/** Each test starts from a fresh settings file, read when its first processor comes. */
class TmvPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A processor left over from an earlier test would still hold the settings it had read,
        // and deleting the file would change nothing. A fatal failure here keeps the test body
        // from running.
        ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
        TmvGlobalSettings::getSettingsFileLocation().deleteFile();
    }
};

TEST_F (TmvPreferencesTest, AFreshFileShowsMorphingOnAndSwitchingItOffWritesFalse)
{
    tmvtest::EditorFixture fixture (1);
    auto& preferences = fixture.editor()->getPreferences();
    EXPECT_TRUE (preferences.getMorphingToggle().getToggleState());

    click (preferences.getMorphingToggle());
    EXPECT_FALSE (preferences.getMorphingToggle().getToggleState());
    EXPECT_FALSE (settings().getErMorphing());
    // The fallback passed is true, so a false result proves that the key was really written.
    EXPECT_FALSE (settings().getPropertiesFile()->getBoolValue (TmvGlobalSettings::erMorphingKey, true));
    EXPECT_TRUE (settings().getPropertiesFile()->needsToBeSaved()) << "saved by the settings, later";
}

TEST_F (TmvPreferencesTest, AChangeInOneEditorShowsInAnotherWithoutASecondWrite)
{
    tmvtest::EditorFixture fixture (2, false);
    // The editors are made by hand and held by pointers, so that one can be destroyed before the
    // other. The fixture is declared first and outlives both.
    auto a = std::make_unique<TmvUserInterface> (fixture.processor (0));
    auto b = std::make_unique<TmvUserInterface> (fixture.processor (1));
    auto& toggleA = a->getPreferences().getMorphingToggle();
    auto& toggleB = b->getPreferences().getMorphingToggle();
    ASSERT_TRUE (toggleB.getToggleState());
    // Counts are compared with this start value. If B answered the message by setting the value
    // again, the count would rise by two instead of one.
    const auto changesBefore = settings().getChangeCount();

    click (toggleA);
    EXPECT_TRUE (toggleB.getToggleState()) << "not before the change message";
    tmvtest::drainMessageQueue();
    EXPECT_FALSE (toggleB.getToggleState());
    EXPECT_EQ (settings().getChangeCount(), changesBefore + 1) << "B's update writes nothing";

    // Either editor may go first; the other keeps following.
    a.reset();
    // B was switched off by A's click, so this click turns morphing on again, now with A gone.
    click (toggleB);
    tmvtest::drainMessageQueue();
    EXPECT_TRUE (settings().getErMorphing());
    EXPECT_EQ (settings().getChangeCount(), changesBefore + 2);
}

struct BoundsRow
{
    const char* what;
    juce::Rectangle<int> actual, expected;
};

TEST_F (TmvPreferencesTest, RowsBoxesAndChildrenFollowTheirGeometry)
{
    // Without settings the panel still has its full layout, so no processor is needed here.
    TmvPreferences panel (nullptr);
    const auto audioRow = TmvPreferences::row (panel.getAudioBox(), 0);
    // The first row starts 22 below the top of its box and the next one 26 further down: 34 + 22 =
    // 56 for the audio row, and 212 + 22 + 26 = 260 for the second about row.
    const BoundsRow rows[] = {
        { "audio box", panel.getAudioBox(), { 10, 34, 580, 64 } },
        { "about box", panel.getAboutBox(), { 10, 212, 580, 90 } },
        { "about row 1", TmvPreferences::row (panel.getAboutBox(), 1), { 14, 260, 556, 22 } },
        { "label area", TmvPreferences::labelArea (audioRow), { 14, 56, 122, 22 } },
        { "value area", TmvPreferences::valueArea (audioRow), { 142, 56, 427, 22 } },
        { "close", panel.getCloseButton().getBounds(), { 2, 1, 70, 29 } },
        { "toggle", panel.getMorphingToggle().getBounds(), { 140, 58, 16, 16 } },
        { "support", panel.getSupportLabel().getBounds(), { 148, 235, 415, 22 } },
        { "website", panel.getWebsiteLabel().getBounds(), { 148, 261, 415, 22 } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what;

    EXPECT_EQ (panel.getCloseButton().getButtonText(), "CLOSE");
    EXPECT_TRUE (panel.getMorphingToggle().getClickingTogglesState());
    EXPECT_TRUE (panel.getSupportLabel().getText().contains ("2.0.0"));
    EXPECT_TRUE (panel.getWebsiteLabel().getText().contains ("Tamvira2-UserGuide.html"));
}

TEST_F (TmvPreferencesTest, TheOverlayShowsAllItsTexts)
{
    // No editor is needed, but the processor is: it brings the settings that the panel shows.
    tmvtest::EditorFixture fixture (1, false);
    TmvLookAndFeel lookAndFeel;
    TmvPreferences panel (&settings());
    panel.setLookAndFeel (&lookAndFeel);
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (panel), "preferences-600x310");
    // A component does not own its look-and-feel, so the panel lets go of it before the local
    // object is destroyed.
    panel.setLookAndFeel (nullptr);
}
} // namespace
