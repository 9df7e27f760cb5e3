/*
 * Connects a swatch with its pop-up palette. A mouse-up builds a picker and hands it to a call-out
 * box; picks then come back through the change callback, which updates the swatch before telling
 * its listener. Either side can go first, so picker and swatch each reach the other through a
 * SafePointer and test it.
 */
#include "ui/widgets/ColourComponent.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
ColourComponent::ColourPicker::ColourPicker (ColourComponent& swatchToChange) : swatch (&swatchToChange)
{
    setCurrentColour (swatchToChange.getColour());
    addChangeListener (this);
}

ColourComponent::ColourPicker::~ColourPicker()
{
    removeChangeListener (this);
}

void ColourComponent::ColourPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* target = swatch.getComponent();

    // An equal colour stops here, so a change message without a new colour never reaches the
    // listener.
    if (target == nullptr || getCurrentColour() == target->getColour())
        return;

    target->setColour (getCurrentColour());
    target->getListener().colourChanged();

    // The listener's write may have rebuilt the row that held the swatch.
    if (auto* still = swatch.getComponent())
        still->repaint();
}

ColourComponent::ColourComponent (ColourListener& listenerToTell, EditorContext& editorToUse)
    : listener (listenerToTell), editor (editorToUse)
{
}

ColourComponent::~ColourComponent()
{
    if (auto* open = box.getComponent())
    {
        // dismiss() only posts a message, so the box is hidden first to vanish at once.
        open->setVisible (false);
        open->dismiss();
    }
}

void ColourComponent::mouseUp (const juce::MouseEvent&)
{
    auto picker = std::make_unique<ColourPicker> (*this);
    picker->setSize (100, 100);
    // Without a parent component the box needs its target area in screen coordinates.
    auto& opened = juce::CallOutBox::launchAsynchronously (std::move (picker), getScreenBounds(), nullptr);
    box = &opened;
    editor.getModals().track (&opened);
}

void ColourComponent::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds();
    g.setColour (colour);
    g.fillRect (r);
    drawSwatchBevel (g, r);
    g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.11f)));
    g.fillRect (r.withHeight ((int) ((float) getHeight() * 0.55f)));
}

juce::String colourToParameterText (juce::Colour colour)
{
    // toString() drops leading zeros: 0x0fff0000 gives "fff0000", padded here to "0fff0000".
    return colour.toString().toLowerCase().paddedLeft ('0', 8);
}
} // namespace tmv
