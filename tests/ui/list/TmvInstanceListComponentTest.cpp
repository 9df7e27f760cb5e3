/*
 * Exercises the instance list: reordering by drag, selecting and renaming by key, focus after
 * clicks, and keeping up with changes made by a host thread or a second editor. A drop writes a
 * position index to the dragged instance; the database's order follows from it, and the editor's
 * watcher then brings the rows in line, which tests trigger by calling its update. Texts and
 * colours reach a row through its own timer callback. Tests that depend on keyboard focus put the
 * editor on the desktop and send keys through its window, so that they take the real route.
 */
#include "ListTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "core/CoreTestHelpers.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;
using namespace listtest;

namespace
{
/** Drops the row of the dragged instance at y (list coordinates). */
void dropAt (TmvInstanceListComponent& list, int draggedRow, int x, int y)
{
    auto* row = list.getRow (draggedRow);
    ASSERT_NE (row, nullptr);
    list.itemDropped ({ {}, row, { x, y } });
}

// One drop and its outcome. The y is in list coordinates, and expectedWrites counts the writes to
// the dragged instance's position index, which can happen without a change of order.
struct DropRow
{
    const char* what;
    int draggedRow, y;
    juce::StringArray expectedOrder;
    int expectedWrites;
};

// The gap is the row boundary nearest to y. For y = 85, (85 - 2) / 30 = 2.8 lies in the lower half
// of row 2, so the gap is 3, below the third row. For y = 57 the gap is 2, directly below dragged
// row 1, and nothing is written. For y = 117 the last row meets the end gap 4, which is written
// although the order stays. Left of the list the gap is 0 whatever y says; y = 40 alone would give
// 1.
TEST (TmvInstanceListComponent, DropsWriteThePositionOfTheGap)
{
    // Rows lie at y = 2 + 30 r inside the list (its outline is 2 px).
    const DropRow rows[] = {
        { "first below the third", 0, 85, { "Instance 2", "Instance 3", "Instance 1", "Instance 4" }, 1 },
        { "top half of the first row", 2, 5, { "Instance 3", "Instance 1", "Instance 2", "Instance 4" }, 1 },
        { "below the last row", 0, 132, { "Instance 2", "Instance 3", "Instance 4", "Instance 1" }, 1 },
        { "on its own lower half", 1, 57, { "Instance 1", "Instance 2", "Instance 3", "Instance 4" }, 0 },
        { "the last on its own lower half", 3, 117, { "Instance 1", "Instance 2", "Instance 3", "Instance 4" }, 1 },
        { "left of the list", 3, 40, { "Instance 4", "Instance 1", "Instance 2", "Instance 3" }, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A fresh fixture for each row of the table, so every drop starts from the order 1, 2, 3,
        // 4.
        tmvtest::EditorFixture fixture (4);
        auto& list = listOf (fixture).getList();
        // Has to exist before the drop, and watches the dragged instance only.
        WriteCounter counter (setOf (fixture, row.draggedRow), Parameters::positionIndex.id);
        const auto x = juce::String (row.what) == "left of the list" ? -1 : 100;

        dropAt (list, row.draggedRow, x, row.y);
        // Applies the new order to the rows at once; the checks below would otherwise depend on
        // when the watcher next runs.
        fixture.editor()->getWatcher().update();

        EXPECT_EQ (counter.writes, row.expectedWrites);
        EXPECT_EQ (namesInListOrder(), row.expectedOrder);

        for (int i = 0; i < 4; ++i)
        {
            auto* shown = list.getRow (i);
            ASSERT_NE (shown, nullptr) << "row " << i;
            EXPECT_EQ (shown->getNameLabel().getText(), row.expectedOrder[i]) << "row " << i;
            EXPECT_EQ (shown->getRowIndex(), i) << "the number follows, row " << i;
        }

        // The editor's own instance stays selected on its new row.
        EXPECT_EQ (list.getSelectedRow(), row.expectedOrder.indexOf ("Instance 1"));
    }
}

TEST (TmvInstanceListComponent, TheRowAboveTheGapIsReadFromTheDatabaseWhenScrolledAway)
{
    tmvtest::EditorFixture fixture (30);
    fixture.editor()->setSize (1000, 700);           // 900 px of rows in a 566 px view
    auto& list = listOf (fixture).getList();
    list.getViewport()->setViewPosition (0, 330);
    ASSERT_EQ (list.getViewport()->getViewPositionY(), 330);    // rows before 10 have no component
    // Row 20 starts at 600 px, inside the view that begins at 330, so it has a component to drag.
    auto* dragged = list.getRow (20);
    ASSERT_NE (dragged, nullptr);
    // Kept as text before the drop, because a row component can show another instance after the
    // reordering.
    const auto draggedName = dragged->getNameLabel().getText();

    // Just above the visible rows (the drag passes over the list's top edge): gap 10.
    const juce::Point<int> drop (100, -40);
    ASSERT_EQ (list.getRow (9), nullptr);
    // The value written is the position index of the instance above the gap. Row 9 has no
    // component to ask, so it must come from the database. The order is still untouched here, so
    // fixture index 9 is also row 9.
    EXPECT_EQ (list.positionIndexForDrop (drop), instanceOf (fixture, 9).getPositionIndex());

    list.itemDropped ({ {}, dragged, drop });
    fixture.editor()->getWatcher().update();

    const auto order = namesInListOrder();
    ASSERT_EQ (order.size(), 30);
    // The dragged instance lands directly below the one whose index it was given, and that one
    // keeps its place.
    EXPECT_EQ (order[9], "Instance 10");
    EXPECT_EQ (order[10], draggedName) << "below row 9, not at the end";
}

TEST (TmvInstanceListComponent, OnlyRowsAreAcceptedAndARowBeingRenamedCannotBeDragged)
{
    tmvtest::EditorFixture fixture (2);
    showOnDesktop (*fixture.editor());
    auto& list = listOf (fixture).getList();
    auto* row = list.getRow (1);
    ASSERT_NE (row, nullptr);
    juce::Component stranger;
    // The three parts are the description, the source component and the position. The description
    // is empty in both calls, so the source component alone decides.
    EXPECT_TRUE (list.isInterestedInDragSource ({ {}, row, {} }));
    EXPECT_FALSE (list.isInterestedInDragSource ({ {}, &stranger, {} }));

    EXPECT_TRUE (row->canStartDrag());
    row->getNameLabel().showEditor();
    ASSERT_TRUE (row->getNameLabel().isBeingEdited());
    EXPECT_FALSE (row->canStartDrag());
    // True discards the text, so the editor closes without renaming the instance.
    row->getNameLabel().hideEditor (true);
}

TEST (TmvInstanceListComponent, ReturnEditsTheNameAndTheEditIsWritten)
{
    tmvtest::EditorFixture fixture (2);
    showOnDesktop (*fixture.editor());
    auto& list = listOf (fixture).getList();
    list.selectRow (1);
    // Selecting a row in the list also selects its instance for the whole editor.
    EXPECT_EQ (fixture.editor()->getSelection().getCurrentInstance(), &instanceOf (fixture, 1));

    list.returnKeyPressed (1);
    auto& label = list.getRow (1)->getNameLabel();
    ASSERT_TRUE (label.isBeingEdited());
    label.getCurrentTextEditor()->setText ("Violas");
    // False keeps the typed text, which is what writes it to the parameter set.
    label.hideEditor (false);
    EXPECT_EQ (setOf (fixture, 1).getString (Parameters::pluginInstanceName), "Violas");
}

TEST (TmvInstanceListComponent, UpAndDownMoveTheSelectionFromAnyOrigin)
{
    tmvtest::EditorFixture fixture (3);
    auto& column = listOf (fixture);
    auto& selection = fixture.editor()->getSelection();
    // A component outside the list, passed as the origin of the key: the column must act on arrows
    // wherever they come from.
    auto& elsewhere = fixture.editor()->getGlobalControls();

    // The selection starts on instance 0, the editor's own. Down leads to 1, the next Down to 2,
    // and Up back to 1.
    EXPECT_TRUE (column.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &elsewhere));
    EXPECT_EQ (selection.getCurrentInstance(), &instanceOf (fixture, 1));
    EXPECT_TRUE (column.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &elsewhere));
    EXPECT_TRUE (column.keyPressed (juce::KeyPress (juce::KeyPress::upKey), &elsewhere));
    EXPECT_EQ (selection.getCurrentInstance(), &instanceOf (fixture, 1));

