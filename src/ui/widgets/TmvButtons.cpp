/*
 * Paints the editor's buttons as a face image or plain fill with translucent layers and a letter,
 * symbol or arrow on top. juce::Button passes in the hover and press flags, and the painting only
 * reads the toggle state. The order of drawing matters, since each layer tints whatever is already
 * below it. Shared helpers keep the letter's font and the highlight colour the same across the
 * classes.
 */
#include "ui/widgets/TmvButtons.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
namespace
{
/** The area of a 29 × 29 button's letter: the content area moved to y = 5. */
juce::Rectangle<int> textArea() noexcept
{
    // withY() keeps the size, so the area shifts instead of shrinking and the centred letter moves
    // with it.
    return buttonContentArea().withY (5);
}

void drawButtonText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (getGuiFont().withHeight (16.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}

juce::Colour whiteAt (float alpha)
{
    return juce::Colours::white.withAlpha (tmvAlpha (alpha));
}

/** Mute and solo share their steps; only the tint and the "on" text colour differ. */
void paintTintedButton (juce::Graphics& g, juce::Button& button, bool over, bool down, juce::Colour tint,
                        juce::Colour onText)
{
    const auto on = button.getToggleState();
    // A button that is on keeps the pressed face after the mouse is released.
    drawGuiImage (g, down || on ? buttonDownImage : buttonUpImage, 0, 0);
    // The factor applies to the alpha the caller has already scaled with tmvAlpha, so the on tint
    // follows that scaling.
    g.setColour (on ? tint.withAlpha (strengthenedAlpha (tint.getAlpha())) : tint);
    g.fillRect (buttonContentArea());
    drawButtonText (g, button.getButtonText(), textArea(), on ? onText : symbolColour);

    // The highlight comes after the letter and lightens it too; TmvButton draws its text last
    // instead.
    if (over)
    {
        g.setColour (whiteAt (0.1f));
        g.fillRect (buttonContentArea());
    }
}
} // namespace

void keepFocusOffWhenClicked (std::initializer_list<juce::Button*> switches)
{
    for (auto* button : switches)
        button->setMouseClickGrabsKeyboardFocus (false);
}

juce::uint8 strengthenedAlpha (juce::uint8 alpha) noexcept
{
    // The limit comes before the narrowing: 100 becomes 160, but 200 would give 320, which wraps
    // to 64 in a byte.
    return (juce::uint8) juce::jmin (255, juce::roundToInt ((double) alpha * 1.6));
}

//==============================================================================
TmvButton::TmvButton() : juce::Button ({})
{
    setSize (29, 29);
}

TmvButton::~TmvButton()
{
    // The symbol is not owned and may outlive the button, so it must not keep a pointer to it as a
    // listener. If the symbol went first, the SafePointer is null.
    if (symbol != nullptr)
        symbol->removeMouseListener (this);
}

void TmvButton::setSymbolComponent (juce::Component* newSymbol, juce::Rectangle<int> area)
{
    // A replaced symbol must stop passing its clicks to this button.
    if (symbol != nullptr)
        symbol->removeMouseListener (this);

    symbol = newSymbol;

    if (symbol == nullptr)
        return;

    addAndMakeVisible (symbol);
    symbol->setBounds (area);
    // The symbol lies on top and receives the mouse events itself, so the button listens to it;
    // true includes the symbol's own children.
    symbol->addMouseListener (this, true);
}

void TmvButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    drawGuiImage (g, down ? buttonDownImage : buttonUpImage, 0, 0);

    if (over)
    {
        g.setColour (whiteAt (0.1f));
        g.fillRect (buttonContentArea());
    }

    if (getButtonText().isEmpty())
        return;

    // Being on changes only the text colour; the face follows the press alone, so a button without
    // text looks the same on and off.
    drawButtonText (g, getButtonText(), textArea(), getToggleState() ? accentColour : symbolColour);
}

//==============================================================================
TmvToggleButton::TmvToggleButton() : juce::Button ({})
{
    setSize (16, 16);
}

TmvToggleButton::~TmvToggleButton() = default;

void TmvToggleButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    drawGuiImage (g, getToggleState() ? toggleOnImage : toggleOffImage, 0, 0);

    // A pressed button is normally hovered as well, so the press decides the strength. The dot is
    // 7 wide from 4.5, which centres it at 8 in the 16 × 16 button.
    if (down || over)
    {
        g.setColour (whiteAt (down ? 0.4f : 0.2f));
        g.fillEllipse (4.5f, 4.5f, 7.0f, 7.0f);
    }
}

//==============================================================================
TmvButtonLarge::TmvButtonLarge() : juce::Button ({})
{
    setSize (70, 29);
}

TmvButtonLarge::~TmvButtonLarge() = default;

void TmvButtonLarge::paintButton (juce::Graphics& g, bool over, bool down)
{
    const juce::Rectangle<int> area (3, 3, 63, 21);
    drawGuiImage (g, buttonLargeImage, 0, 0);

    if (down || over)
    {
        g.setColour (whiteAt (down ? 0.2f : 0.1f));
        g.fillRect (area);
    }

    // This fill covers the highlight instead of replacing it, so a hovered button that is on shows
    // both. The text follows last and stays untinted.
    if (getToggleState())
    {
        g.setColour (accentColour.withAlpha (tmvAlpha (0.5f)));
        g.fillRect (area);
    }

    if (getButtonText().isNotEmpty())
        drawButtonText (g, getButtonText(), { 3, 5, 63, 21 }, symbolColour);
}

//==============================================================================
TmvMuteButton::TmvMuteButton() : juce::Button ({})
{
    setSize (29, 29);
}

TmvMuteButton::~TmvMuteButton() = default;

void TmvMuteButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // withAlpha() replaces the alpha byte, so the 00 in the constant does not make the tint
    // invisible.
    paintTintedButton (g, *this, over, down, juce::Colour (0x00ff0000).withAlpha (tmvAlpha (0.09f)),
                       juce::Colour (0xffed1c24));
}

//==============================================================================
TmvSoloButton::TmvSoloButton() : juce::Button ({})
{
    setSize (29, 29);
}

TmvSoloButton::~TmvSoloButton() = default;

void TmvSoloButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    paintTintedButton (g, *this, over, down, juce::Colour (0xffc28a12).withAlpha (tmvAlpha (0.12f)), accentColour);
}

//==============================================================================
TmvOnOffButton::TmvOnOffButton() : juce::Button ({})
{
    setSize (29, 29);
}

TmvOnOffButton::~TmvOnOffButton() = default;

void TmvOnOffButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    drawGuiImage (g, down ? buttonDownImage : buttonUpImage, 0, 0);
    // The symbol alone shows the state: unlike mute and solo, the face does not stay down when the
    // button is on.
    drawGuiImage (g, getToggleState() ? onSymbolImage : offSymbolImage, 0, 0);

    if (over)
    {
        g.setColour (whiteAt (0.1f));
        g.fillRect (buttonContentArea());
    }
}

//==============================================================================
TmvArrowButton::TmvArrowButton (int direction) : juce::Button ({})
{
    const auto pi = juce::MathConstants<float>::pi;
    // clang-format off
    const auto angle = direction == 0 ? pi : direction == 2 ? -pi * 0.5f : direction == 3 ? pi * 0.5f : 0.0f;
    // clang-format on

    arrow.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    // The tip starts at (0.5, 1), pointing down because y grows downwards, and positive angles
    // turn clockwise. For direction 2 the turn of -pi/2 takes the tip to (1, -0.5), right of its
    // base. The rotation also moves the path off its place, which paintButton corrects by fitting
    // it to a square.
    arrow.applyTransform (juce::AffineTransform::rotation (angle));
}

TmvArrowButton::~TmvArrowButton() = default;

void TmvArrowButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // clang-format off
    g.setColour (whiteAt (down ? 0.3f : over ? 0.2f : 0.1f));
    // clang-format on
    g.fillRect (getLocalBounds());

    // The square is worked out from the current bounds at each paint, so the arrow stays centred
    // after a resize. The false lets the path stretch to fill all 8 × 8 pixels.
    const auto square = juce::Rectangle<float> (8.0f, 8.0f).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (juce::Colours::white);
    g.fillPath (arrow, arrow.getTransformToScaleToFit (square, false));
}
} // namespace tmv
