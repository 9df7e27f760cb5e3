#include "ui/base/TmvLabel.h"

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
        editor->setBorder (juce::BorderSize<int> (2, textBoxBorder, 0, textBoxBorder));
        editor->setIndents (0, 3);
    }
    else
    {
        editor->setBorder (juce::BorderSize<int> (2, 0, 0, 0));
        editor->setIndents (0, 2);
    }

    editor->setFont (font);
    editor->applyFontToAllText (font);

    if (textBox)
    {
        // Room for the caret after the last character.
        const auto width = getWidth() - 2 * textBoxBorder - 2;
        auto fit = [editor, font, width] (const juce::String& text) {
            const auto fitted = font.withHorizontalScale (fittingScale (font, text, width));
            if (fitted != editor->getFont())
            {
                editor->setFont (fitted);
                editor->applyFontToAllText (fitted);
            }
        };
        fit (getText());
        editor->onTextChange = [editor, fit] { fit (editor->getText()); };
    }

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

float TmvLabel::fittingScale (const juce::Font& font, const juce::String& text, int width)
{
    const auto textWidth = font.getStringWidthFloat (text);
    if (textWidth <= (float) width)
        return 1.0f;
    return juce::jmax (minimumTextScale, (float) juce::jmax (0, width) / textWidth);
}
} // namespace tmv
