#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** A label whose in-place editor uses the GUI font: 14 with side borders of 3 for a slider text
    box (named "s"), 16 for every other label. A text box's editor squeezes its font horizontally
    while the text would not fit, so the whole value shows as it is typed. Its text is drawn by the
    look and feel. A slider text box reads a decimal comma typed in it ("1,5m") as a decimal point
    before its slider takes the value. */
class TmvLabel : public juce::Label
{
public:
    TmvLabel();
    ~TmvLabel() override;

    /** Left and right border of a slider text box's editor, in pixels. */
    static constexpr int textBoxBorder = 3;

    /** Horizontal scale of the font at which the text fits the width: 1 when it fits as it is,
        else smaller, down to minimumTextScale. */
    static float fittingScale (const juce::Font& font, const juce::String& text, int width);

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvLabel)
};
} // namespace tmv
