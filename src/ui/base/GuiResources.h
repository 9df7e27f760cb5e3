#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tmv
{
// Colour constants of the editor (ARGB). Every panel uses them by these names; ready before any
// editor is built.

/** Panel titles, the toolbar's caption, panel texts: ffdbdbdb. */
extern const juce::Colour panelTextColour;
/** Selection glow, highlighted gallery and stage items: ff919bbe. */
extern const juce::Colour selectionColour;
/** Background of the preferences, preset menu, colour picker, popup menus, alerts: ff232425. */
extern const juce::Colour overlayBackgroundColour;
/** Slider text boxes and preset details: ffbbbbbb. */
extern const juce::Colour valueTextColour;
/** Field captions, label text, menu text, unselected file-browser rows: ffdddddd. */
extern const juce::Colour captionColour;
/** Letters and symbols of buttons that are off, the preferences symbol: ffffffff. */
extern const juce::Colour symbolColour;
/** Letters of buttons that are on, selected rows, highlighted menu text: ffffc231. */
extern const juce::Colour accentColour;
/** Outlines of popup menus and overlays: white at alpha 0.2, 33ffffff. */
extern const juce::Colour overlayOutlineColour;
/** Combo boxes and slider text boxes: ff222223. */
extern const juce::Colour fieldBackgroundColour;
/** Outlines of combo boxes and slider text boxes, text-editor highlight: ff888877. */
extern const juce::Colour fieldOutlineColour;
/** Text buttons: ff1a1a1b. */
extern const juce::Colour buttonColour;
/** Text buttons that are on: ffffc600. */
extern const juce::Colour buttonOnColour;
/** Highlight in slider text boxes: ff333230. */
extern const juce::Colour textHighlightColour;
/** Lists, text editors, toggle and text buttons, combo boxes: ffdddddd. */
extern const juce::Colour lookAndFeelTextColour;
/** Slider text boxes: ff555555. */
extern const juce::Colour sliderTextColour;

/** Alpha byte of an opacity: 0 at or below 0, 255 at or above 1, else trunc(v × 255.996); use with Colour::withAlpha (uint8). */
juce::uint8 tmvAlpha (float v) noexcept;

// Built-in images: process-wide, null until loadGuiResources, null again after releaseGuiResources.
// Message thread only.

/** Editor background, 1600 × 1000, opaque. */
extern juce::Image backgroundImage;
/** 29 × 29 button face, released. */
extern juce::Image buttonUpImage;
/** 29 × 29 button face, pressed or on. */
extern juce::Image buttonDownImage;
/** 70 × 29 face of the large button. */
extern juce::Image buttonLargeImage;
/** 29 × 29 on symbol of the on/off button. */
extern juce::Image onSymbolImage;
/** 29 × 29 off symbol of the on/off button. */
extern juce::Image offSymbolImage;
/** 16 × 16 toggle, on. */
extern juce::Image toggleOnImage;
/** 16 × 16 toggle, off. */
extern juce::Image toggleOffImage;
/** 128 × 11 horizontal slider track. */
extern juce::Image horizontalTrackImage;
/** 52 × 30 horizontal slider thumb. */
extern juce::Image horizontalThumbImage;
/** 10 × 152 vertical slider track. */
extern juce::Image verticalTrackImage;
/** 30 × 54 vertical slider thumb. */
extern juce::Image verticalThumbImage;
/** 60 × 60 rotary knob body. */
extern juce::Image knobImage;
/** 60 × 60 lit ring of the knob, shown through the value arc. */
extern juce::Image knobRingImage;

/** Number of built-in images. */
constexpr int guiImageCount = 14;

/** PNG data of one built-in image (not owned). */
struct GuiImageData
{
    const void* data = nullptr;
    int size = 0;
};

/** The 14 image objects in decoding order (background, button up, button down, button large, on, off, toggle off, toggle on, horizontal track, thumb, vertical track, thumb, knob, knob ring). */
std::array<juce::Image*, guiImageCount> guiImages();
/** The embedded PNG data of the 14 images, in decoding order. */
std::array<GuiImageData, guiImageCount> builtInGuiImageData();

/** When backgroundImage is null, decodes the 14 embedded images through the image cache and loads the typeface; else does nothing. Message thread. */
void loadGuiResources();
/** As loadGuiResources from the given data; an image whose data does not decode stays null. Message thread. */
void loadGuiResourcesFrom (const std::array<GuiImageData, guiImageCount>& images);
/** Builds the process-wide typeface from the embedded TTF, replacing the previous one. Message thread. */
void loadCustomTypeface();
/** Sets every image back to null and releases the typeface. Message thread. */
void releaseGuiResources();
/** Number of times the images have been decoded in this process (for tests). */
int guiResourcesDecodeCount() noexcept;

/** The process-wide typeface, or null before loadCustomTypeface. */
juce::Typeface::Ptr getGuiTypeface();
/** The GUI font on the built-in typeface at height 16; change the height with Font::withHeight. */
juce::Font getGuiFont();

/** Draws an image unscaled at (x, y) at the current opacity (the current colour's alpha); skips a null image and an empty clip. */
void drawGuiImage (juce::Graphics& g, const juce::Image& image, int x, int y);

/** The area (3, 3, 21, 21) inside a 29 × 29 button that holds its letter, symbol and hover highlight. */
juce::Rectangle<int> buttonContentArea() noexcept;

/** Narrowest horizontal scale a fitted text is squeezed to before it is cut. */
constexpr float minimumTextScale = 0.7f;

/** One line of text in the area, as Graphics::drawText draws it while it fits; a wider text is
    squeezed horizontally (down to minimumTextScale, then cut with an ellipsis) so that it never
    reaches past the area. */
void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification);