    // An arrow with a modifier, or one to the side, is reported as not handled, so that other
    // components can still use it, and the selection stays.
    EXPECT_FALSE (column.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), &elsewhere));
    EXPECT_FALSE (column.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &elsewhere));
    EXPECT_EQ (selection.getCurrentInstance(), &instanceOf (fixture, 1));
}

TEST (TmvInstanceListComponent, TheEditorPassesArrowsToTheListWhileAnotherPanelHasTheFocus)
{
    tmvtest::EditorFixture fixture (3);
    auto& editor = *fixture.editor();
    showOnDesktop (editor);
    auto& elsewhere = editor.getGlobalControls();
    // A component refuses the focus unless it asks for it, and the test needs a focus holder
    // outside the list.
    elsewhere.setWantsKeyboardFocus (true);
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (elsewhere.hasKeyboardFocus (false));
    ASSERT_NE (editor.getPeer(), nullptr);

    // Given to the window rather than to a component, so the key goes to the focused panel first
    // and has to find its way to the list from there.
    EXPECT_TRUE (editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (editor.getSelection().getCurrentInstance(), &instanceOf (fixture, 1));
    EXPECT_TRUE (elsewhere.hasKeyboardFocus (false)) << "the focus stays where it was";
}

/** Bypass, solo and mute of every instance, in list order, as "bsm" letters, upper case when on. */
std::string switchesOf (tmvtest::EditorFixture& fixture)
{
    // With solo on for the second of three instances this gives "bsm bSm bsm ", including the
    // space after the last group.
    std::string values;

    for (int i = 0; i < fixture.numProcessors(); ++i)
    {
        const auto& set = setOf (fixture, i);
        values += set.getBool (Parameters::bypass) ? 'B' : 'b';
        values += set.getBool (Parameters::solo) ? 'S' : 's';
        values += set.getBool (Parameters::mute) ? 'M' : 'm';
        values += ' ';
    }

    return values;
}

// One sequence of keys: where the focus starts, the arrows pressed, and the row that must be
// selected at the end.
struct KeyWalk
{
    const char* what;
    int clickedRow;     // -1: the focus is given to the list itself
    std::vector<int> arrows;
    int selectedRow;
};

TEST (TmvInstanceListComponent, KeysInTheListNeverSwitchAnInstanceAndReturnRenames)
{
    // Arrows stop at the ends instead of wrapping: Up from row 0 stays at 0, and three Downs from
    // row 0 end at 2. The last walk starts without a click, from the initially selected row 0.
    const KeyWalk walks[] = {
        { "click, Up", 1, { juce::KeyPress::upKey }, 0 },
        { "click, Up past the top", 1, { juce::KeyPress::upKey, juce::KeyPress::upKey }, 0 },
        { "click, Down", 1, { juce::KeyPress::downKey }, 2 },
        { "click, Down past the end", 0, { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey }, 2 },
        { "click, Down, Up", 0, { juce::KeyPress::downKey, juce::KeyPress::upKey }, 0 },
        { "click only", 2, {}, 2 },
        { "arrows from the list", -1, { juce::KeyPress::downKey, juce::KeyPress::downKey }, 2 },
    };

    for (const auto& walk : walks)
    {
        SCOPED_TRACE (walk.what);
        tmvtest::EditorFixture fixture (3);
        auto& editor = *fixture.editor();
        showOnDesktop (editor);
        tmvtest::PeerDriver driver (editor);
        auto& list = listOf (fixture).getList();
        setOf (fixture, 1).setValue (Parameters::solo, true);    // one switch of each state
        const auto before = switchesOf (fixture);

        if (walk.clickedRow >= 0)
        {
            auto* row = list.getRow (walk.clickedRow);
            ASSERT_NE (row, nullptr);
            auto& name = row->getNameLabel();
            driver.click (name, name.getLocalBounds().getCentre());
            // The arrows are counted from here, so a click that selected another row would make
            // the rest of the walk meaningless.
            ASSERT_EQ (list.getSelectedRow(), walk.clickedRow);
        }
        else
        {
            list.grabKeyboardFocus();
        }

        for (auto arrow : walk.arrows)
            driver.key (arrow);

        ASSERT_EQ (list.getSelectedRow(), walk.selectedRow);
        EXPECT_EQ (editor.getSelection().getCurrentInstance(), &instanceOf (fixture, walk.selectedRow));

        // Space and Return would press a switch if one had the focus, so unchanged values show
        // that the focus is on none of them.
        driver.key (juce::KeyPress::spaceKey);
        EXPECT_EQ (switchesOf (fixture), before) << "space";

        driver.key (juce::KeyPress::returnKey);
        EXPECT_EQ (switchesOf (fixture), before) << "Return";
        // Fetched after the arrows, for the row they ended on.
        auto& label = list.getRow (walk.selectedRow)->getNameLabel();
        EXPECT_TRUE (label.isBeingEdited()) << "Return opens the selected row's name";

        driver.key (juce::KeyPress::escapeKey);
        EXPECT_FALSE (label.isBeingEdited());
        // Escape drops the edit, so the default name remains, which counts from 1: row 2 is
        // "Instance 3".
        EXPECT_EQ (setOf (fixture, walk.selectedRow).getString (Parameters::pluginInstanceName),
                   "Instance " + juce::String (walk.selectedRow + 1));
        EXPECT_TRUE (list.getRow (walk.selectedRow)->hasKeyboardFocus (false)) << "the row has the focus back";

        // Once the name is closed, the keys still leave every switch alone.
        for (auto code : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::escapeKey })
        {
            driver.key (code);

            // Return may have opened the name again. It is closed first, or the following space
            // would be typed into the text and never reach the row.
            if (label.isBeingEdited())
                driver.key (juce::KeyPress::escapeKey);
        }

        EXPECT_EQ (switchesOf (fixture), before) << "after the edit";
    }
}

