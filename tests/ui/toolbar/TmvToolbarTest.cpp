/*
 * Clicks the toolbar's buttons as a user would and checks the effect on the editor, the stored
 * settings and the alerts. One test hands the toolbar a fake context, to show that it works
 * through the editor it is given; the others run on a full editor from a fixture. For the user
 * guide, a launcher supplied by the test keeps the completion callback, so that success or failure
 * can be reported at a chosen moment, even after the editor has closed. Alerts are found as the
 * current modal component, and the message queue is drained where closing one has to finish.
 */
#include "support/FakeEditorContext.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "ui/TmvUserInterface.h"
#include "ui/toolbar/TmvToolbar.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tmv;

namespace
{
// Goes through the instance database and not the editor, so a test reads the value that was really
// stored.
ParameterSet& globalSet()
{
    return getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters();
}

void click (juce::Button& button)
{
    tmvtest::MouseDriver (button).click ({ 5.0f, 5.0f });
}

// Null when nothing is modal, and also when the modal component is something other than an alert.
juce::AlertWindow* openAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The editor's look and feel, noting what each alert it builds is asked to show. */
struct RecordingLookAndFeel : TmvLookAndFeel
{
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType icon, int numButtons,
                                          juce::Component* associated) override
    {
        // Each call adds one entry to every array, so index i in all of them belongs to the same
        // alert, counted from 0.
        titles.add (title);
        messages.add (message);
        firstButtons.add (button1);
        icons.add ((int) icon);
        associatedComponents.add (associated);
        // The real window is still built, since openAlert() has to find one.
        return TmvLookAndFeel::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, associated);
    }

    juce::StringArray titles, messages, firstButtons;
    juce::Array<int> icons;
    // Kept for comparing addresses only; nothing here owns or dereferences them.
    juce::Array<juce::Component*> associatedComponents;
};

struct SizeRow
{
    int button;
    int w, h;
};

TEST (TmvToolbar, SizeButtonsSetExactSizesPastTheSnappingAndStoreThem)
{
    const SizeRow rows[] = { { 0, 1200, 700 }, { 1, 1350, 800 }, { 2, 1500, 900 }, { 3, 1600, 1000 } };
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("button " + juce::String (row.button));
        // Each row starts again from 1000 by 700 at an origin other than zero, so a click that
        // does nothing shows up, and so does one that moves the editor. Button 0 must store the
        // text "7 9 1200 700".
        editor.setBounds (7, 9, 1000, 700);
        click (editor.getToolbar().getSizeButton (row.button));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (7, 9, row.w, row.h));
        EXPECT_EQ (globalSet().getString (Parameters::uiSize), juce::Rectangle<int> (7, 9, row.w, row.h).toString());
    }
}

TEST (TmvToolbar, ButtonsSitRightAlignedAndTheCaptionEndsThreePixelsLeftOfS)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    editor.setSize (1000, 700);
    auto& toolbar = editor.getToolbar();
    // The x positions below hold only for this width: the last button starts at 935 and ends at
    // 935 + 25 = 960, flush with the right edge.
    ASSERT_EQ (toolbar.getWidth(), 960);

    // The size buttons touch, 25 pixels apart. XL ends at 900, which leaves a gap of 10 before "?"
    // at 910.
    const int xs[] = { 800, 825, 850, 875, 910, 935 };
    juce::Button* buttons[] = { &toolbar.getSizeButton (0), &toolbar.getSizeButton (1), &toolbar.getSizeButton (2),
                                &toolbar.getSizeButton (3), &toolbar.getDocumentationButton(),
                                &toolbar.getPreferencesButton() };
    const char* texts[] = { "S", "M", "L", "XL", "?", "" };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (xs[i], 0, 25, 25)) << "button " << i;
        EXPECT_EQ (buttons[i]->getButtonText(), texts[i]) << "button " << i;
    }

    EXPECT_EQ (toolbar.getCaptionArea(), juce::Rectangle<int> (0, 5, 797, 21));

    // The caption's last lit column lies just inside that edge: right-aligned, nothing beyond it.
    const auto image = tmvtest::renderComponent (toolbar);
    // Stays -1 if no caption is drawn at all, which the lower bound below then rejects.
    int lastLit = -1;

    // Stops where S starts, so button pixels don't count. Columns run from left to right, so the
    // last assignment holds the rightmost lit one.
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                lastLit = x;

    // A caption area of 797 columns counted from 0 ends at column 796. The lower bound of 790
    // tolerates a few blank columns after the last glyph.
    EXPECT_LE (lastLit, 796);
    EXPECT_GE (lastLit, 790);
}

