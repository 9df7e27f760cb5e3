/*
 * Checks the panel stack alone, built straight from an instance rather than taken from an editor's
 * controls: its fixed size, the order and bounds of its panels, and the header slot on top. The
 * stack owns its header, so replacing or clearing it deletes the old one while the panels stay
 * where they are.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "ui/instance/TmvModulesComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

TEST (TmvModulesComponent, FivePanelsBelowTheHeaderRowInOrder)
{
    tmvtest::EditorFixture fixture (1, false);
    TmvModulesComponent stack (instanceOf (fixture, 0));
    EXPECT_EQ (stack.getBounds(), juce::Rectangle<int> (0, 0, 676, 233));

    // clang-format off
    const struct { juce::Component& panel; juce::Rectangle<int> bounds; } rows[] = {
        { stack.getInputOffset(), { 0, 30, 146, 203 } },        { stack.getSoundSourceSetup(), { 146, 30, 220, 203 } },
        { stack.getDirectSignal(), { 366, 30, 114, 203 } },     { stack.getEarlyReflections(), { 480, 30, 100, 203 } },
        { stack.getOutput(), { 580, 30, 96, 203 } },
    };
    // clang-format on
    ASSERT_EQ (stack.getNumChildComponents(), 5);
    // The panels fill the stack without gaps: 146 + 220 + 114 + 100 + 96 = 676 across, and 30 +
    // 203 = 233 down.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (stack.getChildComponent (i), &rows[i].panel) << "child " << i;
        EXPECT_EQ (rows[i].panel.getBounds(), rows[i].bounds) << "child " << i;
        EXPECT_TRUE (rows[i].panel.isVisible()) << "child " << i;
    }
    EXPECT_EQ (stack.getHeader(), nullptr);
    // The top row is reserved even while there is no header, so adding one moves no panel.
    EXPECT_EQ (stack.getHeaderBounds(), juce::Rectangle<int> (0, 0, 676, 30));
}

TEST (TmvModulesComponent, TheHeaderFillsTheTopRowAndIsReplaceable)
{
    tmvtest::EditorFixture fixture (1, false);
    TmvModulesComponent stack (instanceOf (fixture, 0));

    auto first = std::make_unique<juce::Component>();
    // Taken before the move, since the unique_ptr is empty afterwards.
    juce::Component::SafePointer<juce::Component> firstAlive (first.get());
    stack.setHeader (std::move (first));
    ASSERT_NE (stack.getHeader(), nullptr);
    EXPECT_EQ (stack.getChildComponent (0), stack.getHeader()) << "first in z-order";
    EXPECT_EQ (stack.getHeader()->getBounds(), juce::Rectangle<int> (0, 0, 676, 30));
    EXPECT_TRUE (stack.getHeader()->isVisible());

    stack.setHeader (std::make_unique<juce::Component>());
    EXPECT_EQ (firstAlive.getComponent(), nullptr) << "the old header is deleted";
    // Five panels and one header; a leftover first header would make it seven.
    EXPECT_EQ (stack.getNumChildComponents(), 6);
    EXPECT_EQ (stack.getInputOffset().getBounds(), juce::Rectangle<int> (0, 30, 146, 203));

    stack.setHeader (nullptr);
    EXPECT_EQ (stack.getNumChildComponents(), 5);
}
