/*
 * Exercises the header strip of one instance: layout, preset label, saving, the preset menu, and
 * the switches and name it writes to the parameter set. The strip shows outside changes when its
 * timer ticks, so tests set a parameter, call the timer callback and then read the strip. Saving
 * normally goes through a file dialog; here a chooser that answers at once takes its place, so a
 * save runs straight through to the written file or to an alert. Alerts and clicks finish through
 * the message queue, which tests drain before they look at the result.
 */
#include "support/FakeEditorContext.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"
#include "ui/list/ListTestSupport.h"
#include "ui/presets/PresetTestSupport.h"

#include "ui/instance/TmvInstanceHeaderComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/presets/TmvPresetMenu.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace listtest;
using presettest::PresetTree;

namespace
{
/** A header of the first instance in the editor, where the instance controls put it. */
struct HeaderFixture
{
    // The header always belongs to the first instance; the count only decides how many others
    // stand in the list beside it.
    explicit HeaderFixture (int instances = 2) : fixture (instances)
    {
        // The header under test stands alone over the editor: the stack's own header goes.
        fixture.editor()->getInstanceControls().getControls()->getModules().setHeader (nullptr);
        header = std::make_unique<TmvInstanceHeaderComponent> (instanceOf (fixture, 0), *fixture.editor(),
                                                               &fixture.editor()->getWatcher());
        header->setBounds (310, 542, 676, 30);
        fixture.editor()->addAndMakeVisible (*header);
        // Takes the place of the file dialog: it notes the folder offered and answers at once with
        // nextChoice, which a test must set before it calls saveAs. The lambda keeps a pointer to
        // this fixture, so the fixture must stay where it was built.
        header->setSaveChooser ([this] (const juce::File& start, std::function<void (const juce::File&)> done) {
            startFolders.add (start.getFullPathName());
            done (nextChoice);
        });
    }

    ~HeaderFixture()
    {
        // Alerts still open are closed and their queued callbacks delivered while the header and
        // the editor are alive; the members are destroyed only after this body.
        fixture.editor()->getModals().dismissAll();
        tmvtest::drainMessageQueue();
    }

    ParameterSet& set() { return setOf (fixture, 0); }

