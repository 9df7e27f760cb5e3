#include "ui/widgets/TmvLabel.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
TmvLabel::TmvLabel() : juce::Label ({}, {})
{
}

TmvLabel::~TmvLabel() = default;

juce::TextEditor* TmvLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    const auto textBox = getName() == "s";
    const auto font = getGuiFont().withHeight (textBox ? 14.0f : 16.0f);

    if (textBox)
    {
        editor->setBorder (juce::BorderSize<int> (2, 3, 0, 3));
        editor->setIndents (0, 3);
    }
    else
    {
        editor->setBorder (juce::BorderSize<int> (2, 0, 0, 0));
        editor->setIndents (0, 2);
    }

    editor->setFont (font);
    editor->applyFontToAllText (font);
    return editor;
}

void TmvLabel::textWasEdited()
{
    // Runs before the slider, a listener, reads the text: JUCE's number parsing stops at a comma
    // and "1,5" would become 1. A text with a point already keeps its commas.
    const auto text = getText();

    if (getName() == "s" && text.containsChar (',') && ! text.containsChar ('.'))
        setText (text.replaceCharacter (',', '.'), juce::dontSendNotification);
}
} // namespace tmv
