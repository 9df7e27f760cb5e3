/*
 * Checks the panel that shows a preset file's title and three editable texts and writes edits back
 * to that file. The tests put preset files on disk with PresetTree, hand one to setPresetFile,
 * change a label and read the file again with ReadBack. The file shown last is the target of an
 * edit, so the tests cover what happens when there is none, when it fails to load, and when
 * someone else has saved over it. The last test adds a processor whose preset manager holds the
 * same preset.
 */
#include "PresetTestSupport.h"
#include "support/BlockingFifo.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/CoreTestHelpers.h"
#include "core/TmvAudioProcessor.h"
#include "ui/presets/TmvPresetComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace presettest;

namespace
{
// Stands in for typing: the synchronous notification runs the label's listeners before setText
// returns, so a test can read the file on the next line. A text equal to the current one notifies
// nobody, so the tests pass a different one.
void edit (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::sendNotificationSync);
}

TEST (TmvPresetComponent, LayoutOfTheTitleAndTheThreeTexts)
{
    TmvPresetComponent details;
    details.setSize (241, 362);
    EXPECT_EQ (details.getTitleLabel().getBounds(), juce::Rectangle<int> (8, 6, 225, 20));
    // The text labels are centred in the width of 241 (10 + 221 + 10) and follow each other at
    // steps of 51: 62, 113, 164.
    EXPECT_EQ (details.getInstrumentLabel().getBounds(), juce::Rectangle<int> (10, 62, 221, 18));
    EXPECT_EQ (details.getLibraryLabel().getBounds(), juce::Rectangle<int> (10, 113, 221, 18));
    EXPECT_EQ (details.getMicrophonePositionLabel().getBounds(), juce::Rectangle<int> (10, 164, 221, 18));
    EXPECT_EQ (details.getRowArea (2), juce::Rectangle<int> (6, 128, 229, 50));
}

TEST (TmvPresetComponent, TheShownPresetIsNotReadAgain)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", 0.0, "First");
    const auto y = tree.add ("Strings/Y.tmv2preset");
    TmvPresetComponent details;
    details.setPresetFile (x);
    EXPECT_EQ (details.getTitleLabel().getText(), "X");
    EXPECT_EQ (details.getLibraryLabel().getText(), "First");

    // Overwrites the file behind the panel's back, so the label tells whether the file was read
    // again.
    tree.add ("Strings/X.tmv2preset", 0.0, "Second");
    details.setPresetFile (x);
    EXPECT_EQ (details.getLibraryLabel().getText(), "First") << "the same file again reads nothing";

    // Showing another file in between makes X a new choice, and its current content is loaded.
    details.setPresetFile (y);
    details.setPresetFile (x);
    EXPECT_EQ (details.getLibraryLabel().getText(), "Second");
}

TEST (TmvPresetComponent, AnEditBeforeAnyPresetChangesNothingOnDisk)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", 0.0, "First");
    TmvPresetComponent details;
    EXPECT_FALSE (details.getLibraryLabel().isEnabled());
    // Setting the text from code notifies listeners even on a disabled label, so this drives the
    // edit handling with no preset shown.
    edit (details.getLibraryLabel(), "Edited");
    EXPECT_EQ (ReadBack (x).record.getLibrary(), "First");
    // X is still the only file in the tree, so the edit did not create one either.
    EXPECT_EQ (tree.root.findChildFiles (juce::File::findFiles, true).size(), 1);
}

TEST (TmvPresetComponent, AnEditKeepsDataSavedOverTheFileSinceItWasShown)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", -3.0, "Old");
    TmvPresetComponent details;
    details.setPresetFile (x);

    // Another instance saves over X while it is shown.
    auto processor = tmvtest::makeProcessor();
    // The file was made with -3 and the panel loaded it then. Had the edit written back the data
    // from that load, -3 would replace the -9 saved here.
    processor->getInstanceParameters().setValue (Parameters::outputGain, -9.0);
    auto target = x;
    ASSERT_TRUE (processor->getPluginInstance().getPresetManager()->savePreset (target).wasOk());

    edit (details.getLibraryLabel(), "New Library");
    const ReadBack back (x);
    ASSERT_TRUE (back.ok);
    EXPECT_DOUBLE_EQ (back.outputGain, -9.0) << "the newer data stays";
    EXPECT_EQ (back.record.getLibrary(), "New Library");
    EXPECT_EQ (back.record.getInstrument(), "Instrument of Strings/X.tmv2preset") << "the three texts as shown";
}

TEST (TmvPresetComponent, AfterAFailedLoadAnEditWritesNothing)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", 0.0, "Kept");
    const auto y = tree.root.getChildFile ("Strings/Y.tmv2preset");
    ASSERT_TRUE (y.replaceWithText ("no preset"));
    TmvPresetComponent details;
    details.setPresetFile (x);
    // X was shown just before, so the failed load must also drop X as the target of edits. If it
    // stayed, the edit below would land in X.
    details.setPresetFile (y);
    EXPECT_FALSE (details.isShowingPreset());
    EXPECT_FALSE (details.getLibraryLabel().isEnabled());

    edit (details.getLibraryLabel(), "Edited");
    EXPECT_EQ (ReadBack (x).record.getLibrary(), "Kept");
    EXPECT_EQ (y.loadFileAsString(), "no preset");

    // Showing the same file again reads nothing, so this works only if the failed load made the
    // panel forget X.
    details.setPresetFile (x);
    EXPECT_TRUE (details.getLibraryLabel().isEnabled()) << "the good preset can be shown again";
}

TEST (TmvPresetComponent, AFifoClickedInTheMenuShowsNothingAtOnce)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", 0.0, "Kept");
    // Opening a named pipe for reading normally waits for a writer, so a plain load would hang the
    // message thread here.
    const tmvtest::BlockingFifo fifo (tree.root.getChildFile ("Strings/Pipe.tmv2preset"));
    ASSERT_TRUE (fifo.isMade());
    TmvPresetComponent details;
    details.setPresetFile (x);

    // The clock starts once X is shown, so only the pipe's turn counts towards the limit of one
    // second.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    details.setPresetFile (fifo.getFile());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_FALSE (fifo.wasReleased());
    EXPECT_FALSE (details.isShowingPreset());
    // The title of X must not stay behind either.
    EXPECT_TRUE (details.getTitleLabel().getText().isEmpty());
}

TEST (TmvPresetComponent, AnInstanceOnTheEditedPresetSavesTheEditedTexts)
{
    PresetTree tree;
    const auto x = tree.add ("Strings/X.tmv2preset", 0.0, "Old");
    auto processor = tmvtest::makeProcessor();
    auto& manager = *processor->getPluginInstance().getPresetManager();
    ASSERT_TRUE (manager.loadPreset (x).wasOk());

    TmvPresetComponent details;
    details.setPresetFile (x);
    edit (details.getLibraryLabel(), "Edited");
    // The panel was never handed this manager, yet the manager's current preset has the new text
    // without loading the file again.
    EXPECT_EQ (manager.getCurrentPreset().getLibrary(), "Edited");

    auto target = x;
    // Saving writes the manager's own texts, so a manager still holding "Old" would undo the edit
    // on disk.
    ASSERT_TRUE (manager.savePreset (target).wasOk());
    EXPECT_EQ (ReadBack (x).record.getLibrary(), "Edited") << "SAVE AS after the edit keeps it";
}
} // namespace