TEST (TmvToolbar, TheGearShowsAndHidesThePreferencesWhichKeepTheirState)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    auto& toolbar = editor.getToolbar();
    auto& preferences = editor.getPreferences();
    EXPECT_EQ (toolbar.getPreferencesSymbol().getBounds(), juce::Rectangle<int> (6, 6, 15, 15));
    EXPECT_EQ (toolbar.getPreferencesSymbol().getParentComponent(), &toolbar.getPreferencesButton());
    EXPECT_TRUE (toolbar.getPreferencesSymbol().getOutline().getBounds().getSmallestIntegerContainer().getWidth() <= 15);

    // Later checks compare with this value, so the test doesn't depend on how the toggle starts
    // out.
    const auto wasOn = preferences.getMorphingToggle().getToggleState();
    click (toolbar.getPreferencesButton());
    ASSERT_TRUE (preferences.isVisible());
    click (preferences.getMorphingToggle());
    EXPECT_NE (preferences.getMorphingToggle().getToggleState(), wasOn);

    click (toolbar.getPreferencesButton());
    EXPECT_FALSE (preferences.isVisible());

    click (toolbar.getPreferencesButton());
    EXPECT_TRUE (preferences.isVisible());
    EXPECT_NE (preferences.getMorphingToggle().getToggleState(), wasOn) << "the panel keeps its state";

    // Here the panel is closed by its own button. The next click on the gear must show it again,
    // so the gear has to go by the panel's visibility and not by a count of its own clicks.
    click (preferences.getCloseButton());
    EXPECT_FALSE (preferences.isVisible());
    click (toolbar.getPreferencesButton());
    EXPECT_TRUE (preferences.isVisible());

    click (preferences.getMorphingToggle());
    EXPECT_EQ (preferences.getMorphingToggle().getToggleState(), wasOn);
}

TEST (TmvToolbar, TheGearAndTheSizeButtonsWorkOnTheEditorItIsHanded)
{
    tmvtest::FakeEditorContext editor;
    TmvToolbar toolbar (editor);
    // No editor lays this toolbar out, so it needs a size before its buttons have bounds to click.
    toolbar.setSize (960, 26);
    editor.getEditorComponent().setBounds (7, 9, 1000, 700);

    click (toolbar.getPreferencesButton());
    click (toolbar.getPreferencesButton());
    EXPECT_EQ (editor.preferenceToggles, 2);

    click (toolbar.getSizeButton (2));
    EXPECT_EQ (editor.getEditorComponent().getBounds(), juce::Rectangle<int> (7, 9, 1500, 900));

    // "?" with a guide that is not there: the alert is the handed editor's, on its component.
    toolbar.setDocumentationAddress (juce::URL (tmvtest::testHome().getChildFile ("Missing-UserGuide.html")));
    click (toolbar.getDocumentationButton());
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (editor.getModals().getNumOpen(), 1);
    editor.getModals().dismissAll();
    tmvtest::drainMessageQueue();
    EXPECT_EQ (openAlert(), nullptr);
}

