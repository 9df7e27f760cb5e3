/*
 * Drives the preset menu inside an editor against a folder of preset files built for each test.
 * Every test makes its PresetTree before the MenuFixture and opens the menu after both, so on
 * leaving the menu is destroyed first, then the editor, then the tree. The columns fill in the
 * background and selections arrive as messages, so a test calls settle() before it reads what the
 * lists hold. Timer ticks, button clicks and double clicks are called directly instead of being
 * waited for.
 */
#include "PresetTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"
#include "ui/list/ListTestSupport.h"

#include "core/TmvAudioProcessor.h"
#include "ui/TmvUserInterface.h"
#include "ui/presets/TmvPresetMenu.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tmv;
using namespace presettest;

namespace
{
/** An editor with an anchor where the header's "..." button would be. */
struct MenuFixture
{
    MenuFixture() : fixture (1)
    {
        editor().setSize (1350, 800);
        // The top edge at y = 543 is what the menu is placed against: with a gap of 6 and a height
        // of 400 it starts at y = 137.
        anchor.setBounds (856, 543, 29, 29);
        editor().addAndMakeVisible (anchor);
    }

    // The caller owns the menu and must let it go before the fixture, whose anchor and editor it
    // was given. An empty file opens it with no current preset.
    std::unique_ptr<TmvPresetMenu> open (const juce::File& current = {})
    {
        auto menu = std::make_unique<TmvPresetMenu> (anchor, editor(), fixture.processor (0).getPluginInstance(), current);
        editor().addAndMakeVisible (*menu);
        // Called by hand because the editor already has its size: nothing else here would tell the
        // menu to place itself.
        menu->componentMovedOrResized (editor(), true, true);
        return menu;
    }

    TmvUserInterface& editor() { return *fixture.editor(); }
    ParameterSet& set() { return fixture.processor (0).getInstanceParameters(); }

    // Declared before the anchor, so the anchor is destroyed first and leaves its parent while the
    // editor still exists.
    tmvtest::EditorFixture fixture;
    juce::Component anchor;
};

/** Lets the scans end and the posted selections arrive, with a bound. */
void settle (TmvPresetMenu& menu)
{
    // One round is not enough: a selection delivered by the queue can start the scan of the next
    // column, which then has to end as well. Each wait is limited to 5 s, so the whole call to
    // about 20 s.
    for (int round = 0; round < 4; ++round)
    {
        // A fatal assertion in a helper leaves only the helper: after a timeout the test is marked
        // as failed but the caller goes on.
        ASSERT_TRUE (tmvtest::pumpMessagesUntil ([&] { return ! menu.isStillLoading(); }, 5000));
        tmvtest::drainMessageQueue();
    }
}

// Gives the names in a fixed order, so that a comparison does not depend on how the list sorts
// folders and presets.
juce::StringArray namesIn (juce::DirectoryContentsList& list)
{
    juce::StringArray names;

    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());

    // Case counts here, so "Strings" comes before "strings" and the two never swap places.
    names.sort (false);
    return names;
}

TEST (TmvPresetMenu, BoundsSitAboveTheAnchorOverTheStage)
{
    // The expected x is half of the spare width plus 25: (1350 - 800) / 2 + 25 = 300. The y is the
    // anchor's top less 6 and 400, here exactly 0. In the third line only 294 pixels remain above
    // the anchor, so the height shrinks and y stays at 0.
    EXPECT_EQ (TmvPresetMenu::boundsFor (1350, 406), juce::Rectangle<int> (300, 0, 800, 400));
    EXPECT_EQ (TmvPresetMenu::boundsFor (1350, 549), juce::Rectangle<int> (300, 143, 800, 400));
    EXPECT_EQ (TmvPresetMenu::boundsFor (1000, 300), juce::Rectangle<int> (125, 0, 800, 294)) << "less room above";

    PresetTree tree;
    MenuFixture f;
    auto menu = f.open();
    EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (300, 543 - 6 - 400, 800, 400));
    // Relative to the menu: the first column keeps 5 pixels at the left and the details 5 at the
    // right (554 + 241 = 795), and both end 5 above the bottom (33 + 362 = 395).
    EXPECT_EQ (menu->getColumn (0).getBounds(), juce::Rectangle<int> (5, 33, 180, 362));
    EXPECT_EQ (menu->getDetails().getBounds(), juce::Rectangle<int> (554, 33, 241, 362));

    // The anchor has to move before the resize, because the menu reads its position while the
    // editor resizes. The new place is (1600 - 800) / 2 + 25 = 425 and 843 - 6 - 400 = 437.
    f.anchor.setTopLeftPosition (981, 843);    // the editor lays out its children first
    f.editor().setSize (1600, 1100);
    EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (425, 437, 800, 400)) << "follows the editor";
    settle (*menu);
}

