#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tmv
{
/** The 4 × 4 palette of instance colours: a click on a cell makes its colour current and posts a
    change message; the gaps between cells pick nothing. Message thread. */
class TmvColourPicker : public juce::Component,
                        public juce::ChangeBroadcaster
{
public:
    /** One palette cell; it has no mouse handling of its own, the picker hears its clicks. */
    class ColourHandle : public juce::Component
    {
    public:
        explicit ColourHandle (juce::Colour colour);
        void paint (juce::Graphics& g) override;
        juce::Colour getColour() const noexcept { return colour; }

    private:
        const juce::Colour colour;
    };

    /** Current colour ffed1c24, then the sixteen palette cells in order. */
    TmvColourPicker();
    ~TmvColourPicker() override;

    /** Appends a visible cell of the colour and listens to its clicks. */
    void addColour (juce::Colour colour);

    /** A mouse-up that started on a cell picks that cell's colour. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** Cells on a 4 × 4 grid of quarter sizes, each reduced by 1. */
    void resized() override;

    juce::Colour getCurrentColour() const noexcept { return currentColour; }
    void setCurrentColour (juce::Colour colour) noexcept { currentColour = colour; }
    int getNumCells() const noexcept { return cells.size(); }
    ColourHandle* getCell (int index) const noexcept { return cells[index]; }

    /** The palette, ARGB, in cell order. */
    static const std::array<juce::uint32, 16> palette;

private:
    juce::OwnedArray<ColourHandle> cells;
    juce::Colour currentColour;

    JUCE_DECLARE_NON_COPYABLE (TmvColourPicker)
};
} // namespace tmv