TEST (TmvToolbar, TheUserGuideOpensThroughTheLauncherAndAFailureShowsItsPath)
{
    // Declared before the fixture so that it is destroyed after it: the editor refers to this look
    // and feel, even when a failed ASSERT leaves the test early.
    RecordingLookAndFeel recording;
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    editor.setLookAndFeel (&recording);
    auto& toolbar = editor.getToolbar();
    EXPECT_TRUE (toolbar.getDocumentationAddress().isLocalFile());
    EXPECT_TRUE (toolbar.getDocumentationAddress().toString (false).endsWith ("Tamvira2-UserGuide.html"));

    const auto guide = tmvtest::testHome().getChildFile ("Tamvira 2").getChildFile ("Tamvira2-UserGuide.html");
    // The guide must really exist for the launches below, because a missing file leads to an alert
    // without a launch.
    ASSERT_TRUE (guide.getParentDirectory().createDirectory());
    ASSERT_TRUE (guide.replaceWithText ("<html/>"));

    juce::Array<juce::URL> asked;
    BrowserLaunch::Done pending;
    toolbar.setLauncher ([&] (const juce::URL& address, BrowserLaunch::Done done) {
        asked.add (address);
        pending = std::move (done);
    });
    toolbar.setDocumentationAddress (juce::URL (guide));

    // The launch reports later, as a browser start does; a shown guide shows nothing more.
    click (toolbar.getDocumentationButton());
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0].getLocalFile(), guide);
    EXPECT_EQ (openAlert(), nullptr) << "nothing before the launch has reported";
    // The exchange empties pending before the call, so each report uses up its callback and the
    // next click has to supply a new one.
    std::exchange (pending, nullptr) (true);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (openAlert(), nullptr) << "an opened guide shows nothing";
    EXPECT_TRUE (recording.messages.isEmpty());

    // No browser: the launch reports failure after the click has returned.
    click (toolbar.getDocumentationButton());
    ASSERT_EQ (asked.size(), 2);
    EXPECT_EQ (openAlert(), nullptr);
    std::exchange (pending, nullptr) (false);
    // No drain comes first: the alert must be up by the time the callback returns.
    ASSERT_NE (openAlert(), nullptr);
    ASSERT_EQ (recording.messages.size(), 1);
    EXPECT_EQ (recording.messages[0], "Couldn't open Web Browser\n\nThe documentation can be found at :\n"
                                          + guide.getFullPathName());
    EXPECT_EQ (recording.titles[0], "");
    EXPECT_EQ (recording.firstButtons[0], "OK");
    EXPECT_EQ (recording.icons[0], (int) juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (recording.associatedComponents[0], &editor);
    EXPECT_EQ (openAlert()->getNumButtons(), 1);
    EXPECT_EQ (editor.getModals().getNumOpen(), 1);
    openAlert()->exitModalState (0);
    tmvtest::drainMessageQueue();
    ASSERT_EQ (openAlert(), nullptr);

    // A guide that is not there: no launch, the alert says where it belongs.
    ASSERT_TRUE (guide.deleteFile());
    click (toolbar.getDocumentationButton());
    // Still 2, although the address is unchanged: the file is looked for at the click, not when
    // the address is set.
    EXPECT_EQ (asked.size(), 2);
    ASSERT_NE (openAlert(), nullptr);
    ASSERT_EQ (recording.messages.size(), 2);
    EXPECT_EQ (recording.messages[1], "Couldn't find the user guide\n\nIt belongs at :\n" + guide.getFullPathName());
    EXPECT_EQ (recording.associatedComponents[1], &editor);

    // Closing the editor dismisses its alert.
    juce::Component::SafePointer<juce::Component> guard (openAlert());
    // The guard turns null only when the alert is deleted, which proves more than its no longer
    // being modal. The editor and toolbar references must not be used after this call.
    fixture.closeEditor();
    tmvtest::drainMessageQueue();
    EXPECT_EQ (guard.getComponent(), nullptr);
    guide.getParentDirectory().deleteRecursively();
}

TEST (TmvToolbar, ALaunchThatFailsAfterTheEditorClosedShowsNothing)
{
    tmvtest::EditorFixture fixture (1);
    auto& toolbar = fixture.editor()->getToolbar();
    const auto guide = tmvtest::testHome().getChildFile ("Tamvira2-UserGuide.html");
    ASSERT_TRUE (guide.replaceWithText ("<html/>"));
    BrowserLaunch::Done pending;
    toolbar.setLauncher ([&] (const juce::URL&, BrowserLaunch::Done done) { pending = std::move (done); });
    toolbar.setDocumentationAddress (juce::URL (guide));
    click (toolbar.getDocumentationButton());
    ASSERT_TRUE (pending != nullptr);

    fixture.closeEditor();
    // The callback outlives the toolbar that made it, so it has to notice by itself that there is
    // no editor left to show an alert on.
    pending (false);
    tmvtest::drainMessageQueue();
    EXPECT_EQ (openAlert(), nullptr);
    guide.deleteFile();
}
} // namespace
