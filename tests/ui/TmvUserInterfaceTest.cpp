/*
 * Runs whole editors on real processors through tmvtest::EditorFixture and checks their layout,
 * size rules, resources, modal windows and keyboard focus. The processors share one ensemble,
 * reached through getPluginInstanceDatabase(), which is null while nothing holds it, so a fixture
 * has to exist before globalSet() is used. The editor's size passes through that shared state: a
 * resize stores it in uiSize, and the next editor opens at it. Tests that depend on a starting
 * size therefore set one first. Several tests need a native window and skip when there is no X
 * display.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"
#include "support/WindowSizeHints.h"

#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "ui/TmvUserInterface.h"
#include "ui/base/GuiResources.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/instance/TmvInstanceControlsComponent.h"
#include "ui/instance/TmvInstanceHeaderComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/list/TmvListComponent.h"
#include "ui/toolbar/TmvPreferences.h"
#include "ui/toolbar/TmvToolbar.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tmv;

namespace
{
// Nothing in this chain is checked for null, so a processor must be alive. The reference should
// not be kept past the fixture, because the last instance takes the ensemble with it.
ParameterSet& globalSet()
{
    return getPluginInstanceDatabase()->getGlobalProcessor()->getGlobalParameters();
}

/** Counts 'UiSz' notifications. */
struct SizeListener : ParameterListener
{
    // Subscribing to this one id is what makes the counter meaningful, as parametersChanged is not
    // told which parameter changed.
    SizeListener() { addParameterId (fourCharCode ("UiSz")); }
    // Leaves the parameter set's list while the listener is still whole, so no notification can
    // reach a destroyed object.
    ~SizeListener() override { leaveAllLists(); }
    void parametersChanged() override { ++calls; }
    int calls = 0;
};

// The stage area is written out as numbers instead of being computed. It is what the other parts
// leave over: at 1000 x 700 the width is 1000 - 570 = 430 and the height is 700 - 82 - 258 = 360.
struct LayoutRow
{
    int w, h;
    juce::Rectangle<int> stageArea;
};

// Covers the smallest, the default and the largest window. The parts must meet without gaps: at
// width 1000 the list ends at 310 where the stage begins, and the stage ends at 740 where the
// global controls begin.
TEST (TmvUserInterface, LayoutFollowsTheWindowSize)
{
    const LayoutRow rows[] = {
        { 1000, 700, { 310, 82, 430, 360 } },
        { 1350, 800, { 310, 82, 780, 460 } },
        { 1600, 1100, { 310, 82, 1030, 760 } },
    };
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.w) + "x" + juce::String (row.h));
        // The layout runs inside setSize, so the bounds can be read straight after it without
        // dispatching messages.
        editor.setSize (row.w, row.h);
        EXPECT_EQ (editor.getToolbar().getBounds(), juce::Rectangle<int> (20, 56, row.w - 40, 26));
        EXPECT_EQ (editor.getInstanceList().getBounds(), juce::Rectangle<int> (20, 82, 290, row.h - 82));
        EXPECT_EQ (editor.getGlobalControls().getBounds(), juce::Rectangle<int> (row.w - 260, 82, 240, row.h - 82));
        EXPECT_EQ (editor.getInstanceControls().getBounds(), juce::Rectangle<int> (310, row.h - 258, row.w - 570, 258));
        EXPECT_EQ (editor.getStageArea(), row.stageArea);
        // The stage keeps a margin of 5 on each side of its area, so at 1000 x 700 it is 420 x 350
        // at (315, 87).
        EXPECT_EQ (editor.getStage().getBounds(), row.stageArea.reduced (5));
        EXPECT_EQ (editor.getCornerResizer().getBounds(), juce::Rectangle<int> (row.w - 10, row.h - 10, 10, 10));
        // The panel is 600 x 310 and centred, which puts it at (200, 195) in a 1000 x 700 window.
        // It is placed while hidden, so opening it needs no layout.
        EXPECT_EQ (editor.getPreferences().getBounds(), juce::Rectangle<int> (row.w / 2 - 300, row.h / 2 - 155, 600, 310));
        EXPECT_FALSE (editor.getPreferences().isVisible());
        ASSERT_NE (editor.getInstanceControls().getContentComponent(), nullptr);
        // The bottom loses 10 in all, 5 trimmed and 5 from the margin. Controls of 430 x 258 leave
        // a content area of 420 x 243 at (5, 5).
        EXPECT_EQ (editor.getInstanceControls().getContentComponent()->getBounds(),
                   editor.getInstanceControls().getLocalBounds().withTrimmedBottom (5).reduced (5));
    }
}

