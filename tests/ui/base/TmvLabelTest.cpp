/*
 * Types text into real slider text boxes and checks the values the sliders take, so that a decimal
 * comma works like a point in the position controls and the level fader. The test puts the
 * components on the desktop, then for each row resets a slider, lets typeInto open the box found
 * by textBoxOf, enters the text and confirms it with Return. A separate label then shows that
 * ordinary text keeps its comma.
 */
#include "support/TestSupport.h"

#include "ui/base/TmvLabel.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/widgets/LevelFader.h"
#include "ui/widgets/PositionControls.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
juce::Label* textBoxOf (juce::Slider& slider)
{
    // A JUCE slider keeps its text box as a child Label, which has no public getter; the result is
    // null if the slider has no such child.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** Types the text into the slider's text box as a person does: open the editor, type, Return. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    auto* box = textBoxOf (slider);
    // A fatal assertion returns only from this function, which must therefore be void; the calling
    // test carries on with its next statement.
    ASSERT_NE (box, nullptr);
    box->showEditor();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, true);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The text editor posts the Return key as a message, so the label closes its editor and passes
    // on the text only once the queue has run.
    tmvtest::drainMessageQueue();
    EXPECT_FALSE (box->isBeingEdited());
}
} // namespace

TEST (TmvLabel, ASliderTextBoxTakesADecimalCommaAsAPoint)
{
    // The in-place editor takes the keyboard focus, which needs a window: the test process's own X display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    // Declared first so that it is destroyed after the components that use it.
    TmvLookAndFeel lookAndFeel;
    PositionControls controls;
    controls.setLookAndFeel (&lookAndFeel);
    controls.setSize (230, 40);
    controls.addToDesktop (0);
    controls.setVisible (true);

    juce::Slider level;
    setUpLevelFader (level);
    level.setLookAndFeel (&lookAndFeel);
    level.setBounds (0, 0, 46, 120);
    level.addToDesktop (0);
    level.setVisible (true);

    // clang-format off
    struct Row { const char* typed; juce::Slider& slider; double expected; };
    // The expected 2.0 for "2,0000001" needs the slider to snap to its step: the difference of
    // 1.0e-7 is larger than the tolerance of 1.0e-9.
    const Row rows[] = {
        { "1,5m", controls.getXSlider(), 1.5 },
        { "4,5 m", controls.getYSlider(), 4.5 },
        { "-2,3", controls.getXSlider(), -2.3 },
        { "+3,7m", controls.getHeightSlider(), 3.7 },
        { ",5", controls.getYSlider(), 0.5 },
        { "1.5m", controls.getXSlider(), 1.5 },
        { "7", controls.getHeightSlider(), 7.0 },
        { "2,0000001", controls.getYSlider(), 2.0 },
        { "-6,5db", level, -6.5 },
        { "-6,5 db", level, -6.5 },
        { "-3.5db", level, -3.5 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        // Sliders are shared between rows, so without this reset, a rejected entry could pass on a
        // value left by an earlier row.
        row.slider.setValue (0.0, juce::dontSendNotification);
        typeInto (row.slider, row.typed);
        EXPECT_NEAR (row.slider.getValue(), row.expected, 1.0e-9);
    }

    // Other labels keep the comma the user typed.
    TmvLabel caption;
    caption.setLookAndFeel (&lookAndFeel);
    caption.setEditable (false, true, false);
    caption.setBounds (0, 0, 120, 20);
    caption.addToDesktop (0);
    caption.setVisible (true);
    caption.showEditor();
    ASSERT_NE (caption.getCurrentTextEditor(), nullptr);
    caption.getCurrentTextEditor()->setText ("Celli, Basses", true);
    // False keeps the typed text; true would discard it and restore the old caption.
    caption.hideEditor (false);
    EXPECT_EQ (caption.getText(), "Celli, Basses");

    // Each look-and-feel pointer is cleared before lookAndFeel goes out of scope, as JUCE
    // requires.
    caption.removeFromDesktop();
    caption.setLookAndFeel (nullptr);
    level.removeFromDesktop();
    level.setLookAndFeel (nullptr);
    controls.removeFromDesktop();
    controls.setLookAndFeel (nullptr);
}