TEST (TmvInstanceListComponent, AfterARenameByReturnTheArrowsAndReturnGoOnInTheList)
{
    tmvtest::EditorFixture fixture (3);
    auto& editor = *fixture.editor();
    showOnDesktop (editor);
    tmvtest::PeerDriver driver (editor);
    auto& list = listOf (fixture).getList();
    auto& first = list.getRow (0)->getNameLabel();
    driver.click (first, first.getLocalBounds().getCentre());

    driver.key (juce::KeyPress::returnKey);
    ASSERT_TRUE (first.isBeingEdited());
    first.getCurrentTextEditor()->setText ("Violins");
    // The first Return opened the name. This one goes to the text editor and confirms, and it must
    // not open the name a second time.
    driver.key (juce::KeyPress::returnKey);
    ASSERT_FALSE (first.isBeingEdited());
    EXPECT_EQ (setOf (fixture, 0).getString (Parameters::pluginInstanceName), "Violins");

    // Sent without another click, so it works only if closing the text editor has given the focus
    // back to the list.
    driver.key (juce::KeyPress::downKey);
    EXPECT_EQ (list.getSelectedRow(), 1);
    driver.key (juce::KeyPress::returnKey);
    EXPECT_TRUE (list.getRow (1)->getNameLabel().isBeingEdited());
    driver.key (juce::KeyPress::escapeKey);
    EXPECT_EQ (switchesOf (fixture), "bsm bsm bsm ");
}