TEST (TmvUserInterface, ChildrenInZOrderAndNamed)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    EXPECT_EQ (editor.getName(), "TmvUserInterface");
    // JUCE paints children from index 0 upwards, so the last one is on top. Preferences have to
    // stay last to cover the stage and the corner grip.
    const juce::Component* expected[] = { &editor.getToolbar(), &editor.getInstanceList(), &editor.getGlobalControls(),
                                          &editor.getInstanceControls(), &editor.getStage(), &editor.getCornerResizer(),
                                          &editor.getPreferences() };
    // Stops the test on a wrong count, so the loop compares a full set of children.
    ASSERT_EQ (editor.getNumChildComponents(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (editor.getChildComponent (i), expected[i]) << "child " << i;

    EXPECT_EQ (&editor.getLookAndFeel(), &editor.getTmvLookAndFeel());
    // The process-wide default has to be the same object, because menus and alerts open as windows
    // of their own and do not inherit from the editor.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.getTmvLookAndFeel());
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (editor.getConstrainer(), &editor.getSnapper());
}

TEST (TmvUserInterface, DestructionDropsTheDefaultLookAndFeel)
{
    tmvtest::EditorFixture fixture (1, false);
    // The address is kept for comparison alone. It must not be dereferenced once the editor is
    // closed, since the object belongs to the editor.
    auto* first = &fixture.openEditor().getTmvLookAndFeel();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    fixture.closeEditor();
    EXPECT_NE (dynamic_cast<TmvLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), first);
}

// The first pair is the size asked for and the second is the size the editor should end up with.
struct GripRow
{
    int w, h, snappedW, snappedH;
};

// Sizes go down to a multiple of 50, not to the nearest one: 1234 becomes 1200 although 1250 is
// closer. The limits then apply, so 999 goes to 950 and is raised to 1000, and the meaningless -20
// x 0 becomes the minimum.
TEST (TmvUserInterface, GripAndHostDragsSnapToFiftyPixels)
{
    // clang-format off
    const GripRow rows[] = {
        { 1234, 777, 1200, 750 }, { 999, 699, 1000, 700 }, { 1649, 1149, 1600, 1100 },
        { 1549, 949, 1500, 900 }, { 1000, 700, 1000, 700 }, { -20, 0, 1000, 700 },
    };
    // clang-format on
    TmvUserInterface::TmvUserInterfaceBoundsConstrainer snapper;

    for (const auto& row : rows)
    {
        // The position is neither zero nor a multiple of 50, which shows that snapping leaves it
        // alone.
        juce::Rectangle<int> bounds (7, 9, row.w, row.h);
        // The four flags are top, left, bottom and right, so this is a drag of the bottom right
        // corner. The empty rectangles stand for the previous bounds and the screen limits.
        snapper.checkBounds (bounds, {}, {}, false, false, true, true);
        EXPECT_EQ (bounds, juce::Rectangle<int> (7, 9, row.snappedW, row.snappedH)) << row.w << "x" << row.h;
    }

    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    // Unlike setSize, setBoundsConstrained passes the bounds through the constrainer, which is why
    // the result is snapped.
    editor.setBoundsConstrained ({ 0, 0, 1234, 777 });
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1200, 750)) << "the host's drag";
}