    /** The modal alert showing now, or null. */
    static juce::AlertWindow* alert()
    {
        // The cast also gives null when the modal component is something other than an alert.
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Declared before the header so that it is destroyed after it: the header refers to the editor
    // and to an instance, both of which live in here.
    tmvtest::EditorFixture fixture;
    std::unique_ptr<TmvInstanceHeaderComponent> header;
    juce::StringArray startFolders;
    juce::File nextChoice;
};

TEST (TmvInstanceHeaderComponent, LayoutOfTheStrip)
{
    HeaderFixture f;
    auto& h = *f.header;
    EXPECT_EQ (h.getOnOffButton().getPosition(), juce::Point<int> (0, 1));
    EXPECT_EQ (h.getColourButton().getPosition(), juce::Point<int> (25, 1));
    // Neighbours touch: the name ends at 84 + 160 = 244, where solo starts, and the preset label
    // ends at 346 + 200 = 546, where the browse button starts.
    EXPECT_EQ (h.getNameLabel().getBounds(), juce::Rectangle<int> (84, 6, 160, 18));
    EXPECT_EQ (h.getSoloButton().getPosition(), juce::Point<int> (244, 1));
    EXPECT_EQ (h.getMuteButton().getPosition(), juce::Point<int> (269, 1));
    EXPECT_EQ (h.getPresetLabel().getBounds(), juce::Rectangle<int> (346, 6, 200, 18));
    EXPECT_EQ (h.getBrowseButton().getPosition(), juce::Point<int> (546, 1));
    EXPECT_EQ (h.getSaveButton().getBounds(), juce::Rectangle<int> (571, 1, 70, 29));
    // Bounds are relative to the parent component, so these are not necessarily coordinates within
    // the strip.
    EXPECT_EQ (h.getSwatch().getBounds(), juce::Rectangle<int> (5, 5, 17, 17));
}

TEST (TmvInstanceHeaderComponent, ThePresetLabelShowsTheFileNameWithoutItsExtension)
{
    // clang-format off
    struct Row { const char* text; const char* shown; };
    // Only the last extension is dropped, so "Strings v1.2" keeps its ".2". A backslash is part of
    // the name rather than a folder separator, a name without an extension is shown whole, and an
    // empty path reads "Default".
    const Row rows[] = {
        { "", "Default" },
        { "/p/Strings/Violins.tmv2preset", "Violins" },
        { "/p/Strings v1.2.tmv2preset", "Strings v1.2" },
        { "/p/a\\b.tmv2preset", "a\\b" },
        { "/p/Solo", "Solo" },
    };
    // clang-format on
    HeaderFixture f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // None of these files is created by the test: the label comes from the text of the
        // parameter alone.
        f.set().setValue (Parameters::preset, juce::String (row.text));
        f.header->timerCallback();
        EXPECT_EQ (f.header->getPresetLabel().getText(), row.shown);
    }
}

TEST (TmvInstanceHeaderComponent, SaveStartsInThePresetsFolderOrTheCurrentPresetsFolder)
{
    // Comes first because it provides the presets folder that the start folder is compared with.
    PresetTree tree;
    const auto oneDeep = tree.add ("Strings/Violins.tmv2preset");
    const auto twoDeep = tree.add ("Strings/Solo/Violin.tmv2preset");
    const auto outside = tmvtest::testHome().getChildFile ("Elsewhere/Horns.tmv2preset");
    // The file really exists, so this row tests a preset outside the presets folder and not one
    // that is missing.
    ASSERT_TRUE (outside.create().wasOk());
    const auto user = tree.root.getChildFile ("User");

    // clang-format off
    struct Row { const char* what; juce::String text; juce::File expected; };
    // A preset's own folder is used only if the file exists inside the presets folder, at any of
    // the depths tried here. In the other three cases the result falls back to "User".
    const Row rows[] = {
        { "none", {}, user },
        { "outside", outside.getFullPathName(), user },
        { "missing", tree.root.getChildFile ("Strings/Gone.tmv2preset").getFullPathName(), user },
        { "one deep", oneDeep.getFullPathName(), oneDeep.getParentDirectory() },
        { "two deep", twoDeep.getFullPathName(), twoDeep.getParentDirectory() },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EXPECT_EQ (TmvInstanceHeaderComponent::saveStartFolder (row.text), row.expected);
    }

    // This folder was made beside the tree and not through it, so the test removes it itself.
    outside.getParentDirectory().deleteRecursively();
}

TEST (TmvInstanceHeaderComponent, SaveAppendsTheExtensionAndTheFirstSaveIsListedUnderUser)
{
    PresetTree tree;
    HeaderFixture f;
    const auto user = tree.root.getChildFile ("User");

    // Chosen without an extension, as a user would type it; the header has to complete the name.
    f.nextChoice = user.getChildFile ("Strings");
    f.header->saveAs();
    EXPECT_EQ (f.startFolders[0], user.getFullPathName());
    EXPECT_TRUE (user.isDirectory()) << "created for the dialog";
    EXPECT_TRUE (user.getChildFile ("Strings.tmv2preset").existsAsFile());
    EXPECT_EQ (f.set().getString (Parameters::preset), user.getChildFile ("Strings.tmv2preset").getFullPathName());

    // The ".2" looks like an extension. Replacing it instead of appending would write "Strings
    // v1.tmv2preset", which the check below rules out.
    f.nextChoice = user.getChildFile ("Strings v1.2");
    f.header->saveAs();
    EXPECT_EQ (f.startFolders[1], user.getFullPathName()) << "the current preset's folder";
    EXPECT_TRUE (user.getChildFile ("Strings v1.2.tmv2preset").existsAsFile());
    EXPECT_FALSE (user.getChildFile ("Strings v1.tmv2preset").exists());

    f.header->timerCallback();
    EXPECT_EQ (f.header->getPresetLabel().getText(), "Strings v1.2");

    // The menu lists the "User" folder in its first column.
    f.header->togglePresetMenu();
    auto* menu = dynamic_cast<TmvPresetMenu*> (f.header->getPresetMenu());
    ASSERT_NE (menu, nullptr);
    // The menu fills its lists in the background, so the first column can be read only after
    // loading has ended. The wait gives up after 5000 ms.
    ASSERT_TRUE (tmvtest::pumpMessagesUntil ([&] { return ! menu->isStillLoading(); }, 5000));
    // The tree started without presets, so the "User" folder made by the first save is the sole
    // entry, although it holds two files.
    ASSERT_EQ (menu->getList (0).getNumFiles(), 1);
    EXPECT_EQ (menu->getList (0).getFile (0), user);
}

TEST (TmvInstanceHeaderComponent, AnExistingExtendedFileIsAskedAboutAndCancelWritesNothing)
{
    PresetTree tree;
    const auto existing = tree.add ("User/Strings.tmv2preset", 0.0, "Before");
    HeaderFixture f;
    // The chosen name itself does not exist; only the name with the extension does. The question
    // therefore has to be asked about the completed name.
    f.nextChoice = existing.getSiblingFile ("Strings");

    f.header->saveAs();
    auto* question = HeaderFixture::alert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getNumButtons(), 2);
    // Ending the modal state only queues the result. The header acts on it during the drain, so
    // the checks must come after that.
    question->exitModalState (0);    // "Cancel"
    tmvtest::drainMessageQueue();
    // The old library text is still in the file and the preset parameter is still empty:
    // cancelling changes neither the disk nor the instance.
    EXPECT_EQ (presettest::ReadBack (existing).record.getLibrary(), "Before");
    EXPECT_TRUE (f.set().getString (Parameters::preset).isEmpty());

