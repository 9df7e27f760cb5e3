/*
 * Holds the process-wide images and typeface the editor paints with, and the helpers that draw
 * with them or with plain lines and fills. Embedded PNG bytes are gathered into a table, each
 * entry is decoded into the global image at the same index, and the typeface is loaded last;
 * releasing sets them back to null, so a later load decodes again. The drawing helpers keep no
 * state between calls: they paint into the caller's Graphics, often as translucent white and black
 * layers whose order matters, and several leave its colour or font changed.
 */
#include "ui/base/GuiResources.h"

#include "TamviraBinaryData.h"

namespace tmv
{
const juce::Colour panelTextColour (0xffdbdbdbu);
const juce::Colour selectionColour (0xff919bbeu);
const juce::Colour overlayBackgroundColour (0xff232425u);
const juce::Colour valueTextColour (0xffbbbbbbu);
const juce::Colour captionColour (0xffddddddu);
const juce::Colour symbolColour (0xffffffffu);
const juce::Colour accentColour (0xffffc231u);
const juce::Colour overlayOutlineColour (juce::Colours::white.withAlpha (tmvAlpha (0.2f)));
const juce::Colour fieldBackgroundColour (0xff222223u);
const juce::Colour fieldOutlineColour (0xff888877u);
const juce::Colour buttonColour (0xff1a1a1bu);
const juce::Colour buttonOnColour (0xffffc600u);
const juce::Colour textHighlightColour (0xff333230u);
const juce::Colour lookAndFeelTextColour (0xffddddddu);
const juce::Colour sliderTextColour (0xff555555u);

juce::Image backgroundImage;
juce::Image buttonUpImage;
juce::Image buttonDownImage;
juce::Image buttonLargeImage;
juce::Image onSymbolImage;
juce::Image offSymbolImage;
juce::Image toggleOnImage;
juce::Image toggleOffImage;
juce::Image horizontalTrackImage;
juce::Image horizontalThumbImage;
juce::Image verticalTrackImage;
juce::Image verticalThumbImage;
juce::Image knobImage;
juce::Image knobRingImage;

namespace
{
// Process-wide typeface of every editor text; message thread only.
juce::Typeface::Ptr guiTypeface;

// Counts decoding passes, not single images, and is not reset by a release, so load, release, load
// gives 2.
int decodeCount = 0;

// Embedded resource names, in the decoding order of guiImages().
// clang-format off
constexpr const char* imageResourceNames[guiImageCount] = {
    "backgroundImage_png",      "buttonUpImage_png",        "buttonDownImage_png",
    "buttonLargeImage_png",     "onSymbolImage_png",        "offSymbolImage_png",
    "toggleOffImage_png",       "toggleOnImage_png",        "horizontalTrackImage_png",
    "horizontalThumbImage_png", "verticalTrackImage_png",   "verticalThumbImage_png",
    "knobImage_png",            "knobRingImage_png",
};
// clang-format on

juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (tmvAlpha (alpha)); }
juce::Colour black (float alpha) { return juce::Colours::black.withAlpha (tmvAlpha (alpha)); }

// One-pixel line covering column c from y to y + h.
void lineAtX (juce::Graphics& g, int c, juce::Rectangle<int> r, juce::Colour colour)
{
    // The half-pixel offset centres the stroke on the column: for c = 10 it covers x from 10 to 11
    // exactly. Without it the line would straddle columns 9 and 10 at half strength each.
    g.setColour (colour);
    g.drawLine ((float) c + 0.5f, (float) r.getY(), (float) c + 0.5f, (float) r.getBottom(), 1.0f);
}

// One-pixel line covering row c from x to x + w.
void lineAtY (juce::Graphics& g, int c, juce::Rectangle<int> r, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine ((float) r.getX(), (float) c + 0.5f, (float) r.getRight(), (float) c + 0.5f, 1.0f);
}

// Alphas of the lines of each side, from the outer edge inward; light sides white, dark sides black.
struct BevelSide
{
    bool light;
    // An initializer_list does not own its values. The braces written in a drawBevel call stay
    // alive until that call ends, so a BevelSide must not be stored for later use.
    std::initializer_list<float> alphas;
};

// Every line runs the full length of its side, so lines cross in the corners and blend there in
// the order left, top, right, bottom; another order would change the corner pixels.
void drawBevel (juce::Graphics& g, juce::Rectangle<int> r, const BevelSide& left, const BevelSide& top,
                const BevelSide& right, const BevelSide& bottom)
{
    auto colour = [] (bool light, float alpha) { return light ? white (alpha) : black (alpha); };
    int i = 0;
    for (float a : left.alphas)
        lineAtX (g, r.getX() + i++, r, colour (left.light, a));
    i = 0;
    for (float a : top.alphas)
        lineAtY (g, r.getY() + i++, r, colour (top.light, a));
    i = 0;
    // Right and bottom count inward from the last pixel inside r. With x = 10 and width 20,
    // getRight() is 30 and the first two alphas land on columns 29 and 28.
    for (float a : right.alphas)
        lineAtX (g, r.getRight() - 1 - i++, r, colour (right.light, a));
    i = 0;
    for (float a : bottom.alphas)
        lineAtY (g, r.getBottom() - 1 - i++, r, colour (bottom.light, a));
}

// Half a pixel in, so that a 1-pixel stroke along this edge fills whole pixels inside r. The well
// and its gloss share it, which keeps the gloss clipped to the same rounded shape.
juce::Rectangle<float> stageWellOuter (juce::Rectangle<int> r) { return r.toFloat().reduced (0.5f); }
} // namespace