TEST (TmvUserInterface, WrappersReadTheSizeLimitsAndAHostsRequestIsKeptWithinThem)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();

    // What the wrappers ask: VST3 canResize and checkSizeConstraint, the LV2 bundle's ui:resize.
    ASSERT_TRUE (editor.isResizable());
    const auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1000);
    EXPECT_EQ (limits->getMaximumWidth(), 1600);
    EXPECT_EQ (limits->getMinimumHeight(), 700);
    EXPECT_EQ (limits->getMaximumHeight(), 1100);
    // In JUCE a ratio of 0 means that width and height are free of each other.
    EXPECT_EQ (limits->getFixedAspectRatio(), 0.0);

    // A size a host asks for, as the LV2 wrapper hands it on (setBoundsConstrained).
    // clang-format off
    const GripRow rows[] = { { 800, 500, 1000, 700 }, { 2400, 1500, 1600, 1100 }, { 1234, 777, 1200, 750 },
                             { 1600, 1000, 1600, 1000 } };
    // clang-format on

    for (const auto& row : rows)
    {
        // The editor is not reset between rows, so each request must give the same answer from any
        // earlier size. 2400 x 1500 stops at the maximum, and 1600 x 1000 passes unchanged because
        // both are multiples of 50 within the limits.
        editor.setBoundsConstrained ({ 0, 0, row.w, row.h });
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, row.snappedW, row.snappedH)) << row.w << "x" << row.h;
    }
}

TEST (TmvUserInterface, DraggingTheCornerGripSnaps)
{
    const GripRow rows[] = { { 1234, 777, 1200, 750 }, { 999, 699, 1000, 700 }, { 1649, 1149, 1600, 1100 } };
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();

    for (const auto& row : rows)
    {
        // Each row starts at the same size because the mouse offsets below are counted from it.
        // setSize does not snap or clamp, so the start is exact.
        editor.setSize (1350, 800);
        tmvtest::MouseDriver grip (editor.getCornerResizer());
        grip.down ({ 5.0f, 5.0f });
        // The drag is the wanted size minus the start: for 1234 x 777 that is -116 and -23, added
        // to the point where the grip was pressed.
        grip.drag ({ 5.0f + (float) (row.w - 1350), 5.0f + (float) (row.h - 800) });
        grip.up ({ 5.0f + (float) (row.w - 1350), 5.0f + (float) (row.h - 800) });
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, row.snappedW, row.snappedH)) << row.w << "x" << row.h;
        // The snapped size is what gets stored, not the one the mouse asked for. The text is
        // JUCE's rectangle format, such as "0 0 1200 750".
        EXPECT_EQ (globalSet().getString (Parameters::uiSize), editor.getBounds().toString());
        EXPECT_EQ (editor.getCornerResizer().getBounds(), juce::Rectangle<int> (row.snappedW - 10, row.snappedH - 10, 10, 10));
    }
}

struct RestoreRow
{
    const char* text;
    juce::Rectangle<int> bounds;
};

// A stored size is limited but not snapped, so 1234 x 777 comes back as it was. Negative positions
// become 0, and commas, semicolons and tabs separate as well as spaces. A width of -5 is raised to
// the minimum, while a width of 0, a missing number or unreadable text falls back to 1350 x 800.
TEST (TmvUserInterface, RestoresTheStoredSizeClampedNotSnapped)
{
    const RestoreRow rows[] = {
        { "0 0 1234 777", { 0, 0, 1234, 777 } },
        { "0 0 -5 99999", { 0, 0, 1000, 1100 } },
        { "-1 -1 1350 800", { 0, 0, 1350, 800 } },
        { "-1,-1;1400\t900", { 0, 0, 1400, 900 } },
        { "", { 0, 0, 1350, 800 } },
        { "garbage", { 0, 0, 1350, 800 } },
        { "0 0 0 900", { 0, 0, 1350, 800 } },
        { "0 0 1100", { 0, 0, 1350, 800 } },
        { "5 6 1500 1000", { 5, 6, 1500, 1000 } },
    };
    tmvtest::EditorFixture fixture (1, false);

    for (const auto& row : rows)
    {
        // Stored before the editor opens, because the size is read while opening. The editor
        // writes its own size too, so each row has to set the value anew.
        globalSet().setValue (Parameters::uiSize, juce::String (row.text));
        auto& editor = fixture.openEditor();
        EXPECT_EQ (editor.getBounds(), row.bounds) << "'" << row.text << "'";
        fixture.closeEditor();
    }
}