// Two folders and the preset itself use up the three columns, so each level has a column in which
// it can be selected.
TEST (TmvPresetMenu, OpensAtATwoDeepPresetAndSelectsItsColumns)
{
    PresetTree tree;
    tree.add ("Brass/Horns.tmv2preset");
    const auto preset = tree.add ("Strings/Solo/Violin.tmv2preset");
    tree.add ("Strings/Solo/Viola.tmv2preset");
    tree.add ("Strings/Tutti.tmv2preset");
    MenuFixture f;
    auto menu = f.open (preset);
    EXPECT_EQ (menu->getDetails().getTitleLabel().getText(), "Violin") << "the details at once";

    settle (*menu);
    // A tick by hand after the first scans have ended makes the result independent of the timer's
    // interval. The second settle() covers the columns that the new selections fill. With
    // everything selected the timer must have stopped.
    menu->timerCallback();
    settle (*menu);
    EXPECT_FALSE (menu->isTimerRunning());
    EXPECT_EQ (menu->getColumn (0).getSelectedFile(), tree.root.getChildFile ("Strings"));
    EXPECT_EQ (menu->getColumn (1).getSelectedFile(), tree.root.getChildFile ("Strings/Solo"));
    EXPECT_EQ (menu->getColumn (2).getSelectedFile(), preset);
    EXPECT_EQ (namesIn (menu->getList (1)), juce::StringArray ("Solo", "Tutti.tmv2preset"));
    EXPECT_EQ (namesIn (menu->getList (2)), juce::StringArray ("Viola.tmv2preset", "Violin.tmv2preset"));
}

// With three folders above it the preset would need a fourth column. Its details still appear, but
// no column may be left with a partial selection.
TEST (TmvPresetMenu, AThreeDeepPresetIsShownButReachableInNoColumn)
{
    PresetTree tree;
    const auto deep = tree.add ("Strings/Solo/Old/Deep.tmv2preset");
    tree.add ("Strings/Solo/Violin.tmv2preset");
    MenuFixture f;
    auto menu = f.open (deep);
    EXPECT_EQ (menu->getDetails().getTitleLabel().getText(), "Deep");
    settle (*menu);
    menu->timerCallback();
    EXPECT_EQ (menu->getColumn (0).getNumSelectedFiles(), 0);

    // Column 3 lists only presets: the folder holding the deep one is not there.
    menu->getColumn (0).setSelectedFile (tree.root.getChildFile ("Strings"));
    settle (*menu);
    menu->getColumn (1).setSelectedFile (tree.root.getChildFile ("Strings/Solo"));
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (2)), juce::StringArray ("Violin.tmv2preset"));
}

// Covers a preset lying directly in the top folder, and two folders whose names differ only in
// case. The second part needs a file system that tells cases apart, otherwise both names would
// lead to one folder.
TEST (TmvPresetMenu, TheFirstColumnListsFoldersAndPresetsOfThePresetsFolderAndTellsCasesApart)
{
    PresetTree tree;
    const auto loose = tree.add ("Loose.tmv2preset");
    tree.add ("Strings/A.tmv2preset");
    tree.add ("strings/b.tmv2preset");
    MenuFixture f;
    auto menu = f.open (loose);
    settle (*menu);
    menu->timerCallback();
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (0)), juce::StringArray ("Loose.tmv2preset", "Strings", "strings"));
    EXPECT_EQ (menu->getColumn (0).getSelectedFile(), loose);

    menu->getColumn (0).setSelectedFile (tree.root.getChildFile ("Strings"));
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (1)), juce::StringArray ("A.tmv2preset"));
    menu->getColumn (0).setSelectedFile (tree.root.getChildFile ("strings"));
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (1)), juce::StringArray ("b.tmv2preset"));

    // A preset in column 2 empties column 3 and shows its details.
    menu->getColumn (1).setSelectedFile (tree.root.getChildFile ("strings/b.tmv2preset"));
    settle (*menu);
    EXPECT_EQ (menu->getList (2).getNumFiles(), 0);
    EXPECT_EQ (menu->getDetails().getTitleLabel().getText(), "b");
}

TEST (TmvPresetMenu, PresetsAndFoldersWhoseNamesAreNotUtf8AreLeftOut)
{
    PresetTree tree;
    const auto good = tree.add ("Strings/Good.tmv2preset");
    tree.add ("Loose.tmv2preset");
    juce::MemoryBlock presetBytes;
    // The odd files get the bytes of a working preset, so that only their names can be the reason
    // for leaving them out.
    ASSERT_TRUE (good.loadFileAsData (presetBytes));

    // Names written by another system in Latin-1: made from raw bytes, as JUCE cannot name them.
    const auto rawPath = [&tree] (const char* relative) { return tree.root.getFullPathName().toStdString() + "/" + relative; };
    // Goes through POSIX calls to keep the path's bytes as they are. The assertion inside leaves
    // just the lambda, so a file that cannot be opened is reported and the test continues.
    const auto writeRaw = [&presetBytes] (const std::string& path) {
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0) << path;
        EXPECT_EQ (::write (fd, presetBytes.getData(), presetBytes.getSize()), (ssize_t) presetBytes.getSize());
        ::close (fd);
    };
    // A hex escape runs on for as long as hex digits follow, so each one here is followed by a
    // letter beyond f. The byte e4 would open a three-byte UTF-8 sequence, but an ASCII letter
    // comes next, which makes the name invalid.
    writeRaw (rawPath ("Strings/Pr\xe4sent.tmv2preset"));
    writeRaw (rawPath ("Gr\xfcn.tmv2preset"));
    // A folder that carries the preset extension, so neither the folder nor the preset branch may
    // let it through.
    ASSERT_EQ (::mkdir (rawPath ("H\xf6rner.tmv2preset").c_str(), 0755), 0);
    ASSERT_EQ (::mkdir (rawPath ("Bl\xe4ser").c_str(), 0755), 0);
    // The preset's own name is valid; it is out of reach because its folder is not listed.
    writeRaw (rawPath ("Bl\xe4ser/Horn.tmv2preset"));

    MenuFixture f;
    auto menu = f.open();
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (0)), juce::StringArray ("Loose.tmv2preset", "Strings"));

    menu->getColumn (0).setSelectedFile (tree.root.getChildFile ("Strings"));
    settle (*menu);
    EXPECT_EQ (namesIn (menu->getList (1)), juce::StringArray ("Good.tmv2preset"));
}

