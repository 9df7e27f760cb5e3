/*
 * Exercises the panel stack of the selected instance inside a real editor: where it sits at
 * several editor sizes, how it is rebuilt when the selection changes, how it renders, and what its
 * timers do while another thread destroys the instance. Each test builds its own editor fixture
 * and reaches the stack through the editor's instance controls. A selection change deletes the old
 * stack, so a test fetches the controls again after it. Timers are ticked by hand, which keeps
 * values and images independent of real time.
 */
#include "ui/instance/InstanceTestSupport.h"
#include "ui/stage/StageTestSupport.h"

#include "ui/TmvUserInterface.h"
#include "ui/instance/TmvInstanceControlsComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;
using namespace instancetest;

namespace
{
// The reference holds only until another instance is selected, because the panels are then
// rebuilt. Call this again after each selection change.
TmvInstanceControlsComponent& controlsOf (TmvUserInterface& editor)
{
    auto* controls = editor.getInstanceControls().getControls();
    EXPECT_NE (controls, nullptr);
    return *controls;
}

/** The stack as the editor shows it: its 676 x 233 pixels cut from the editor's render. */
juce::Image renderStack (TmvUserInterface& editor)
{
    auto& stack = controlsOf (editor).getModules();
    // The area is converted to editor coordinates, so the cut follows the stack wherever the
    // layout or the scroll position puts it.
    const auto area = editor.getLocalArea (&stack, stack.getLocalBounds());
    return tmvtest::renderComponent (editor).getClippedImage (area);
}
} // namespace

TEST (TmvInstanceControlsComponent, TheStackStandsCentredAtTheDefaultSize)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();
    editor.setSize (1350, 800);
    auto& container = editor.getInstanceControls();
    auto& controls = controlsOf (editor);

    EXPECT_EQ (controls.getBounds(), juce::Rectangle<int> (5, 5, 770, 243));
    // The 676 px stack is centred in the 770 px wide controls: (770 - 676) / 2 = 47 on each side.
    // The height of 243 is the stack's 233 plus 10 for the scroll bar, a strip that is kept even
    // while no bar shows.
    EXPECT_EQ (controls.getViewport().getBounds(), juce::Rectangle<int> (47, 0, 676, 243));
    EXPECT_EQ (container.getLocalArea (&controls.getModules(), controls.getModules().getLocalBounds()).getX(), 5 + 47);
    EXPECT_EQ (controls.getViewport().getScrollBarThickness(), 10);
    EXPECT_FALSE (controls.getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (controls.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (controls.getModules().getBounds(), juce::Rectangle<int> (0, 0, 676, 233));
}

TEST (TmvInstanceControlsComponent, ANarrowEditorScrollsTheStackWithoutResizingIt)
{
    tmvtest::EditorFixture fixture (1);
    auto& editor = *fixture.editor();

    // Both widths leave less than the stack's 676 px: 1000 - 580 = 420 and 1250 - 580 = 670, the
    // second short by only 6. The larger height in the second case must not change the viewport's
    // height.
    for (const auto& size : { juce::Point<int> (1000, 700), juce::Point<int> (1250, 1100) })
    {
        SCOPED_TRACE (size.toString());
        editor.setSize (size.x, size.y);
        auto& controls = controlsOf (editor);
        auto& viewport = controls.getViewport();
        EXPECT_EQ (controls.getWidth(), size.x - 580);
        EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, size.x - 580, 243));
        EXPECT_TRUE (viewport.getHorizontalScrollBar().isVisible());
        EXPECT_EQ (viewport.getViewHeight(), 233) << "the bar lies below the panels";

        viewport.setViewPosition (100, 0);
        // The view position is limited to what lies outside the view: with 420 px visible, 676 -
        // 420 = 256 allows the full 100, while with 670 visible it stops at 6.
        EXPECT_EQ (viewport.getViewPositionX(), juce::jmin (100, 676 - viewport.getViewWidth()));
        auto& stack = controls.getModules();
        // The viewport scrolls by moving the stack, so its position is normalised here and only
        // the size is compared.
        EXPECT_EQ (stack.getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 676, 233));
        EXPECT_EQ (stack.getOutput().getBounds(), juce::Rectangle<int> (580, 30, 96, 203));
        EXPECT_EQ (stack.getSoundSourceSetup().getBounds(), juce::Rectangle<int> (146, 30, 220, 203));
    }
}