TEST (TmvUserInterface, SizeIsWrittenOnlyWhenItChanges)
{
    tmvtest::EditorFixture fixture (1, false);
    // Puts the parameter in a known state first. The listener joins afterwards, so this write is
    // not counted.
    globalSet().setValue (Parameters::uiSize, Parameters::uiSize.getDefaultValue());
    // Declared after the fixture, so it leaves the list before the parameter set can go away.
    SizeListener listener;
    globalSet().getListeners().addListener (&listener);

    auto& editor = fixture.openEditor();
    EXPECT_EQ (globalSet().getString (Parameters::uiSize), "0 0 1350 800");
    EXPECT_EQ (listener.calls, 1) << "opening writes once";

    // Calling resized directly runs the layout again at the same size, which is the path that
    // could write without need. The setSize after it changes nothing, so JUCE does not even start
    // a layout.
    editor.resized();
    editor.setSize (1350, 800);
    EXPECT_EQ (listener.calls, 1) << "an unchanged layout writes nothing";

    editor.setSize (1400, 900);
    EXPECT_EQ (globalSet().getString (Parameters::uiSize), "0 0 1400 900");
    EXPECT_EQ (listener.calls, 2);

    // The reopened editor lays itself out at the stored size, finds the same text already there
    // and sends no notification, so the count stays at 2.
    fixture.closeEditor();
    fixture.openEditor();
    EXPECT_EQ (fixture.editor()->getBounds(), juce::Rectangle<int> (0, 0, 1400, 900)) << "the next editor opens at it";
    EXPECT_EQ (listener.calls, 2);
}

/** Counts the host's "project modified" calls. */
struct HostDisplayListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // One callback carries several kinds of change. This flag is the one by which a processor
        // reports changed state outside its parameters, so latency or program changes are not
        // counted.
        modified += details.nonParameterStateChanged ? 1 : 0;
    }
    int modified = 0;
};

TEST (TmvUserInterface, ResizingDoesNotMarkTheProjectModified)
{
    tmvtest::EditorFixture fixture (1, false);
    HostDisplayListener host;
    // Added before the editor opens, so the writes of opening and of resizing are both observed.
    fixture.processor (0).addListener (&host);
    fixture.openEditor().setSize (1500, 1000);
    EXPECT_EQ (host.modified, 0);
    // The listener is destroyed before the fixture, so the processor would otherwise be left
    // holding a dangling pointer.
    fixture.processor (0).removeListener (&host);
}

TEST (TmvUserInterface, TheLastInstanceReleasesTheImagesAndTheNextEditorDecodesAgain)
{
    // Nothing else may hold the ensemble in this test.
    ASSERT_EQ (getPluginInstanceDatabase(), nullptr);
    int decodedBefore = 0;
    {
        tmvtest::EditorFixture fixture (1);
        // Read after the fixture has opened its first editor, so that decoding is already included
        // and any later increase comes from new work.
        decodedBefore = guiResourcesDecodeCount();
        EXPECT_TRUE (backgroundImage.isValid());
        fixture.openEditor();
        EXPECT_EQ (guiResourcesDecodeCount(), decodedBefore) << "a second editor decodes nothing";
    }
    EXPECT_FALSE (backgroundImage.isValid()) << "the global processor released them";
    EXPECT_EQ (getGuiTypeface(), nullptr);

    tmvtest::EditorFixture again (1);
    // The counter goes up by one for a whole round of decoding, not once for each image.
    EXPECT_EQ (guiResourcesDecodeCount(), decodedBefore + 1);
}