TEST (TmvInstanceListComponent, ClickedSwitchesKeepNoFocusButTabReachesThem)
{
    tmvtest::EditorFixture fixture (3);
    auto& editor = *fixture.editor();
    showOnDesktop (editor);
    tmvtest::PeerDriver driver (editor);
    auto& column = listOf (fixture);
    auto& list = column.getList();
    auto* row = list.getRow (1);
    ASSERT_NE (row, nullptr);

    // A click on a switch writes it once; the keys after it write nothing more.
    auto& globalSolo = column.getGlobalControls().getSoloButton();

    // The last button is not part of a row but stands in the list column's global controls; it
    // must give up the focus just like the others.
    for (auto* button : { static_cast<juce::Button*> (&row->getOnOffButton()), static_cast<juce::Button*> (&row->getSoloButton()),
                          static_cast<juce::Button*> (&row->getMuteButton()), static_cast<juce::Button*> (&globalSolo) })
    {
        SCOPED_TRACE (button->getButtonText());
        driver.click (*button, button->getLocalBounds().getCentre());
        // Taken after the click, since the click itself may change a switch. Only what the keys do
        // afterwards is compared.
        const auto afterClick = switchesOf (fixture);

        for (auto code : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::escapeKey })
        {
            driver.key (code);

            // Return may open the selected row's name. Closing it lets the next key arrive at the
            // list and not in the text. A row without a component gives null here.
            if (auto* shown = list.getRow (list.getSelectedRow()); shown != nullptr && shown->getNameLabel().isBeingEdited())
                driver.key (juce::KeyPress::escapeKey);
        }

        EXPECT_EQ (switchesOf (fixture), afterClick);
        EXPECT_FALSE (button->hasKeyboardFocus (false));
    }

    // Tab moves the focus from the clicked row onto its on/off button, and then Return is the
    // button's.
    driver.click (row->getNameLabel(), row->getNameLabel().getLocalBounds().getCentre());
    // Tab moves on from the focused component, so the row has to hold the focus before it is
    // pressed.
    ASSERT_TRUE (row->hasKeyboardFocus (false));
    driver.key (juce::KeyPress::tabKey);
    ASSERT_TRUE (row->getOnOffButton().hasKeyboardFocus (false));
    // Read here rather than assumed, because the loop above has already clicked this button once.
    const auto bypassed = setOf (fixture, 1).getBool (Parameters::bypass);
    driver.key (juce::KeyPress::returnKey);
    EXPECT_NE (setOf (fixture, 1).getBool (Parameters::bypass), bypassed);
}

