/*
 * Exercises the gallery, a chooser that shows the items of a model as a single field with arrows
 * or, when tall enough, with a list below. A recording model notes each pick it is told of, so the
 * tests can tell a change of selection from a notification. The two differ by mode: without the
 * list a silent selection stays silent, while the list box reports each change of row. The last
 * two tests open the real popup menu and check that it belongs to the editor and goes away with
 * it.
 */
#include "support/FakeEditorContext.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "ui/TmvUserInterface.h"
#include "ui/global/TmvGallery.h"
#include "ui/global/TmvGlobalControlsComponent.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
/** n items with ids 100 + i; records every pick. */
struct Model : TmvGalleryModel
{
    explicit Model (int count, bool images = false) : n (count), withImages (images) {}
    int getNumItems() override { return n; }
    // Ids are offset by 100 so that an index used in place of an id, or the reverse, cannot pass
    // unnoticed.
    int getItemId (int i) override { return 100 + i; }
    juce::String getItemName (int i) override { return "Item " + juce::String (i); }
    juce::String getItemDescription (int i) override { return "About " + juce::String (i); }
    void itemSelected (int i) override { picks.add (i); }
    bool hasItemImages() override { return withImages; }
    juce::Image getItemImage (int) override { return juce::Image (juce::Image::ARGB, 36, 36, true); }

    int n;
    bool withImages;
    juce::Array<int> picks;
};

// The gallery is declared last because it is built on the model and the editor; it is also
// destroyed first, while both still exist.
struct Fixture
{
    explicit Fixture (int n, int h, bool images = false) : model (n, images), gallery (model, editor)
    {
        // The items are read before the first size is set, so the layout, and a list if there is
        // room for one, starts from a filled gallery. Item 0 is then selected and the model has
        // been told nothing.
        gallery.refreshFromModel();
        gallery.setSize (230, h);
    }
    Model model;
    tmvtest::FakeEditorContext editor;
    TmvGallery gallery;
};
} // namespace

TEST (TmvGallery, FitHeight)
{
    struct Row
    {
        int available, height;
    };
    // There are two fixed heights and one open range: below 68 the result is 30, from 68 to 119 it
    // is 68, and from 120 the whole available height is used. The rows sit on both sides of each
    // step.
    for (const auto row : { Row { 0, 30 }, Row { 67, 30 }, Row { 68, 68 }, Row { 119, 68 }, Row { 120, 120 }, Row { 430, 430 } })
    {
        SCOPED_TRACE (row.available);
        EXPECT_EQ (TmvGallery::fitHeight (row.available), row.height);
    }
}

TEST (TmvGallery, ArrowsWrapBothWaysAndTellTheModelEachTime)
{
    Fixture f (10, 30);
    // Starts on the last of ten items, so that one step right wraps to 0 and one step left wraps
    // back to 9.
    f.gallery.setSelectedIndex (9, false);
    EXPECT_TRUE (f.model.picks.isEmpty());

    f.gallery.getRightArrow().triggerClick();
    // triggerClick posts its click as a message, so the selection moves only once the queue has
    // run.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (f.gallery.getSelectedIndex(), 0);
    f.gallery.getLeftArrow().triggerClick();
    tmvtest::drainMessageQueue();
    EXPECT_EQ (f.gallery.getSelectedIndex(), 9);
    EXPECT_EQ (f.model.picks, juce::Array<int> ({ 0, 9 }));

    // Picking the selected item again tells nothing.
    f.gallery.setSelectedIndex (9, true);
    EXPECT_EQ (f.model.picks.size(), 2);
}