    // A cancelled question is not remembered, so the same choice asks again, and with a new alert:
    // the earlier pointer must not be used any more.
    f.header->saveAs();
    question = HeaderFixture::alert();
    ASSERT_NE (question, nullptr);
    question->exitModalState (1);    // "Overwrite"
    tmvtest::drainMessageQueue();
    // The library text "Before" is gone, which shows that the file was written anew from the
    // instance.
    EXPECT_EQ (presettest::ReadBack (existing).record.getLibrary(), "");
    EXPECT_EQ (f.set().getString (Parameters::preset), existing.getFullPathName());
}

TEST (TmvInstanceHeaderComponent, AFailedSaveShowsItsResult)
{
    PresetTree tree;
    // A folder that cannot be made (a file stands in its place) refuses the save as an
    // unwritable one does, also for a user whose rights ignore folder modes.
    const auto blocked = tree.root.getChildFile ("Blocked");
    ASSERT_TRUE (blocked.replaceWithText ("a file"));

    HeaderFixture f;
    f.nextChoice = blocked.getChildFile ("Strings.tmv2preset");
    f.header->saveAs();
    auto* failure = HeaderFixture::alert();
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getDescription(), "Save as .... No Write Permission");
    // The parameter is set only by a save that worked, so a failed one leaves the instance without
    // a preset path.
    EXPECT_TRUE (f.set().getString (Parameters::preset).isEmpty());
    EXPECT_EQ (f.fixture.editor()->getModals().getNumOpen(), 1);
}

TEST (TmvInstanceHeaderComponent, TheMenuTogglesAndGoesWithTheHeader)
{
    PresetTree tree;
    HeaderFixture f;
    // The menu is made on first use, so a header that was never asked for it has none.
    EXPECT_EQ (f.header->getPresetMenu(), nullptr);

    // A click on the preset name opens it, "..." hides it, again shows the same menu.
    auto& label = f.header->getPresetLabel();
    // The event is made for the label but handed to the header's own mouseUp, which is where
    // clicks on the name are handled.
    f.header->mouseUp (tmvtest::MouseDriver (label).eventAt ({ 5.0f, 5.0f }));
    juce::Component::SafePointer<juce::Component> menu (f.header->getPresetMenu());
    ASSERT_NE (menu.getComponent(), nullptr);
    EXPECT_TRUE (menu->isVisible());
    // As a child of the editor the menu is not clipped to the 30 px strip, and as the last child
    // it lies in front of everything else.
    EXPECT_EQ (menu->getParentComponent(), f.fixture.editor());
    EXPECT_EQ (f.fixture.editor()->getIndexOfChildComponent (menu), f.fixture.editor()->getNumChildComponents() - 1);

    // triggerClick posts a message instead of calling the handler, hence the drain before the
    // check.
    f.header->getBrowseButton().triggerClick();
    tmvtest::drainMessageQueue();
    EXPECT_FALSE (menu->isVisible());
    f.header->togglePresetMenu();
    EXPECT_TRUE (menu->isVisible());
    // Hiding keeps the component: the same object is shown again, not a second one.
    EXPECT_EQ (f.header->getPresetMenu(), menu.getComponent());

    // The stack rebuilds the header on a selection change; the menu goes with it.
    f.header.reset();
    // The menu sits in the editor's child list, yet it is the header's to delete.
    EXPECT_EQ (menu.getComponent(), nullptr);
}