TEST (TmvInstanceListComponent, ClickingARowSelectsItsInstanceAndAClickBesideKeepsTheSelection)
{
    tmvtest::EditorFixture fixture (3);
    auto& list = listOf (fixture).getList();
    auto& selection = fixture.editor()->getSelection();
    list.selectRow (2);
    EXPECT_EQ (selection.getCurrentInstance(), &instanceOf (fixture, 2));
    // Clearing the selection has no effect: the editor keeps an instance selected, so the row
    // stays at 2.
    list.deselectAllRows();
    EXPECT_EQ (list.getSelectedRow(), 2);
    // The other direction: a selection made in the editor moves the list's selected row.
    selection.select (&instanceOf (fixture, 0));
    EXPECT_EQ (list.getSelectedRow(), 0);
}

TEST (TmvInstanceListComponent, RowsMatchTheListWhileAHostThreadAddsAndRemoves)
{
    tmvtest::EditorFixture fixture (3);
    auto& list = listOf (fixture).getList();
    auto leaving = fixture.takeProcessor (2);
    // Declared outside the thread, so the processor that remains outlives it and its instance is
    // still in the database for the checks.
    std::vector<std::unique_ptr<TmvAudioProcessor>> kept;
    std::atomic<bool> done { false };

    std::thread host ([&] {
        // One instance leaves, two arrive and the first of those leaves again: 3 - 1 + 2 - 1 = 3.
        leaving.reset();
        kept.push_back (tmvtest::makeProcessor());
        kept.push_back (tmvtest::makeProcessor());
        kept.erase (kept.begin());
        done = true;
    });

    // The rows keep following their instances while the host works.
    while (! tmvtest::pumpMessagesUntil ([&] { return done.load(); }, 5))
        for (int i = 0; i < list.getNumRows(); ++i)
            if (auto* row = list.getRow (i))
                row->timerCallback();
    // After the join this thread may use kept again, and the database no longer changes under the
    // checks.
    host.join();
    fixture.editor()->getWatcher().update();

    ASSERT_EQ (list.getNumRows(), 3);
    auto* database = getPluginInstanceDatabase();

    for (int i = 0; i < 3; ++i)
    {
        auto* row = list.getRow (i);
        ASSERT_NE (row, nullptr) << "row " << i;
        // Addresses are compared, not names: each row must stand for the very instance the
        // database has in that place.
        EXPECT_EQ (&row->instance, database->getInstance (i)) << "row " << i;
    }

    // Removes the one added instance that was left, so only the fixture's two remain.
    kept.clear();
    fixture.editor()->getWatcher().update();
    EXPECT_EQ (list.getNumRows(), 2);
}