TEST (TmvInstanceControlsComponent, SelectingAnotherInstanceReplacesEveryPanel)
{
    tmvtest::EditorFixture fixture (2);
    auto& editor = *fixture.editor();
    editor.setSize (1350, 800);
    // These values are written before the instance is selected, and the test ticks no panel timer
    // afterwards, so the new panels have to take them over when they are built.
    setOf (fixture, 1).setValue (Parameters::outputGain, -12.5);
    setOf (fixture, 1).setValue (Parameters::gainOffsetLR, 3.0);
    setOf (fixture, 1).setValue (Parameters::inputOffsetBypass, true);

    auto* before = &controlsOf (editor);
    juce::Component::SafePointer<juce::Component> oldStack (&before->getModules());
    before->getViewport().setViewPosition (50, 0);
    editor.getSelection().select (&instanceOf (fixture, 1));

    auto& after = controlsOf (editor);
    EXPECT_EQ (oldStack.getComponent(), nullptr) << "the old panels are gone";
    EXPECT_EQ (&after.instance, &instanceOf (fixture, 1));
    auto& stack = after.getModules();
    // The panels have different types. The casts to their common base give the braced list a
    // single element type.
    for (auto* panel : { static_cast<PluginInstanceComponent*> (&stack.getInputOffset()),
                         static_cast<PluginInstanceComponent*> (&stack.getSoundSourceSetup()),
                         static_cast<PluginInstanceComponent*> (&stack.getDirectSignal()),
                         static_cast<PluginInstanceComponent*> (&stack.getEarlyReflections()),
                         static_cast<PluginInstanceComponent*> (&stack.getOutput()) })
        EXPECT_EQ (&panel->instance, &instanceOf (fixture, 1));
    EXPECT_EQ (stack.getOutput().getGainFader().getValue(), -12.5);
    EXPECT_EQ (stack.getInputOffset().getGainFader().getValue(), 3.0);
    // The parameter is a bypass and the button shows "on", so a bypass of true means an untoggled
    // button.
    EXPECT_FALSE (stack.getInputOffset().getOnOffButton().getToggleState());
    EXPECT_EQ (after.getViewport().getViewPositionX(), 0);
}

TEST (TmvInstanceControlsComponent, StackGoldens)
{
    tmvtest::EditorFixture fixture (3);
    stagetest::buildScene (fixture);
    auto& editor = *fixture.editor();
    editor.setSize (1350, 800);
    auto& set = setOf (fixture, 0);
    set.setValue (Parameters::gainOffsetLR, 1.5);
    set.setValue (Parameters::delayOffsetLR, -0.8);
    set.setValue (Parameters::directSignalLevel, -3.0);
    set.setValue (Parameters::earlyReflectionsLevel, -6.0);
    set.setValue (Parameters::outputGain, -2.0);
    // Selecting instance 1 and then 0 again rebuilds the stack, so the panels are made after the
    // values above were set.
    editor.getSelection().select (&instanceOf (fixture, 1));
    editor.getSelection().select (&instanceOf (fixture, 0));
    tmvtest::expectMatchesGolden (renderStack (editor), "instance-stack-676x233");

    // Lit through the instance's own broadcaster: a -6 dB block, then the meters' tick.
    auto& output = controlsOf (editor).getModules().getOutput();
    // A precondition of the next step: with nobody listening, the published block would not light
    // the meters.
    ASSERT_TRUE (pathOf (fixture, 0).getLevels().isListened());
    auto block = constantBlock ((float) juce::Decibels::decibelsToGain (-6.0));
    pathOf (fixture, 0).getLevels().publish (block, block.getNumSamples());
    // Called directly rather than awaited, so exactly one tick lies between the block and the
    // image.
    output.getLevelUpdater().timerCallback();
    ASSERT_EQ (output.getLeftMeter().getLitSegments(), 25);
    tmvtest::expectMatchesGolden (renderStack (editor), "instance-stack-676x233-lit");
}

TEST (TmvInstanceControlsComponent, PanelsOfAnInstanceThatLeavesStayQuietUntilReplaced)
{
    tmvtest::EditorFixture fixture (3);
    auto& editor = *fixture.editor();
    editor.getSelection().select (&instanceOf (fixture, 2));
    // Becomes null once the stack is deleted, which both the ticking below and the final check
    // rely on.
    juce::Component::SafePointer<TmvModulesComponent> stack (&controlsOf (editor).getModules());
    // Gives the detect button's timer something to do while the instance is leaving.
    stack->getInputOffset().getDetectButton().startBlinking();

    auto leaving = fixture.takeProcessor (2);
    std::atomic<bool> done { false };
    std::thread host ([&] {
        // Destroys the processor on the host's thread while the message thread goes on ticking the
        // panels that refer to its instance.
        leaving.reset();
        done = true;
    });
    // Every timer of the old panels keeps firing while the host removes their instance.
    auto tickAll = [&] {
        // Tested on each call, since the message pumping between two calls can already have
        // replaced the stack.
        if (stack == nullptr)
            return;
        stack->getInputOffset().timerCallback();
        stack->getInputOffset().getDetectButton().timerCallback();
        stack->getSoundSourceSetup().timerCallback();
        stack->getDirectSignal().timerCallback();
        stack->getEarlyReflections().timerCallback();
        stack->getOutput().timerCallback();
        stack->getOutput().getLevelUpdater().timerCallback();
    };
    // Short pumping slices alternate with ticks, so the two threads overlap at many different
    // points of the removal.
    while (! tmvtest::pumpMessagesUntil ([&] { return done.load(); }, 5))
        tickAll();
    host.join();
    // The instance is certainly gone by now, but the panels may not be replaced yet. This tick
    // covers that gap, and the drain after it delivers what is still queued.
    tickAll();
    tmvtest::drainMessageQueue();

    EXPECT_EQ (editor.getSelection().getCurrentInstance(), &instanceOf (fixture, 0));
    EXPECT_EQ (stack.getComponent(), nullptr) << "replaced by the default instance's panels";
    EXPECT_EQ (&controlsOf (editor).instance, &instanceOf (fixture, 0));
}
