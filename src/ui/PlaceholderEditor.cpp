/*
 * Paints a centred title on a plain fill, reading nothing from the processor.
 */
#include "ui/PlaceholderEditor.h"

namespace tmv
{
PlaceholderEditor::PlaceholderEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
{
    // An editor needs its size by the time its constructor returns.
    setSize (640, 400);
}

PlaceholderEditor::~PlaceholderEditor() = default;

void PlaceholderEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff20242a));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawText ("Tamvira 2", getLocalBounds(), juce::Justification::centred);
}
} // namespace tmv
