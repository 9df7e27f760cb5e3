/*
 * Builds an editor over one to three plugin instances and checks the instance list column: its
 * pixel layout, the row switches and a golden image. Each row stands for one instance, so a click
 * on a row must change that instance's parameters alone. Clicks travel through the message queue,
 * which is drained before the parameters are read. In the other direction the tests write
 * parameters and call timerCallback themselves, so the widgets take up the values at a known
 * moment.
 */
#include "ListTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "ui/list/TmvInstanceListHeaderComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace listtest;

namespace
{
TEST (TmvListComponent, LayoutOfTheColumnAndARow)
{
    tmvtest::EditorFixture fixture (1);
    auto& column = listOf (fixture);
    ASSERT_EQ (column.getBounds(), juce::Rectangle<int> (20, 82, 290, 718));
    EXPECT_EQ (column.getGlobalControls().getBounds(), juce::Rectangle<int> (12, 10, 266, 30));
    // The list starts where the global controls end (10 + 30 = 40) and leaves 10 pixels free below
    // it (718 - 708).
    EXPECT_EQ (column.getList().getBounds(), juce::Rectangle<int> (10, 40, 270, 668));
    EXPECT_EQ (column.getGlobalControls().getSoloButton().getPosition(), juce::Point<int> (212, 0));
    EXPECT_EQ (column.getGlobalControls().getMuteButton().getPosition(), juce::Point<int> (237, 0));

    auto* row = column.getList().getRow (0);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getWidth(), 266);
    // Same x as the mute button of the global controls, 237, and solo below matches at 212.
    EXPECT_EQ (row->getMuteButton().getPosition(), juce::Point<int> (237, 1));
    EXPECT_EQ (row->getSoloButton().getPosition(), juce::Point<int> (212, 1));
    EXPECT_EQ (row->getColourButton().getPosition(), juce::Point<int> (25, 1));
    EXPECT_EQ (row->getNameLabel().getBounds(), juce::Rectangle<int> (84, 6, 128, 18));
    EXPECT_EQ (row->getName(), "TMV Instance");
}

TEST (TmvListComponent, RowSwitchesWriteTheirInstance)
{
    tmvtest::EditorFixture fixture (2);
    auto* row = listOf (fixture).getList().getRow (1);
    row->getOnOffButton().triggerClick();
    row->getMuteButton().triggerClick();
    tmvtest::drainMessageQueue();
    // The on/off button is the inverse of bypass: clicking it on a running instance sets bypass to
    // true.
    EXPECT_TRUE (setOf (fixture, 1).getBool (Parameters::bypass));
    EXPECT_TRUE (setOf (fixture, 1).getBool (Parameters::mute));
    EXPECT_FALSE (setOf (fixture, 0).getBool (Parameters::mute));

    setOf (fixture, 1).setValue (Parameters::bypass, false);
    row->timerCallback();
    EXPECT_TRUE (row->getOnOffButton().getToggleState());
}

TEST (TmvListComponent, ColumnGolden)
{
    tmvtest::EditorFixture fixture (3);
    const char* names[] = { "Violas", "Violins", "Cellos" };
    const char* colours[] = { "ff39b54a", "ff00aeef", "fff7941d" };

    for (int i = 0; i < 3; ++i)
    {
        setOf (fixture, i).setValue (Parameters::pluginInstanceName, juce::String (names[i]));
        setOf (fixture, i).setValue (Parameters::pluginInstanceColor, juce::String (colours[i]));
    }

    // One image covers several states: the first row soloed, the second selected, the third muted
    // and bypassed.
    setOf (fixture, 0).setValue (Parameters::solo, true);
    setOf (fixture, 2).setValue (Parameters::mute, true);
    setOf (fixture, 2).setValue (Parameters::bypass, true);
    fixture.editor()->getSelection().select (&instanceOf (fixture, 1));

    auto& column = listOf (fixture);
    column.getGlobalControls().timerCallback();

    for (int i = 0; i < 3; ++i)
        column.getList().getRow (i)->timerCallback();

    tmvtest::expectMatchesGolden (renderInEditor (column), "instance-list-290x718");
}
} // namespace
