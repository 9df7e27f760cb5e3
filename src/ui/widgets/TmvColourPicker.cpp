/*
 * Builds a grid of clickable colour cells and tells listeners which one was picked. The
 * constructor feeds the palette through addColour(), which registers the picker as mouse listener
 * on the new cell. A mouse-up then reaches mouseUp(), which stores the cell's colour before it
 * posts the change message, so a listener reading getCurrentColour() gets the new value.
 */
#include "ui/widgets/TmvColourPicker.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
// clang-format off
const std::array<juce::uint32, 16> TmvColourPicker::palette {
    0xffed1c24, 0xfff26522, 0xfff7941d, 0xffffc231, 0xff8dc63f, 0xff39b54a, 0xff00a651, 0xff00a99d,
    0xff00aeef, 0xff0072bc, 0xff0054ab, 0xff2e3192, 0xff662d91, 0xff92278f, 0xffec008c, 0xffed145b,
};
// clang-format on

TmvColourPicker::ColourHandle::ColourHandle (juce::Colour colourToShow) : colour (colourToShow)
{
}

void TmvColourPicker::ColourHandle::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().reduced (1);
    g.setColour (colour);
    g.fillRect (r);
    drawSwatchBevel (g, r);
    g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.08f)));
    g.fillRect (r.withHeight ((int) ((float) r.getHeight() * 0.55f)));
}

TmvColourPicker::TmvColourPicker() : currentColour (palette[0])
{
    for (auto argb : palette)
        addColour (juce::Colour (argb));
}

TmvColourPicker::~TmvColourPicker() = default;

void TmvColourPicker::addColour (juce::Colour colour)
{
    auto* cell = new ColourHandle (colour);
    addAndMakeVisible (cell);
    cell->addMouseListener (this, false);
    // The array owns the cell and deletes it with the picker.
    cells.add (cell);
}

void TmvColourPicker::mouseUp (const juce::MouseEvent& e)
{
    for (auto* cell : cells)
    {
        // The picker also receives its own mouse events, from the gaps; these match no cell and
        // leave the colour alone.
        if (e.originalComponent != cell)
            continue;

        currentColour = cell->getColour();
        sendChangeMessage();    // posted only when someone listens; coalesced

        return;
    }
}

void TmvColourPicker::paint (juce::Graphics& g)
{
    g.fillAll (overlayBackgroundColour);
}

void TmvColourPicker::resized()
{
    if (cells.isEmpty())
        return;

    // Truncation leaves spare pixels at the right and bottom: a width of 103 gives cw 25 and 3
    // unused.
    const auto cw = (int) ((float) getWidth() * 0.25f);
    const auto ch = (int) ((float) getHeight() * 0.25f);

    for (int i = 0; i < cells.size(); ++i)
        cells[i]->setBounds (juce::Rectangle<int> (cw * (i % 4), ch * (i / 4), cw, ch).reduced (1));
}
} // namespace tmv