TEST (TmvPresetMenu, ADoubleClickLoadsAPresetAndHidesTheMenuAndAFolderDoesNothing)
{
    PresetTree tree;
    // The gain of -7 serves as a mark: finding it in the parameters later proves that the content
    // was loaded and not just the path stored.
    const auto preset = tree.add ("Strings/Violin.tmv2preset", -7.0);
    MenuFixture f;
    auto menu = f.open();
    settle (*menu);

    menu->fileDoubleClicked (tree.root.getChildFile ("Strings"));
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (f.set().getString (Parameters::preset).isEmpty());

    menu->fileDoubleClicked (preset);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_EQ (f.set().getString (Parameters::preset), preset.getFullPathName());
    EXPECT_DOUBLE_EQ (f.set().getDouble (Parameters::outputGain), -7.0);
}

TEST (TmvPresetMenu, AFailedLoadSaysWhyAndKeepsTheMenuOpen)
{
    PresetTree tree;
    const auto broken = tree.root.getChildFile ("Strings/Broken.tmv2preset");
    // create() also makes the missing parent folder, which replaceWithText() then relies on.
    ASSERT_TRUE (broken.create().wasOk());
    ASSERT_TRUE (broken.replaceWithText ("no preset"));
    MenuFixture f;
    auto menu = f.open();
    settle (*menu);

    menu->fileDoubleClicked (broken);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (f.set().getString (Parameters::preset).isEmpty());
    // The alert is reached as the current modal component, since the menu hands out no pointer to
    // it. The cast also fails if some other component is modal.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getDescription(), "Load preset. Not a PresetFile");
    EXPECT_EQ (f.editor().getModals().getNumOpen(), 1);
    // Closes the alert and lets pending messages run while the menu and the editor still exist.
    f.editor().getModals().dismissAll();
    tmvtest::drainMessageQueue();
}

TEST (TmvPresetMenu, DestroyingTheMenuDuringAScanIsSafe)
{
    PresetTree tree;

    for (int i = 0; i < 40; ++i)
        tree.root.getChildFile ("Folder " + juce::String (i)).createDirectory();

    MenuFixture f;

    for (int round = 0; round < 5; ++round)
    {
        // The folder exists but the preset does not. No message is pumped between opening and
        // destroying, so the menu goes away before it can handle any result; five rounds vary the
        // timing.
        auto menu = f.open (tree.root.getChildFile ("Folder 3/missing.tmv2preset"));
        menu.reset();
    }

    auto menu = f.open();
    settle (*menu);
    // A menu opened after those rounds must still list all 40 folders.
    EXPECT_EQ (menu->getList (0).getNumFiles(), 40);
}

TEST (TmvPresetMenu, CloseHidesTheMenu)
{
    PresetTree tree;
    MenuFixture f;
    auto menu = f.open();
    menu->buttonClicked (&menu->getCloseButton());
    EXPECT_FALSE (menu->isVisible());
    // Closing only hides the menu: the object lives on and its loading must still come to an end.
    settle (*menu);
}

TEST (TmvPresetMenu, MenuGolden)
{
    PresetTree tree;
    tree.add ("Brass/Horns.tmv2preset");
    tree.add ("Strings/Solo/Violin.tmv2preset", 0.0, "Orchestral Strings");
    tree.add ("Strings/Solo/Viola.tmv2preset");
    tree.add ("Strings/Tutti.tmv2preset");
    tree.add ("Woodwinds/Flutes.tmv2preset");
    MenuFixture f;
    auto menu = f.open (tree.root.getChildFile ("Strings/Solo/Violin.tmv2preset"));
    settle (*menu);
    // The tick and the second settle() come before rendering, so that the picture shows the
    // finished selection in all columns and not a state that depends on timing.
    menu->timerCallback();
    settle (*menu);
    tmvtest::expectMatchesGolden (listtest::renderInEditor (*menu), "preset-menu-800x400");
}
} // namespace
