#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** A label whose in-place editor uses the GUI font: 14 with side borders of 3 for a slider text
    box (named "s"), 16 for every other label. Its text is drawn by the look and feel. A slider
    text box reads a decimal comma typed in it ("1,5m") as a decimal point before its slider
    takes the value. */
class TmvLabel : public juce::Label
{
public:
    TmvLabel();
    ~TmvLabel() override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TmvLabel)
};
} // namespace tmv