/** Menus and alerts are windows: they need the X display each test process gets. */
bool haveDisplay()
{
    // An unset variable and an empty one both count as no display.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

TEST (TmvUserInterface, ClosingOneEditorDismissesOnlyItsOwnMenus)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    // The fixture supplies just the two processors. The editors are held here so that they can be
    // closed one at a time, and they are declared later so that they go before their processors.
    tmvtest::EditorFixture fixture (2, false);
    auto first = std::make_unique<TmvUserInterface> (fixture.processor (0));
    auto second = std::make_unique<TmvUserInterface> (fixture.processor (1));
    auto* modalManager = juce::ModalComponentManager::getInstance();
    // Counted from a baseline rather than from zero, so modal components opened elsewhere do not
    // disturb the sums.
    const auto modalBefore = modalManager->getNumModalComponents();

    juce::PopupMenu menu;
    menu.addItem (1, "one");
    menu.addItem (2, "two");
    int firstResults = 0, secondResults = 0;
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 });
    // The toolbar goes in as the component the menu belongs to. Each callback bumps its own
    // counter, so a result delivered for the wrong editor would be visible.
    first->getModals().showMenu (menu, options, first->getToolbar(), [&] (int) { ++firstResults; });
    second->getModals().showMenu (menu, options, second->getToolbar(), [&] (int) { ++secondResults; });
    ASSERT_EQ (modalManager->getNumModalComponents(), modalBefore + 2);
    EXPECT_EQ (first->getModals().getNumOpen(), 1);

    // No message is dispatched until both editors are gone: a menu's own timer dismisses it when no
    // window of the process has the focus, as on a bare X server.
    first.reset();
    // Checked before any message is dispatched: the destructor itself has to close the menu, not a
    // later message.
    EXPECT_EQ (modalManager->getNumModalComponents(), modalBefore + 1);
    EXPECT_EQ (second->getModals().getNumOpen(), 1) << "the other editor's menu stays open";

    second.reset();
    EXPECT_EQ (modalManager->getNumModalComponents(), modalBefore);
    // Dismissed menus may still have callbacks queued. Draining runs them now, with both editors
    // gone, so one that was not cancelled would show in the counters.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (firstResults, 0) << "a closed editor's callbacks are skipped";
    EXPECT_EQ (secondResults, 0);
}

/** The window JUCE's LV2 wrapper gives an LV2 host: a desktop component holding the editor,
    which takes the editor's size whenever the editor changes it (after asking the host). */
struct Lv2WrapperWindow : juce::Component, juce::ComponentListener
{
    // The editor is measured and added before the listener is registered, so the setup itself
    // triggers no resize. The window gets its native peer while still hidden and is shown last.
    explicit Lv2WrapperWindow (juce::Component& editorToHold) : editor (editorToHold)
    {
        setSize (editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        setOpaque (true);
        addToDesktop (0);
        editor.addComponentListener (this);
        setVisible (true);
    }

    // The editor belongs to someone else and outlives this window, so it is unregistered and
    // detached rather than deleted.
    ~Lv2WrapperWindow() override
    {
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    // Size flows one way, from the editor to the window. Moves are ignored, and a resize of the
    // window is not passed back to the editor.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (editor.getWidth(), editor.getHeight());
    }

    // A component marked opaque has to paint its whole area, as JUCE draws nothing behind it.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Component& editor;
};

void clickSizeButton (TmvUserInterface& editor, const juce::String& text)
{
    // Matches by the text on the button. A text that fits no button clicks nothing, and the caller
    // finds out from the size it checks next.
    for (auto* child : editor.getToolbar().getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                button->triggerClick();

    // triggerClick only posts a message, so the size changes here. That also keeps the click
    // handler from running while the children are being walked.
    tmvtest::drainMessageQueue();
}

/** One processor made as the format's wrapper makes it: the wrapper names its format first. */
std::unique_ptr<tmvtest::EditorFixture> fixtureInFormat (juce::AudioProcessor::WrapperType format)
{
    // JUCE keeps this as a static setting that the next AudioProcessor constructor reads, so it
    // has to be set before the fixture creates its processor.
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    auto fixture = std::make_unique<tmvtest::EditorFixture> (1, false);
    // Put back at once, otherwise processors made by later fixtures would take on this format as
    // well.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (fixture->processor (0).wrapperType, format);
    return fixture;
}

TEST (TmvUserInterface, AnLv2HostsWindowIsToldEachSizeOfTheEditorAndItsLimits)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    // A GTK host (jalv through suil) takes its window's natural size from the base size of these
    // hints and clamps it between their minimum and maximum: after XL, S must shrink it.
    struct Row
    {
        const char* button;
        int w, h;
    };
    // clang-format off
    const Row rows[] = { { "XL", 1600, 1000 }, { "S", 1200, 700 }, { "M", 1350, 800 }, { "L", 1500, 900 },
                         { "S", 1200, 700 } };
    // clang-format on
    const auto fixture = fixtureInFormat (juce::AudioProcessor::wrapperType_LV2);
    auto& editor = fixture->openEditor();
    // The hints object exists for the LV2 format. The VST3 test below expects null from the same
    // call.
    ASSERT_NE (editor.getHostWindowHints(), nullptr);
    editor.setSize (1350, 800);    // each row then changes the size, whatever an earlier test stored
    Lv2WrapperWindow window (editor);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.button);
        clickSizeButton (editor, row.button);
        // Compared without the position, because where the window sits on the screen is not the
        // editor's decision.
        ASSERT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (row.w, row.h));
        const auto hints = tmvtest::readWindowSizeHints (window);
        EXPECT_TRUE (hints.hasMinimum && hints.hasMaximum && hints.hasBase);
        // The base size has to follow every change, downwards too. Going from XL to S, a stale
        // base of 1600 x 1000 would keep the host's window large.
        EXPECT_EQ (hints.base, juce::Rectangle<int> (row.w, row.h));
        // The same limits the constrainer reports, so the window system and the wrapper agree on
        // the range.
        EXPECT_EQ (hints.minimum, juce::Rectangle<int> (1000, 700));
        EXPECT_EQ (hints.maximum, juce::Rectangle<int> (1600, 1100));
    }

    // A host resizing the window (suil's allocation) gets the same hints back for the new size.
    window.setSize (1400, 950);
    EXPECT_EQ (tmvtest::readWindowSizeHints (window).base, juce::Rectangle<int> (1400, 950));
}