juce::uint8 tmvAlpha (float v) noexcept
{
    // Written as a negated test so that NaN, which fails each comparison, also gives 0 and never
    // reaches the cast.
    if (! (v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // The factor just under 256 gives the 256 byte values nearly equal shares of the range: 0.2
    // becomes 51.2 and so 51 (hex 33), 0.5 becomes 127.998 and so 127. The checks above keep the
    // product within a byte.
    return (juce::uint8) (v * 255.996f);
}

// Must match imageResourceNames index by index, since loading pairs the two only by position.
// Toggle off comes before toggle on here, the reverse of the order in which the variables are
// declared.
std::array<juce::Image*, guiImageCount> guiImages()
{
    // clang-format off
    return { &backgroundImage,      &buttonUpImage,      &buttonDownImage,   &buttonLargeImage,
             &onSymbolImage,        &offSymbolImage,     &toggleOffImage,    &toggleOnImage,
             &horizontalTrackImage, &horizontalThumbImage, &verticalTrackImage, &verticalThumbImage,
             &knobImage,            &knobRingImage };
    // clang-format on
}

std::array<GuiImageData, guiImageCount> builtInGuiImageData()
{
    std::array<GuiImageData, guiImageCount> data;
    for (int i = 0; i < guiImageCount; ++i)
    {
        int size = 0;
        const auto* bytes = TamviraBinaryData::getNamedResource (imageResourceNames[i], size);
        // The entry only points at the embedded bytes and copies nothing. A name that is not found
        // gives null and size 0, which the loader turns into a null image.
        data[(size_t) i] = { bytes, bytes != nullptr ? size : 0 };
    }
    return data;
}

void loadGuiResources()
{
    loadGuiResourcesFrom (builtInGuiImageData());
}

void loadGuiResourcesFrom (const std::array<GuiImageData, guiImageCount>& images)
{
    // The background stands for the whole set: while it is valid, a repeated call neither decodes
    // nor replaces anything. If it did not decode, the next call runs through all the images
    // again.
    if (backgroundImage.isValid())
        return;

    const auto targets = guiImages();
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto& source = images[i];
        *targets[i] = source.data != nullptr && source.size > 0
                          ? juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size)
                          : juce::Image();
    }
    ++decodeCount;
    loadCustomTypeface();
}

// Replaces the typeface even when one is loaded; if the font resource is missing, the result is
// null and getGuiFont falls back to the default font.
void loadCustomTypeface()
{
    int size = 0;
    const auto* data = TamviraBinaryData::getNamedResource ("DejaVuSansCondensed_ttf", size);
    guiTypeface = data != nullptr && size > 0 ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size)
                                              : juce::Typeface::Ptr();
}

void releaseGuiResources()
{
    for (auto* image : guiImages())
        *image = juce::Image();
    // Noted before the pointer is cleared, because it decides below whether the typeface cache
    // needs emptying. Our own reference goes first, so that emptying the cache can drop the
    // typeface itself.
    const bool typefaceLoaded = guiTypeface != nullptr;
    guiTypeface = nullptr;

    // The images are decoded past JUCE's image cache (whose purge timer would still run when a host
    // shuts JUCE down), so they are gone with the last reference. JUCE's typeface and glyph caches
    // still hold the typeface: free them now, only while JUCE is up, since those caches are
    // singletons that must not be made again after its shutdown.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    if (typefaceLoaded)
        juce::Typeface::clearTypefaceCache();
}

int guiResourcesDecodeCount() noexcept
{
    return decodeCount;
}

juce::Typeface::Ptr getGuiTypeface()
{
    return guiTypeface;
}

juce::Font getGuiFont()
{
    // Built at the default height of 14 with horizontal scale 1, then given the GUI height.
    if (guiTypeface == nullptr)
        return juce::Font (14.0f).withHorizontalScale (1.0f).withHeight (16.0f);
    return juce::Font (guiTypeface).withHorizontalScale (1.0f).withHeight (16.0f);
}

