/*
 * Checks the colour picker's grid and the way a pick travels from a cell through the swatch to the
 * instance's stored colour, and from there to the list row and the instance header. Mouse-up
 * handlers are called directly with built events, and the message queue is drained before results
 * are read. The last two tests take the swatch or the whole editor away while a picker is open,
 * and expect its box to go too.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"
#include "ui/list/ListTestSupport.h"

#include "ui/instance/TmvInstanceHeaderComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/widgets/ColourComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace listtest;

namespace
{
/** A mouse-up that started on the component (a cell, or the picker itself for a gap). */
juce::MouseEvent upOn (juce::Component& component, juce::Point<float> at = { 5.0f, 5.0f })
{
    return tmvtest::MouseDriver (component).eventAt (at);
}

// Looks at the box's direct children only. A null box gives null, so a swatch that opened nothing
// fails the caller's ASSERT instead of crashing here.
ColourComponent::ColourPicker* pickerIn (juce::CallOutBox* box)
{
    if (box == nullptr)
        return nullptr;

    for (auto* child : box->getChildren())
        if (auto* picker = dynamic_cast<ColourComponent::ColourPicker*> (child))
            return picker;

    return nullptr;
}

TEST (TmvColourPicker, SixteenCellsOnAFourByFourGrid)
{
    TmvColourPicker picker;
    picker.setSize (100, 100);
    ASSERT_EQ (picker.getNumCells(), 16);
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0xffed1c24));
    // The cells checked lie on the diagonal. The pitch is 100 / 4 = 25 with a margin of 1, so they
    // start at 1, 1 + 25 = 26 and 1 + 3 * 25 = 76. Being 23 wide, they leave gaps of 2 pixels.
    EXPECT_EQ (picker.getCell (0)->getBounds(), juce::Rectangle<int> (1, 1, 23, 23));
    EXPECT_EQ (picker.getCell (5)->getBounds(), juce::Rectangle<int> (26, 26, 23, 23));
    EXPECT_EQ (picker.getCell (15)->getBounds(), juce::Rectangle<int> (76, 76, 23, 23));
    EXPECT_EQ (picker.getCell (8)->getColour(), juce::Colour (0xff00aeef));
}

TEST (TmvColourPicker, PaletteGolden)
{
    TmvColourPicker picker;
    tmvtest::expectMatchesGolden (tmvtest::renderComponent (picker, 100, 100), "colour-picker-100x100");
}

TEST (ColourComponent, APickWritesTheColourAndRowAndHeaderFollow)
{
    tmvtest::EditorFixture fixture (1);
    auto& row = *listOf (fixture).getList().getRow (0);
    // Stands beside the list row as a second view of the same instance, to show that a pick
    // reaches both.
    TmvInstanceHeaderComponent header (instanceOf (fixture, 0), *fixture.editor(), &fixture.editor()->getWatcher());
    WriteCounter counter (setOf (fixture, 0), Parameters::pluginInstanceColor.id);

    ColourComponent::ColourPicker picker (row.getSwatch());
    picker.setSize (100, 100);
    EXPECT_EQ (picker.getCurrentColour(), row.getSwatch().getColour()) << "starts at the swatch's colour";

    // A gap between cells picks nothing.
    picker.mouseUp (upOn (picker, { 24.5f, 10.0f }));
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.writes, 0);

    // The picker's handler gets an event whose component is the cell, and that tells it which
    // colour was hit. The gap event above named the picker itself.
    picker.mouseUp (upOn (*picker.getCell (8)));
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ (setOf (fixture, 0).getString (Parameters::pluginInstanceColor), "ff00aeef");
    EXPECT_EQ (row.getSwatch().getColour(), juce::Colour (0xff00aeef));
    // The row has followed by now, but the header reads the colour on its timer, so the tick is
    // made by hand.
    header.timerCallback();
    EXPECT_EQ (header.getSwatch().getColour(), juce::Colour (0xff00aeef));

    // The colour the instance already has writes nothing.
    picker.mouseUp (upOn (*picker.getCell (8)));
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.writes, 1);

    // A second pick in the same open picker writes again.
    picker.mouseUp (upOn (*picker.getCell (0)));
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.writes, 2);
    EXPECT_EQ (setOf (fixture, 0).getString (Parameters::pluginInstanceColor), "ffed1c24");
}

TEST (ColourComponent, ARowRebuiltUnderAnOpenPickerClosesItAndAPickWritesNothing)
{
    // Declared first so that it outlives both editors and also sees assertions raised while they
    // are torn down.
    tmvtest::AssertionFailingLogger assertions;
    tmvtest::EditorFixture fixture (3);
    auto second = std::make_unique<TmvUserInterface> (fixture.processor (1));
    second->setSize (1350, 800);
    auto& list = listOf (fixture).getList();
    auto* row = list.getRow (2);
    ASSERT_NE (row, nullptr);

    // Releasing the mouse on a swatch opens the box. The SafePointer is needed because the box is
    // deleted later in the test, while picker is a plain pointer that is good only as long as the
    // box exists.
    row->getSwatch().mouseUp (upOn (row->getSwatch()));
    juce::Component::SafePointer<juce::CallOutBox> box (row->getSwatch().getOpenBox());
    auto* picker = pickerIn (box);
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (fixture.editor()->getModals().getNumOpen(), 1);

    // Another editor moves the third instance to the front: the first editor's rows are rebuilt.
    auto& otherList = second->getInstanceList().getList();
    otherList.itemDropped ({ {}, otherList.getRow (2), { 100, 5 } });
    // Both watchers are run by hand, so the rebuild happens at this point and not on a later tick.
    fixture.editor()->getWatcher().update();
    second->getWatcher().update();
    ASSERT_NE (list.getRow (0), nullptr);

    // Counting starts after the move, so writes made by the drop itself can't be mistaken for a
    // pick.
    WriteCounter counter (setOf (fixture, 2), Parameters::pluginInstanceColor.id);
    const auto before = setOf (fixture, 2).getString (Parameters::pluginInstanceColor);

    // The box may already be gone or may still be waiting for the queue to delete it. Both are
    // accepted here, but in the second case the late pick must write nothing.
    if (box != nullptr)
        picker->mouseUp (upOn (*picker->getCell (8)));

    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.writes, 0);
    EXPECT_EQ (setOf (fixture, 2).getString (Parameters::pluginInstanceColor), before);
    EXPECT_EQ (box.getComponent(), nullptr) << "the box went with its swatch";
    EXPECT_EQ (assertions.getNumAssertions(), 0);
}

TEST (ColourComponent, ClosingTheEditorDismissesAnOpenPicker)
{
    tmvtest::EditorFixture fixture (1);
    auto& swatch = listOf (fixture).getList().getRow (0)->getSwatch();
    swatch.mouseUp (upOn (swatch));
    juce::Component::SafePointer<juce::CallOutBox> box (swatch.getOpenBox());
    // Without this check, a box that never opened would pass the final one. After closeEditor()
    // the swatch reference must not be used.
    ASSERT_NE (box.getComponent(), nullptr);
    fixture.closeEditor();
    tmvtest::drainMessageQueue();
    EXPECT_EQ (box.getComponent(), nullptr);
}
} // namespace