TEST (TmvUserInterface, OtherFormatsLeaveTheWindowsSizeHintsToJuce)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const auto fixture = fixtureInFormat (juce::AudioProcessor::wrapperType_VST3);
    auto& editor = fixture->openEditor();
    EXPECT_EQ (editor.getHostWindowHints(), nullptr);
    Lv2WrapperWindow window (editor);
    clickSizeButton (editor, "S");
    ASSERT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (1200, 700));
    // The missing base size is what tells the two cases apart: without the hints object nothing
    // sets one.
    EXPECT_FALSE (tmvtest::readWindowSizeHints (window).hasBase);
}

TEST (TmvUserInterface, AnEditorDestroyedWithAnAlertOpenRaisesNoAssertion)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    auto* modalManager = juce::ModalComponentManager::getInstance();
    const auto modalBefore = modalManager->getNumModalComponents();
    bool called = false;
    // A SafePointer turns null when the editor is deleted, so the callback can be run afterwards
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> guard (&editor);

    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withTitle ("Title").withMessage ("Message").withButton ("OK"),
                                  [guard, &called] (int) { called = guard != nullptr; });
    // The alert is opened through a static JUCE call, so the editor does not know about it.
    // Tracking it, while it is still the topmost modal component, makes the closing editor dismiss
    // it.
    editor.getModals().track (juce::Component::getCurrentlyModalComponent());
    ASSERT_EQ (modalManager->getNumModalComponents(), modalBefore + 1);

    fixture.closeEditor();
    // A callback still queued would run here, so called is declared outside it and read only
    // afterwards.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (modalManager->getNumModalComponents(), modalBefore);
    EXPECT_FALSE (called);
}

TEST (TmvUserInterface, OpensAndClosesRepeatedlyDecodingTheResourcesOnce)
{
    // The first editor of the ensemble decodes the images and the typeface; later ones reuse them.
    // The times are recorded for a person to read, never compared with a bound (a loaded or
    // instrumented machine is slower).
    tmvtest::EditorFixture fixture (3, false);
    // Empties the cache first, so the first opening has to decode no matter what earlier code left
    // loaded.
    releaseGuiResources();
    const auto decodedBefore = guiResourcesDecodeCount();
    const auto first = juce::Time::getMillisecondCounterHiRes();
    fixture.openEditor();
    fixture.closeEditor();
    const auto firstCycle = juce::Time::getMillisecondCounterHiRes() - first;
    // Closing the editor does not release the images while the three processors live, which is
    // what the loop below depends on.
    EXPECT_EQ (guiResourcesDecodeCount(), decodedBefore + 1);
    RecordProperty ("first-open-close-ms", juce::String (firstCycle, 3).toStdString());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    constexpr int cycles = 10;

    for (int i = 0; i < cycles; ++i)
    {
        auto& editor = fixture.openEditor();
        EXPECT_GT (editor.getWidth(), 0) << "cycle " << i;
        fixture.closeEditor();
    }

    EXPECT_EQ (guiResourcesDecodeCount(), decodedBefore + 1) << "reopening decodes nothing";
    // The difference covers all ten passes, so the recorded figure is an average for one opening
    // and closing.
    const auto perCycle = (juce::Time::getMillisecondCounterHiRes() - start) / cycles;
    RecordProperty ("open-close-ms", juce::String (perCycle, 3).toStdString());
}