void drawGuiImage (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    if (image.isNull() || g.getClipBounds().isEmpty())
        return;
    g.drawImageAt (image, x, y);
}

juce::Rectangle<int> buttonContentArea() noexcept
{
    return { 3, 3, 21, 21 };
}

void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
{
    // Measured with the font currently set on g, so the caller has to set it first. A text 100
    // wide in an area of 80 is squeezed to about 0.8; one 200 wide in 100 would need 0.5, below
    // the minimum scale, and is cut.
    if (g.getCurrentFont().getStringWidthFloat (text) <= (float) area.getWidth())
        g.drawText (text, area, justification, false);
    else
        g.drawFittedText (text, area, justification, 1, minimumTextScale);
}

void drawPanelTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, bool leaveRoomForButton)
{
    g.setColour (juce::Colour (0xffdbdbdbu));
    g.setFont (getGuiFont().withHeight (16.0f));
    auto area = r.withHeight (30);
    if (leaveRoomForButton)
        area = area.withLeft (22);

    // The text keeps a gap to the on/off button (29 pixels wide at x = 0) and to the panel's
    // sides; a title of a narrow panel that would come closer is squeezed into the space between.
    constexpr int gap = 4;
    // The numbers 22 and 29 are fixed x positions, not offsets from r, so leaving room for the
    // button suits an r that starts at x = 0.
    const auto left = (leaveRoomForButton ? 29 : r.getX()) + gap, right = r.getRight() - gap;
    const auto halfWidth = g.getCurrentFont().getStringWidthFloat (text) * 0.5f;
    const auto centre = (float) area.getX() + (float) area.getWidth() * 0.5f;
    // With r from 0 to 200 and a button, the area is 22 to 200, its centre 111 and the free space
    // 33 to 196. A title 100 wide spans 61 to 161 and stays centred; one 160 wide would start at
    // 31, so it is centred between 33 and 196 instead, where it still fits unsqueezed.
    if (centre - halfWidth >= (float) left && centre + halfWidth <= (float) right)
        g.drawText (text, area.translated (0, 2), juce::Justification::centred, false);
    else
        drawFittedLine (g, text, { left, area.getY() + 2, juce::jmax (0, right - left), area.getHeight() },
                        juce::Justification::centred);
}

void drawOverlayTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r)
{
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (18.0f));
    g.drawText (text, juce::Rectangle<int> (r.getX(), r.getY() + 2, r.getWidth(), 28), juce::Justification::centred,
                false);
}

void drawFieldCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r)
{
    g.setColour (captionColour);
    g.setFont (getGuiFont());
    g.drawText (text, juce::Rectangle<int> (r.getX(), r.getY() + 2, r.getWidth() - 5, 16),
                juce::Justification::centredRight, false);
    g.fillRect (r.getRight() - 2, r.getY(), 1, r.getHeight());
}

void drawInsetField (juce::Graphics& g, juce::Rectangle<int> r, bool withGloss)
{
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The fill and the black outline leave the outermost pixel ring alone; the translucent edges
    // drawn last blend that ring with whatever the caller painted underneath.
    const auto inner = r.reduced (1);
    g.setColour (juce::Colour (0xff101010u));
    g.fillRect (inner);
    g.setColour (juce::Colours::black);
    g.drawRect (inner, 1);
    if (withGloss)
    {
        g.setColour (white (0.04f));
        // Covers the upper 55 percent of the field's full height, truncated: 16 rows for a height
        // of 30. It lies over the top part of the black outline too.
        g.fillRect (inner.withHeight ((int) (h * 0.55)));
    }
    g.setColour (white (0.13f));
    g.fillRect (x, y + h - 1, w, 1);
    g.setColour (black (0.21f));
    g.fillRect (x, y, w, 1);
    g.setColour (black (0.12f));
    // The side edges skip the first and last row, which the top and bottom edges already cover, so
    // no corner pixel is blended twice.
    g.fillRect (x, y + 1, 1, h - 2);
    g.setColour (white (0.05f));
    g.fillRect (x + w - 1, y + 1, 1, h - 2);
}

void drawSelectionGlow (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (selectionColour.withAlpha (tmvAlpha (0.2f)));
    g.drawRect (r, 1);
    // Runs at 0.08, 0.058, 0.036 and 0.014, one pixel further in each time, and ends when the
    // opacity drops below 0. With the outer outline that makes five; a small r stops earlier, once
    // nothing is left to outline.
    for (float opacity = 0.08f; opacity > 0.0f; opacity -= 0.022f)
    {
        r = r.reduced (1);
        if (r.isEmpty())
            break;
        g.setColour (selectionColour.withAlpha (tmvAlpha (opacity)));
        g.drawRect (r, 1);
    }
}