TEST (TmvGallery, HeightChoosesTheMode)
{
    struct Row
    {
        int height;
        bool images;
        TmvGallery::Mode mode;
        juce::Rectangle<int> left, right;
        bool list;
        int rowHeight;
    };
    // The arrows fill the height less 4 px above and below, 30 giving 22 and 68 giving 60. In list
    // mode the field keeps the 68 px layout and the list takes the rest. Pictures change the row
    // height from 16 to 40.
    const Row rows[] = {
        { 30, true, TmvGallery::compactMode, { 4, 4, 14, 22 }, { 212, 4, 14, 22 }, false, 0 },
        { 68, true, TmvGallery::detailedMode, { 4, 4, 14, 60 }, { 212, 4, 14, 60 }, false, 0 },
        { 200, true, TmvGallery::listMode, { 4, 4, 14, 60 }, { 212, 4, 14, 60 }, true, 40 },
        { 200, false, TmvGallery::listMode, { 4, 4, 14, 60 }, { 212, 4, 14, 60 }, true, 16 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.height) + (row.images ? " with pictures" : " without"));
        Fixture f (10, row.height, row.images);
        EXPECT_EQ (f.gallery.getMode(), row.mode);
        EXPECT_EQ (f.gallery.getLeftArrow().getBounds(), row.left);
        EXPECT_EQ (f.gallery.getRightArrow().getBounds(), row.right);
        EXPECT_EQ (f.gallery.getFieldArea(), juce::Rectangle<int> (21, 4, 188, row.left.getHeight()));
        // One picture is held per item in each of the three modes, the compact one included;
        // without pictures nothing is held.
        EXPECT_EQ (f.gallery.getNumCachedImages(), row.images ? 10 : 0);
        ASSERT_EQ (f.gallery.getListBox() != nullptr, row.list);
        if (row.list)
        {
            // The list starts below the 68 px field and leaves 4 px at the other edges: 68 + 128 =
            // 196 of 200, and 4 + 222 = 226 of 230.
            EXPECT_EQ (f.gallery.getListBox()->getBounds(), juce::Rectangle<int> (4, 68, 222, 128));
            EXPECT_EQ (f.gallery.getListBox()->getRowHeight(), row.rowHeight);
            EXPECT_EQ (f.gallery.getListBox()->getSelectedRow(), 0);
        }
        EXPECT_TRUE (f.model.picks.isEmpty());
    }
}

TEST (TmvGallery, ShrinkingAndGrowingRebuildsTheListOnTheCurrentIndex)
{
    Fixture f (10, 200);
    f.gallery.setSelectedIndex (6, false);
    EXPECT_EQ (f.gallery.getListBox()->getSelectedRow(), 6);
    f.gallery.setSize (230, 68);
    EXPECT_EQ (f.gallery.getListBox(), nullptr);
    // There is no list box at this height, so the silent move to 3 is not recorded.
    f.gallery.setSelectedIndex (3, false);
    f.gallery.setSize (230, 200);
    ASSERT_NE (f.gallery.getListBox(), nullptr);
    EXPECT_EQ (f.gallery.getListBox()->getSelectedRow(), 3);
    // The list told the model of the move to 6 (it follows every change); the rebuild told nothing.
    EXPECT_EQ (f.model.picks, juce::Array<int> ({ 6 }));
}

TEST (TmvGallery, SelectItemWithIdFallsBackToTheFirstItem)
{
    struct Row
    {
        int height;
        const char* name;
    };
    // The same steps run with and without the list, since only the first selection differs in what
    // the model hears.
    for (const auto row : { Row { 30, "compact" }, Row { 200, "list" } })
    {
        SCOPED_TRACE (row.name);
        Fixture f (10, row.height);
        f.gallery.selectItemWithId (104);
        EXPECT_EQ (f.gallery.getSelectedIndex(), 4);
        // Compact: not told; list: told once, through the list box.
        EXPECT_EQ (f.model.picks.size(), row.height == 30 ? 0 : 1);
        f.model.picks.clear();

        f.gallery.selectItemWithId (104);
        EXPECT_TRUE (f.model.picks.isEmpty());

        // No item has this id, so the first one is selected and the model is told in both modes.
        // That lets the model store the replacement, as the room chooser does for an unknown code.
        f.gallery.selectItemWithId (999);
        EXPECT_EQ (f.gallery.getSelectedIndex(), 0);
        EXPECT_EQ (f.model.picks, juce::Array<int> ({ 0 }));

        f.gallery.selectItemWithId (998); // already on the first item: nothing to tell
        EXPECT_EQ (f.model.picks.size(), 1);
    }
}