TEST (TmvInstanceListComponent, ASecondEditorFollowsWithinOneTick)
{
    tmvtest::EditorFixture fixture (3);
    // Opened for processor 1, so its own instance is "Instance 2", and it is destroyed before the
    // fixture whose processor it uses.
    auto second = std::make_unique<TmvUserInterface> (fixture.processor (1));
    second->setSize (1350, 800);
    auto& firstList = listOf (fixture).getList();
    auto& secondList = second->getInstanceList().getList();

    // Rename and recolour in the first; move the third to the front.
    auto* row = firstList.getRow (0);
    row->getSwatch().setColour (juce::Colour (0xff00aeef));
    // Called by hand, so that the row takes over the swatch's new colour at once.
    row->colourChanged();
    row->getNameLabel().setText ("Violins", juce::sendNotificationSync);
    // A y of 5 is in the top half of the first row, so the gap is 0 and the order becomes third,
    // first, second.
    firstList.itemDropped ({ {}, firstList.getRow (2), { 100, 5 } });

    // Each editor has its own watcher, so both need an update before their rows match the
    // database.
    fixture.editor()->getWatcher().update();
    second->getWatcher().update();

    for (int i = 0; i < 3; ++i)
    {
        auto* shown = secondList.getRow (i);
        ASSERT_NE (shown, nullptr);
        shown->timerCallback();    // one 100 ms tick
        auto* expected = getPluginInstanceDatabase()->getInstance (i);
        EXPECT_EQ (&shown->instance, expected) << "row " << i;
        EXPECT_EQ (shown->getNameLabel().getText(), expected->getParameterSet().getString (Parameters::pluginInstanceName));
    }

    // The renamed first instance was pushed down to row 1 by the move, and its name and colour
    // went with it.
    EXPECT_EQ (secondList.getRow (1)->getNameLabel().getText(), "Violins");
    EXPECT_EQ (secondList.getRow (1)->getInstanceColour(), juce::Colour (0xff00aeef));
    EXPECT_EQ (secondList.getSelectedRow(), 2) << "the second editor's own instance moved to row 2";
}
} // namespace