TEST (TmvUserInterface, EmptyEditorGolden)
{
    tmvtest::EditorFixture fixture (2);
    auto& editor = *fixture.editor();
    // The size is part of the golden image's name, so the two have to be changed together.
    editor.setSize (1350, 800);
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (editor), "empty-editor-1350x800");
}

/** The editor's instance module stack. */
TmvModulesComponent& modulesOf (TmvUserInterface& editor)
{
    // The controls are dereferenced without a check, so an instance must be shown in the editor.
    return editor.getInstanceControls().getControls()->getModules();
}

TmvInstanceHeaderComponent& headerOf (TmvUserInterface& editor)
{
    // The cast gives null for a header of another type, and that null is dereferenced, so this
    // works only while the module stack uses this header class.
    return *dynamic_cast<TmvInstanceHeaderComponent*> (modulesOf (editor).getHeader());
}

/** The second row of the instance list. */
TmvInstanceListHeaderComponent& rowOf (TmvUserInterface& editor)
{
    // Rows count from 0, so the fixture needs at least two instances.
    return *editor.getInstanceList().getList().getRow (1);
}

/** The list's switches of all instances. */
TmvListGlobalControls& allOf (TmvUserInterface& editor)
{
    return editor.getInstanceList().getGlobalControls();
}

MixerChannelComponent& stripOf (TmvUserInterface& editor, int index)
{
    return *editor.getGlobalColumn()->getMixer().getStrip (index);
}

/** A stored value as text: blobs in base 64, arrays item by item. */
std::string textOf (const juce::var& value)
{
    // Blobs and arrays are handled before the general case, because the text JUCE gives an array
    // does not show its items. A change to one item would go unnoticed. An array of 1 and 0
    // becomes "[1;0;]".
    if (const auto* blob = value.getBinaryData())
        return blob->toBase64Encoding().toStdString();

    if (const auto* items = value.getArray())
    {
        std::string text = "[";

        for (const auto& item : *items)
            text += textOf (item) + ";";

        return text + "]";
    }

    return value.toString().toStdString();
}

/** Every value an on/off switch of the editor writes: each instance's bypass, solo, mute, input
    offset bypass and prelisten, room simulator switches and air absorption, the ensemble's mixer,
    the ER morphing setting, and whether the shown input offset detection runs. */
std::string switchValuesOf (tmvtest::EditorFixture& fixture)
{
    // The values are joined into one string, so a single comparison shows whether any switch
    // moved, including one that the click was not aimed at.
    std::string values;

    for (int i = 0; i < fixture.numProcessors(); ++i)
    {
        const auto& set = fixture.processor (i).getInstanceParameters();

        for (const auto* d : { &Parameters::bypass, &Parameters::solo, &Parameters::mute, &Parameters::inputOffsetBypass,
                               &Parameters::inputOffsetPrelisten, &Parameters::roomSimulatorSetup,
                               &Parameters::airAbsorption })
            values += textOf (set.getValue (*d)) + ",";

        values += " ";
    }

    values += textOf (globalSet().getValue (Parameters::microphoneMixerParameters));
    const auto& settings = getPluginInstanceDatabase()->getGlobalProcessor()->getSettings();
    values += settings.getErMorphing() ? " morphing" : " no morphing";
    // Detection is not read from a parameter here but from its blinking button, so the fixture
    // must have an editor open.
    values += modulesOf (*fixture.editor()).getInputOffset().getDetectButton().isBlinking() ? " detecting" : "";
    return values;
}

// find is called once the editor exists, because every row builds a new one. inPreferences
// defaults to false, so only the switch on the panel has to name it.
struct SwitchRow
{
    const char* what;
    std::function<juce::Button&(TmvUserInterface&)> find;
    bool inPreferences = false;
};