/** Panel title, centred in the top 30 pixels of r (moved down by 2); leaveRoomForButton starts the area at x = 22.
    A title that would come within 4 pixels of the 29-pixel on/off button or of r's sides is fitted between them. */
void drawPanelTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, bool leaveRoomForButton);
/** Overlay title at height 18, centred in (x, y + 2, w, 28). */
void drawOverlayTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r);
/** Right-aligned caption in (x, y + 2, w − 5, 16) and a 1-pixel column at x + w − 2. */
void drawFieldCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r);
/** Recessed dark field over r, optionally with a gloss over its upper part. */
void drawInsetField (juce::Graphics& g, juce::Rectangle<int> r, bool withGloss);
/** Five nested outlines in the selection colour, fading inward. */
void drawSelectionGlow (juce::Graphics& g, juce::Rectangle<int> r);
/** Horizontal groove at the bottom of r from x = 10 to x = w − 10 (component coordinates). */
void drawSeparatorGroove (juce::Graphics& g, juce::Rectangle<int> r);
/** Black rounded well of the stage area with two faint outlines. */
void drawStageWell (juce::Graphics& g, juce::Rectangle<int> r);
/** Faint gloss over the top of the stage well. */
void drawStageGloss (juce::Graphics& g, juce::Rectangle<int> r);
/** Darkened side strip of the editor with its edge lines. */
void drawSideStrip (juce::Graphics& g, juce::Rectangle<int> r);
/** Bevel around a colour swatch. */
void drawSwatchBevel (juce::Graphics& g, juce::Rectangle<int> r);
/** Sunken bevel: dark left and top, light right and bottom. */
void drawSunkenBevel (juce::Graphics& g, juce::Rectangle<int> r);
/** Raised bevel, two lines a side. */
void drawRaisedBevel (juce::Graphics& g, juce::Rectangle<int> r);
/** Raised bevel, three lines a side. */
void drawWideRaisedBevel (juce::Graphics& g, juce::Rectangle<int> r);
} // namespace tmv