TEST (TmvInstanceHeaderComponent, TheMenuAndTheAlertsAreThoseOfTheEditorItIsHanded)
{
    PresetTree tree;
    const auto existing = tree.add ("User/Strings.tmv2preset");
    // There is a real editor as well, so the test can tell whether the header turns to the one it
    // was handed or finds another by itself.
    tmvtest::EditorFixture fixture (1);
    tmvtest::FakeEditorContext editor;
    // Declared last and so destroyed first, while the editor context and the instance it refers to
    // still exist.
    TmvInstanceHeaderComponent header (listtest::instanceOf (fixture, 0), editor);
    header.setSaveChooser ([&] (const juce::File&, std::function<void (const juce::File&)> done) { done (existing.getSiblingFile ("Strings")); });

    // Not a child of any editor: the menu is the one the handed editor builds, once, above "...".
    header.togglePresetMenu();
    ASSERT_EQ (editor.presetMenusBuilt, 1);
    EXPECT_EQ (editor.lastMenuAnchor, &header.getBrowseButton());
    EXPECT_EQ (editor.lastMenuInstance, &listtest::instanceOf (fixture, 0));
    ASSERT_NE (header.getPresetMenu(), nullptr);
    EXPECT_EQ (header.getPresetMenu()->getParentComponent(), &editor.getEditorComponent());
    header.togglePresetMenu();
    EXPECT_FALSE (header.getPresetMenu()->isVisible());
    // Hiding must not ask the editor for a menu, so the count stays at one.
    EXPECT_EQ (editor.presetMenusBuilt, 1);

    // The question about an existing file is an alert of that editor.
    header.saveAs();
    EXPECT_EQ (editor.getModals().getNumOpen(), 1);
    EXPECT_EQ (fixture.editor()->getModals().getNumOpen(), 0);
    // The alert is closed and its callback delivered before the header leaves scope.
    editor.getModals().dismissAll();
    tmvtest::drainMessageQueue();
}

TEST (TmvInstanceHeaderComponent, AnInstanceThatHasGoneGetsNoMenu)
{
    tmvtest::EditorFixture fixture (2);
    tmvtest::FakeEditorContext editor;
    TmvInstanceHeaderComponent header (listtest::instanceOf (fixture, 1), editor, &fixture.editor()->getWatcher());
    // The header outlives its instance here and still holds a reference to it, so toggling has to
    // find out that the instance is gone before using it.
    fixture.removeProcessor (1);
    header.togglePresetMenu();
    EXPECT_EQ (header.getPresetMenu(), nullptr);
    EXPECT_EQ (editor.presetMenusBuilt, 0);
}

TEST (TmvInstanceHeaderComponent, TheNumberFollowsTheListAndTheSwitchesAreWritten)
{
    HeaderFixture f (3);
    // Numbers count from 1, so the first row shows 1 and the last of three shows 3.
    EXPECT_EQ (f.header->getNumber(), 1);
    auto& list = listOf (f.fixture).getList();
    // Three rows end at y = 2 + 3 * 30 = 92, so 117 lies below the last one and means the gap at
    // the end.
    list.itemDropped ({ {}, list.getRow (0), { 100, 117 } });    // the first goes last
    // The watcher brings the editor up to date with the new order first; the header's tick then
    // picks up its number.
    f.fixture.editor()->getWatcher().update();
    f.header->timerCallback();
    EXPECT_EQ (f.header->getNumber(), 3);

    f.header->getSoloButton().triggerClick();
    f.header->getOnOffButton().triggerClick();
    tmvtest::drainMessageQueue();
    EXPECT_TRUE (f.set().getBool (Parameters::solo));
    // Clicking the on/off button of an active instance switches it off, which is stored as a
    // bypass of true.
    EXPECT_TRUE (f.set().getBool (Parameters::bypass));

    // The synchronous notification runs the label's handler inside setText, so the parameter can
    // be read at once.
    f.header->getNameLabel().setText ("Violins", juce::sendNotificationSync);
    EXPECT_EQ (f.set().getString (Parameters::pluginInstanceName), "Violins");
}

TEST (TmvInstanceHeaderComponent, HeaderGolden)
{
    HeaderFixture f;
    f.set().setValue (Parameters::pluginInstanceName, juce::String ("Violins"));
    f.set().setValue (Parameters::pluginInstanceColor, juce::String ("ff00aeef"));
    f.set().setValue (Parameters::solo, true);
    f.set().setValue (Parameters::preset, juce::String ("/p/Strings/Violins Legato.tmv2preset"));
    // The values above reach the strip with this tick, so it has to come before the rendering.
    f.header->timerCallback();
    tmvtest::expectMatchesGolden (renderInEditor (*f.header), "instance-header-676x30");
}
} // namespace