void drawSeparatorGroove (juce::Graphics& g, juce::Rectangle<int> r)
{
    const int y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The lines are inset by 10 on both sides, so a width of 20 or less leaves them no length.
    // Only y, width and height of r are used; its x is ignored.
    if (w - 10 > 10)
    {
        g.setColour (white (0.08f));
        g.drawLine (10.0f, (float) (y + h - 1) + 0.5f, (float) (w - 10), (float) (y + h - 1) + 0.5f, 1.0f);
        g.setColour (black (0.46f));
        g.drawLine (10.0f, (float) (y + h - 3) + 0.5f, (float) (w - 10), (float) (y + h - 3) + 0.5f, 1.0f);
    }
    // One pixel at each end, on the row between the dark and the light line, closes the groove.
    g.setColour (black (0.1f));
    g.fillRect (10, y + h - 2, 1, 1);
    g.fillRect (w - 10, y + h - 2, 1, 1);
}

void drawStageWell (juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto outer = stageWellOuter (r);
    // One pixel further in than the outer edge, so the two 1-pixel outlines lie side by side.
    const auto inner = r.toFloat().reduced (1.5f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (outer, 6.0f);
    g.setColour (white (0.14f));
    g.drawRoundedRectangle (outer, 6.0f, 1.0f);
    g.setColour (white (0.07f));
    g.drawRoundedRectangle (inner, 4.0f, 1.0f);
}

void drawStageGloss (juce::Graphics& g, juce::Rectangle<int> r)
{
    // The clip is reduced only for the gloss; the caller's clip is restored on return.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path well;
    well.addRoundedRectangle (stageWellOuter (r), 6.0f);
    g.reduceClipRegion (well);

    const float x = (float) r.getX(), y = (float) r.getY(), w = (float) r.getWidth();
    const float c = x + w * 0.5f;
    // Distance of the curve's control points from the centre, cut to whole pixels. For a width of
    // 410 the centre is at 205 and d is 143, putting them at 348 and 62.
    const float d = (float) (int) (r.getWidth() * 0.35);
    juce::Path gloss;
    gloss.startNewSubPath (x, y);
    gloss.lineTo (x + w, y);
    gloss.lineTo (x + w, y + 18.0f);
    // The lower edge is 18 pixels down at both sides and 14 at the centre. Both control points
    // share the centre's height, so the two halves meet there level, without a kink.
    gloss.quadraticTo (c + d, y + 14.0f, c, y + 14.0f);
    gloss.quadraticTo (c - d, y + 14.0f, x, y + 18.0f);
    gloss.closeSubPath();
    g.setColour (white (0.05f));
    g.fillPath (gloss);
}

void drawSideStrip (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (black (0.28f));
    g.fillRect (r);
    lineAtX (g, r.getX(), r, white (0.10f));
    lineAtX (g, r.getX() + 1, r, white (0.05f));
    // Falls on the column just past r, so it shows only where the caller's clip reaches beyond the
    // strip; the other edge lines are inside.
    lineAtX (g, r.getRight(), r, black (0.20f));
    lineAtX (g, r.getRight() - 1, r, black (0.06f));
}

void drawSwatchBevel (juce::Graphics& g, juce::Rectangle<int> r)
{
    // Dark left and top with light right and bottom read as sunken under light from the upper
    // left; the raised bevels swap the two.
    drawBevel (g, r, { false, { 0.10f, 0.07f } }, { false, { 0.58f, 0.35f, 0.17f } }, { true, { 0.06f, 0.02f } },
               { true, { 0.11f, 0.04f } });
}

void drawSunkenBevel (juce::Graphics& g, juce::Rectangle<int> r)
{
    drawBevel (g, r, { false, { 0.51f, 0.38f, 0.24f, 0.15f, 0.10f, 0.07f } }, { false, { 0.73f, 0.58f, 0.35f } },
               { true, { 0.09f, 0.06f, 0.02f } }, { true, { 0.21f, 0.11f, 0.04f } });
}

void drawRaisedBevel (juce::Graphics& g, juce::Rectangle<int> r)
{
    drawBevel (g, r, { true, { 0.07f, 0.05f } }, { true, { 0.24f, 0.11f } }, { false, { 0.42f, 0.18f } },
               { false, { 0.67f, 0.29f } });
}

void drawWideRaisedBevel (juce::Graphics& g, juce::Rectangle<int> r)
{
    drawBevel (g, r, { true, { 0.16f, 0.10f, 0.05f } }, { true, { 0.35f, 0.20f, 0.07f } },
               { false, { 0.23f, 0.11f, 0.02f } }, { false, { 0.49f, 0.24f, 0.05f } });
}
} // namespace tmv