TEST (TmvUserInterface, AClickedSwitchKeepsNoFocusSoReturnAndSpaceLeaveEverySwitchAlone)
{
    using Editor = TmvUserInterface;
    // Each lambda spells out its reference return type. Without it the type would be deduced as a
    // value, and a button cannot be copied.
    const SwitchRow rows[] = {
        { "header bypass", [] (Editor& e) -> juce::Button& { return headerOf (e).getOnOffButton(); } },
        { "header solo", [] (Editor& e) -> juce::Button& { return headerOf (e).getSoloButton(); } },
        { "header mute", [] (Editor& e) -> juce::Button& { return headerOf (e).getMuteButton(); } },
        { "list row bypass", [] (Editor& e) -> juce::Button& { return rowOf (e).getOnOffButton(); } },
        { "list row solo", [] (Editor& e) -> juce::Button& { return rowOf (e).getSoloButton(); } },
        { "list row mute", [] (Editor& e) -> juce::Button& { return rowOf (e).getMuteButton(); } },
        { "all on/off", [] (Editor& e) -> juce::Button& { return allOf (e).getOnOffButton(); } },
        { "all solo", [] (Editor& e) -> juce::Button& { return allOf (e).getSoloButton(); } },
        { "all mute", [] (Editor& e) -> juce::Button& { return allOf (e).getMuteButton(); } },
        { "mixer solo", [] (Editor& e) -> juce::Button& { return stripOf (e, 0).getSoloButton(); } },
        { "mixer mute", [] (Editor& e) -> juce::Button& { return stripOf (e, 1).getMuteButton(); } },
        { "DIRECT SIGNAL on/off",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getDirectSignal().getOnOffButton(); } },
        { "DIRECT SIGNAL position",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getDirectSignal().getPositionButton(); } },
        { "EARLY REFL on/off",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getEarlyReflections().getOnOffButton(); } },
        { "INPUT OFFSET on/off",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getInputOffset().getOnOffButton(); } },
        { "PRELISTEN",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getInputOffset().getPrelistenButton(); } },
        { "AUTO-DETECT", [] (Editor& e) -> juce::Button& { return modulesOf (e).getInputOffset().getDetectButton(); } },
        { "AIR ABSORPTION",
          [] (Editor& e) -> juce::Button& { return modulesOf (e).getSoundSourceSetup().getAirAbsorptionToggle(); } },
        { "ER morphing", [] (Editor& e) -> juce::Button& { return e.getPreferences().getMorphingToggle(); }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A new fixture for each row keeps one click from affecting the next. Its three instances
        // provide the second list row that rowOf asks for.
        tmvtest::EditorFixture fixture (3);
        auto& editor = *fixture.editor();
        editor.setSize (1350, 800);
        editor.setVisible (true);
        // The driver sends its events through the native window, so real focus handling takes part
        // instead of a direct call to the button.
        editor.addToDesktop (0);
        tmvtest::PeerDriver driver (editor);

        // The toolbar's button keeps the focus its click gave it; the keys then close the panel.
        if (row.inPreferences)
            driver.click (editor.getToolbar().getPreferencesButton());

        auto& button = row.find (editor);
        // A hidden button would never receive the click, so this separates a panel that did not
        // open from a switch that did not react.
        ASSERT_TRUE (button.isShowing());
        const auto before = switchValuesOf (fixture);
        driver.click (button);
        const auto afterClick = switchValuesOf (fixture);
        // Without a visible change here the comparison after the keys would hold for a switch that
        // never worked.
        ASSERT_NE (afterClick, before) << "the click switches";

        driver.key (juce::KeyPress::returnKey);
        driver.key (juce::KeyPress::spaceKey);
        EXPECT_EQ (switchValuesOf (fixture), afterClick) << "Return and space switch nothing more";
        // The click must not leave the focus on the button, since a focused one would answer the
        // next key press.
        EXPECT_FALSE (button.hasKeyboardFocus (false));
        // Refusing focus altogether would also pass the checks before this, but it would shut out
        // keyboard users.
        EXPECT_TRUE (button.getWantsKeyboardFocus()) << "Tab still reaches it";
    }
}
} // namespace