TEST (TmvGallery, MenuListsEveryItemInOrder)
{
    Fixture f (10, 30);
    // Builds the menu without opening it, so this check needs no display.
    auto menu = f.gallery.createMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    int i = 0;
    while (it.next())
    {
        const auto& item = it.getItem();
        // Menu ids start at 1 because a popup menu returns 0 when it is closed without a choice.
        EXPECT_EQ (item.itemID, i + 1);
        EXPECT_EQ (item.text, "Item " + juce::String (i));
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        ++i;
    }
    // Guards against a menu that ends early, which the checks inside the loop would let through.
    EXPECT_EQ (i, 10);
}

TEST (TmvGallery, UnlistedItemShowsItsNameWithNoRowSelectedAndTellsNobody)
{
    Fixture f (10, 200);
    f.gallery.setSelectedIndex (2, false);
    // With the list present, the selection of item 2 was reported despite the false, so the record
    // is emptied before the step under test.
    f.model.picks.clear();
    f.gallery.showUnlistedItem ("Other", "Not offered");
    // -1 means that no item of the model is selected; the name passed in is shown in the field
    // instead.
    EXPECT_EQ (f.gallery.getSelectedIndex(), -1);
    EXPECT_EQ (f.gallery.getListBox()->getNumSelectedRows(), 0);
    EXPECT_TRUE (f.model.picks.isEmpty());
    // The id of item 0 is not mistaken for the unlisted one.
    f.gallery.selectItemWithId (100);
    EXPECT_EQ (f.gallery.getSelectedIndex(), 0);
}

TEST (TmvGallery, FieldClickInAnEditorOpensThatEditorsMenuWhichClosesWithIt)
{
    // An open menu is a window on the desktop, so the test is skipped when DISPLAY is unset or
    // empty.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    editor.setSize (1350, 800);
    ASSERT_NE (editor.getGlobalColumn(), nullptr);
    auto& chooser = editor.getGlobalColumn()->getRoomSetup().getRoomChooser();
    auto* modalManager = juce::ModalComponentManager::getInstance();
    // Modal components are counted for the whole process, so the test compares with the number
    // before the click instead of assuming 0.
    const auto modalBefore = modalManager->getNumModalComponents();

    tmvtest::MouseDriver mouse (chooser);
    // Pressing the button is enough to open the menu; no release is sent.
    mouse.down (chooser.getFieldArea().getCentre().toFloat());
    EXPECT_EQ (editor.getModals().getNumOpen(), 1);
    EXPECT_EQ (modalManager->getNumModalComponents(), modalBefore + 1);

    // Closes the editor with its menu still open. The menu has to go too, or it would stay on
    // screen with a callback into a gallery that no longer exists.
    fixture.closeEditor();
    EXPECT_EQ (modalManager->getNumModalComponents(), modalBefore);
    tmvtest::drainMessageQueue(); // the dismissed menu's callback is skipped: its gallery is gone
}

TEST (TmvGallery, AFieldClickOpensTheMenuAsOneOfTheEditorsItIsHanded)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    Fixture f (3, 30);
    f.editor.getEditorComponent().addAndMakeVisible (f.gallery);
    tmvtest::MouseDriver mouse (f.gallery);
    mouse.down (f.gallery.getFieldArea().getCentre().toFloat());
    EXPECT_EQ (f.editor.getModals().getNumOpen(), 1);

    // Closes the menu from outside while the gallery lives on, so its callback can still run and
    // has to treat the missing choice as no pick.
    f.editor.getModals().dismissAll();
    EXPECT_EQ (f.editor.getModals().getNumOpen(), 0);
    tmvtest::drainMessageQueue(); // the dismissed menu's callback picks nothing
    EXPECT_TRUE (f.model.picks.isEmpty());
}
