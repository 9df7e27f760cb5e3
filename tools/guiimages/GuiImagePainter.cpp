/*
 * Draws the images of a control set in code, from a table that pairs a name, size and alpha flag
 * with a painter. paintEntry runs one painter and hands the image on only if it matches its table
 * row, so a size changed in a painter must be changed in the table too. The painters work from
 * back to front: blurred shadow or glow, dark outline, gradient body, then thin highlights. Blurs
 * and textures use their own arithmetic and a fixed hash, and images are kept in plain memory, so
 * no random source or native image type is involved.
 */
#include "GuiImagePainter.h"

#include <algorithm>
#include <cmath>

namespace tmv::guiimages
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::PathStrokeType;
using juce::Rectangle;

// Shared by the on symbol, the lit toggle and the knob ring, so the lit parts keep one hue.
const Colour amber (0xffffc231u);
const Colour amberLight (0xffffe7a3u);
const Colour amberDeep (0xffd98a14u);

// Starts cleared, which the painters rely on as they only add layers. The software image type
// keeps pixels in ordinary memory on each platform instead of a native bitmap.
Image newImage (int width, int height, bool alpha)
{
    return Image (alpha ? Image::ARGB : Image::RGB, width, height, true, juce::SoftwareImageType());
}

// Fixed integer hash of a pixel and a seed, in [0, 1): the textures are the same on every run.
double grain (int x, int y, juce::uint32 seed)
{
    // Unsigned arithmetic wraps by definition, so the hash is the same with any compiler.
    // Different seeds give unrelated patterns at the same pixel.
    auto h = (juce::uint32) x * 0x8da6b343u ^ (juce::uint32) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Keeps 24 bits and divides by 2^24, so the largest result is 16777215 / 16777216, just below
    // 1.
    return (double) (h & 0xffffffu) / 16777216.0;
}

// One box-blur pass of radius r over a width x height grid, along rows (along x) or along columns:
// each cell becomes the rounded mean of the 2r + 1 cells around it, the grid's edge counted as 0.
void boxBlurPass (const std::vector<int>& from, std::vector<int>& to, int width, int height, int r, bool alongRows)
{
    // One loop serves both directions: start is the index of the first cell in the row or column,
    // and step leads to the next cell along it. For a column, start reduces to x and step is the
    // width. from and to must be different buffers, since later cells still read the unblurred
    // neighbours.
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    const int span = 2 * r + 1;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int at = alongRows ? x : y;
            const int start = y * width + x - at * step;
            int sum = 0;
            // The range is cut at the border but the divisor stays span, which is what counts
            // outside cells as 0 and lets a shape fade towards the image edge.
            for (int k = std::max (0, at - r); k <= std::min (length - 1, at + r); ++k)
                sum += from[(size_t) (start + k * step)];
            // Adding half the divisor rounds to nearest: with r = 1 and a sum of 5, (5 + 1) / 3
            // gives 2 where plain division gives 1. A mean never exceeds its largest input, so
            // values stay within 0 to 255.
            to[(size_t) (y * width + x)] = (sum + span / 2) / span;
        }
}

// Alpha mask of a shape, box-blurred three times with the given radius in pixels (soft shadows
// and glows), in integer arithmetic.
Image blurredMask (const Path& shape, int width, int height, int radius)
{
    // Three box passes come close to a Gaussian and spread the shape by up to three times the
    // radius, so radius 2 reaches 6 pixels. Whatever spreads past the image is lost.
    Image mask (Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    {
        // The block ends the Graphics object before the pixels are read. Opaque white stores the
        // shape's antialiased coverage as 0 to 255.
        Graphics g (mask);
        g.setColour (Colours::white);
        g.fillPath (shape);
    }
    std::vector<int> a ((size_t) (width * height)), b (a.size());
    {
        const Image::BitmapData bits (mask, Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                a[(size_t) (y * width + x)] = *bits.getPixelPointer (x, y);
    }
    for (int pass = 0; pass < 3; ++pass)
    {
        // Rows go from a to b and columns back from b to a, so each round ends in a, which is the
        // buffer copied out below.
        boxBlurPass (a, b, width, height, radius, true);
        boxBlurPass (b, a, width, height, radius, false);
    }
    const Image::BitmapData bits (mask, Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *bits.getPixelPointer (x, y) = (juce::uint8) a[(size_t) (y * width + x)];
    return mask;
}

// The last argument makes the mask act as a stencil: its alpha, multiplied by the colour's own
// alpha, decides how much of the colour lands on each pixel.
void fillMask (Graphics& g, const Image& mask, Colour colour)
{
    g.setColour (colour);
    g.drawImageAt (mask, 0, 0, true);
}

Path roundedRect (Rectangle<float> r, float corner)
{
    Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

Path annulus (float cx, float cy, float inner, float outer)
{
    Path p;
    p.addEllipse (cx - outer, cy - outer, 2 * outer, 2 * outer);
    p.addEllipse (cx - inner, cy - inner, 2 * inner, 2 * inner);
    // Even-odd filling turns the inner ellipse into a hole. Both ellipses run the same way round,
    // so non-zero winding would fill the whole disc.
    p.setUsingNonZeroWinding (false);
    return p;
}

// The gradient runs between the top and bottom of r in image coordinates, not those of the path,
// so r should be the path's bounds for the full colour range to show.
void fillVertical (Graphics& g, const Path& p, Rectangle<float> r, Colour top, Colour bottom)
{
    g.setGradientFill (ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillPath (p);
}

// ---- Background -------------------------------------------------------------------------------

// Charcoal lit from above: a vertical gradient, a soft highlight at the top centre, a vignette and
// faint horizontal brushing, dithered to 8-bit levels by a fixed hash (a fine grain, no banding).
Image paintBackground()
{
    constexpr int width = 1600, height = 1000;
    auto image = newImage (width, height, false);
    Image::BitmapData bits (image, Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const double t = y / (double) (height - 1);
        // Falls from 41 at the top to 22 at the bottom, faster at first: halfway it is already 41
        // - 19 * 0.5 * 1.3 = 28.65, where a straight line would be at 31.5.
        const double base = 41.0 - 19.0 * t * (1.6 - 0.6 * t);
        // One offset for a whole row, within 0.3 of a level either way.
        const double row = (grain (0, y, 11) - 0.5) * 0.6;
        for (int x = 0; x < width; ++x)
        {
            const double dx = (x - width * 0.5) / (width * 0.5), dy = (y - height * 0.4) / (height * 0.62);
            // The cap limits the darkening in the bottom corners, where the sum would reach about
            // 1.93. At 1.6 the vignette factor is 1 - 0.16 * 2.56, about 0.59.
            const double r2 = std::min (1.6, dx * dx + dy * dy);
            const double vignette = 1.0 - 0.16 * r2 * r2;
            const double hx = (x - width * 0.5) / 620.0, hy = y / 240.0;
            // Adds 7 levels at the top centre and about 2.6 at 620 pixels to the side or 240 rows
            // down.
            const double highlight = 7.0 * std::exp (-(hx * hx + hy * hy));
            // Integer division gives 41 neighbouring columns the same value, which draws short
            // horizontal streaks instead of dots.
            const double brush = (grain (x / 41, y, 12) - 0.5) * 0.5;
            const double level = base * vignette + highlight + row + brush;
            // Lies in [0.1, 0.9) and is added before rounding down. A value of 30.5 becomes 30 or
            // 31 about equally often, while 30.0 stays 30. The three channels share it, so the
            // grain varies brightness rather than hue.
            const double dither = (grain (x, y, 13) - 0.5) * 0.8 + 0.5;
            auto channel = [dither] (double v) { return (juce::uint8) std::clamp ((int) std::floor (v + dither), 0, 255); };
            // Slightly less red and more blue gives a cool grey: level 30 becomes about 29.1, 29.7
            // and 32.8 before dithering.
            bits.setPixelColour (x, y, Colour (channel (level * 0.97), channel (level * 0.99), channel (level * 1.06 + 1.0)));
        }
    }
    return image;
}

// ---- Buttons ----------------------------------------------------------------------------------

// A bevelled face over the whole image less a one-pixel margin, two pixels at the bottom for its
// shadow: raised and lit from above when up, darker and shaded from above when down.
Image paintButtonFace (int width, int height, bool down)
{
    auto image = newImage (width, height, true);
    Graphics g (image);
    // For a 29 x 29 image the face spans 1 to 28 across and 1 to 27 down. Whole coordinates here
    // keep the one-pixel strips below sharp; fractions would smear them over two rows.
    const Rectangle<float> face (1.0f, 1.0f, (float) width - 2.0f, (float) height - 3.0f);
    const auto body = face.reduced (1.0f);

    // Drawn first, so the opaque face hides all but the part that sticks out around it. The uint8
    // cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous with the float
    // one.
    fillMask (g, blurredMask (roundedRect (face.translated (0.0f, 1.5f), 3.5f), width, height, 1), Colours::black.withAlpha ((juce::uint8) 150));
    g.setColour (Colour (0xff0a0a0bu));
    g.fillRoundedRectangle (face, 3.5f);

    if (! down)
    {
        fillVertical (g, roundedRect (body, 2.5f), body, Colour (0xff46484du), Colour (0xff2a2b2fu));
        g.setColour (Colours::white.withAlpha ((juce::uint8) 44));
        // The strip stops 2 pixels short at each end to stay clear of the rounded corners.
        g.fillRect (Rectangle<float> (body.getX() + 2.0f, body.getY(), body.getWidth() - 4.0f, 1.0f));
        g.setColour (Colours::white.withAlpha ((juce::uint8) 14));
        g.fillRect (Rectangle<float> (body.getX() + 1.0f, body.getY() + 1.0f, body.getWidth() - 2.0f, 1.0f));
        g.setColour (Colours::black.withAlpha ((juce::uint8) 60));
        g.fillRect (Rectangle<float> (body.getX() + 2.0f, body.getBottom() - 1.0f, body.getWidth() - 4.0f, 1.0f));
    }
    else
    {
        // Reverses the raised face: the gradient is dark at the top, the dark strips move to the
        // upper edge and the light one to the lower, so the face looks sunk.
        fillVertical (g, roundedRect (body, 2.5f), body, Colour (0xff1a1b1du), Colour (0xff28292du));
        g.setColour (Colours::black.withAlpha ((juce::uint8) 110));
        g.fillRect (Rectangle<float> (body.getX() + 1.0f, body.getY(), body.getWidth() - 2.0f, 1.0f));
        g.setColour (Colours::black.withAlpha ((juce::uint8) 45));
        g.fillRect (Rectangle<float> (body.getX() + 1.0f, body.getY() + 1.0f, body.getWidth() - 2.0f, 1.0f));
        g.setColour (Colours::white.withAlpha ((juce::uint8) 16));
        g.fillRect (Rectangle<float> (body.getX() + 2.0f, body.getBottom() - 1.0f, body.getWidth() - 4.0f, 1.0f));
    }
    return image;
}

// These three take no arguments so that they fit the table's painter slot; their sizes must equal
// those of their rows.
Image paintButtonUp() { return paintButtonFace (29, 29, false); }
Image paintButtonDown() { return paintButtonFace (29, 29, true); }
Image paintButtonLarge() { return paintButtonFace (70, 29, false); }

// The power symbol centred on the button face: an open ring and a bar through its gap.
Path powerSymbol()
{
    // The centre is that of the 29 x 29 button face, which spans 1 to 28 across and 1 to 27 down.
    constexpr float cx = 14.5f, cy = 14.0f, radius = 5.5f;
    const float gap = juce::degreesToRadians (40.0f);
    Path p;
    // Angles run clockwise from twelve o'clock, so an arc from 40 to 320 degrees leaves an 80
    // degree opening at the top.
    p.addCentredArc (cx, cy, radius, radius, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);
    // A new subpath keeps the bar from being joined to the end of the arc.
    p.startNewSubPath (cx, cy - 7.0f);
    p.lineTo (cx, cy - 1.5f);
    return p;
}

void strokeSymbol (Graphics& g, const Path& symbol, float thickness, Colour colour)
{
    g.setColour (colour);
    // Rounded ends reach half the thickness past the path: at 1.9 the bar of the power symbol
    // grows by 0.95 pixels at each end.
    g.strokePath (symbol, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
}

Image paintOnSymbol()
{
    auto image = newImage (29, 29, true);
    Graphics g (image);
    const auto symbol = powerSymbol();
    Path glow;
    // blurredMask fills its shape, and filling the open arc itself would give a solid disc.
    // Turning the stroke into an outline first makes the glow follow the line.
    PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (glow, symbol);
    fillMask (g, blurredMask (glow, 29, 29, 2), amber.withAlpha ((juce::uint8) 120));
    strokeSymbol (g, symbol, 1.9f, amber);
    // A thin pale line along the middle of the amber stroke makes it look lit from within.
    strokeSymbol (g, symbol, 0.7f, amberLight.withAlpha ((juce::uint8) 200));
    return image;
}

Image paintOffSymbol()
{
    auto image = newImage (29, 29, true);
    Graphics g (image);
    const auto symbol = powerSymbol();
    // Engraved: a dark copy just below the grey symbol.
    Path shadow (symbol);
    // Moves only the copy. It is drawn first, so the grey symbol covers it except for a sliver
    // along the lower edges.
    shadow.applyTransform (juce::AffineTransform::translation (0.0f, 0.8f));
    strokeSymbol (g, shadow, 1.9f, Colours::black.withAlpha ((juce::uint8) 150));
    strokeSymbol (g, symbol, 1.9f, Colour (0xff7c7f85u));
    return image;
}

// ---- Toggles ----------------------------------------------------------------------------------

// A round recessed well with an LED in its centre, dark when off, lit amber when on.
Image paintToggle (bool on)
{
    auto image = newImage (16, 16, true);
    Graphics g (image);
    g.setColour (Colours::white.withAlpha ((juce::uint8) 22));
    // Sits 0.6 pixels lower than the black disc drawn next, so only a faint crescent of light
    // remains below the well.
    g.fillEllipse (1.0f, 1.6f, 14.0f, 14.0f);
    g.setColour (Colour (0xff0a0a0bu));
    g.fillEllipse (1.0f, 1.0f, 14.0f, 14.0f);
    const Rectangle<float> well (2.0f, 2.0f, 12.0f, 12.0f);
    Path wellPath;
    wellPath.addEllipse (well);
    fillVertical (g, wellPath, well, Colour (0xff141517u), Colour (0xff26272bu));

    if (! on)
    {
        // The unlit LED is 6 pixels wide, the lit one 7. This branch returns early, so the halo
        // and glint below belong to the on state only.
        const Rectangle<float> led (5.0f, 5.0f, 6.0f, 6.0f);
        Path ledPath;
        ledPath.addEllipse (led);
        fillVertical (g, ledPath, led, Colour (0xff2a2b2fu), Colour (0xff3d3f44u));
        g.setColour (Colours::black.withAlpha ((juce::uint8) 140));
        g.drawEllipse (led, 0.8f);
        return image;
    }

    // A radial gradient takes its radius from the distance between its two points, here 6 pixels,
    // so the halo fades to nothing at the edge of the well.
    ColourGradient halo (amber.withAlpha ((juce::uint8) 110), 8.0f, 8.0f, amber.withAlpha ((juce::uint8) 0), 14.0f, 8.0f, true);
    g.setGradientFill (halo);
    g.fillEllipse (well);
    // The bright centre sits up and left of the LED's middle at (8, 8), which makes the disc look
    // domed. Amber is reached at 0.55 of the radius, about 2.4 pixels out.
    ColourGradient led (Colour (0xfffff3c4u), 7.2f, 7.0f, amberDeep, 11.5f, 8.0f, true);
    led.addColour (0.55, amber);
    g.setGradientFill (led);
    g.fillEllipse (4.5f, 4.5f, 7.0f, 7.0f);
    g.setColour (Colours::white.withAlpha ((juce::uint8) 170));
    g.fillEllipse (6.0f, 5.6f, 2.0f, 1.6f);
    return image;
}

Image paintToggleOn() { return paintToggle (true); }
Image paintToggleOff() { return paintToggle (false); }

// ---- Slider tracks and thumbs -----------------------------------------------------------------

// A narrow black slot with a lit lower (or right) lip, centred in the image.
Image paintTrack (int width, int height, bool horizontal)
{
    auto image = newImage (width, height, true);
    Graphics g (image);
    // The fixed offsets centre the slot only for the sizes used below: 3.5 to 7.5 in a height of
    // 11, and 3 to 7 in a width of 10. Another thickness needs other offsets.
    const auto slot = horizontal ? Rectangle<float> (1.5f, 3.5f, (float) width - 3.0f, 4.0f)
                                 : Rectangle<float> (3.0f, 1.5f, 4.0f, (float) height - 3.0f);
    g.setColour (Colours::white.withAlpha ((juce::uint8) 20));
    // Shifted by one pixel across the slot and painted before it, so only a thin lip shows below
    // or to the right.
    g.fillRoundedRectangle (slot.translated (horizontal ? 0.0f : 1.0f, horizontal ? 1.0f : 0.0f), 2.0f);
    g.setColour (Colour (0xff050506u));
    g.fillRoundedRectangle (slot, 2.0f);
    const auto inner = slot.reduced (0.5f);
    // The gradient runs across the narrow side, from near black to a little lighter, whichever way
    // the track lies.
    if (horizontal)
        g.setGradientFill (ColourGradient (Colour (0xff020203u), 0.0f, inner.getY(), Colour (0xff18191bu), 0.0f, inner.getBottom(), false));
    else
        g.setGradientFill (ColourGradient (Colour (0xff020203u), inner.getX(), 0.0f, Colour (0xff18191bu), inner.getRight(), 0.0f, false));
    g.fillRoundedRectangle (inner, 1.5f);
    return image;
}

Image paintHorizontalTrack() { return paintTrack (128, 11, true); }
Image paintVerticalTrack() { return paintTrack (10, 152, false); }

// A fader cap with a soft shadow to the lower right, grip ridges and a bright index line on the
// value position (column 22 of the horizontal thumb, row 24 of the vertical one).
Image paintThumb (int width, int height, Rectangle<float> cap, bool horizontal)
{
    auto image = newImage (width, height, true);
    Graphics g (image);
    // The offset shadow and its blur need room inside the image, which is why the cap leaves more
    // space at the right and bottom than at the left and top.
    fillMask (g, blurredMask (roundedRect (cap.translated (2.0f, 3.0f), 3.0f), width, height, 2), Colours::black.withAlpha ((juce::uint8) 170));
    g.setColour (Colour (0xff09090au));
    g.fillRoundedRectangle (cap, 3.0f);
    const auto body = cap.reduced (1.0f);
    fillVertical (g, roundedRect (body, 2.0f), body, Colour (0xff64676du), Colour (0xff35373bu));
    g.setColour (Colours::white.withAlpha ((juce::uint8) 60));
    g.fillRect (Rectangle<float> (body.getX() + 1.5f, body.getY(), body.getWidth() - 3.0f, 1.0f));

    // Must match the middle of the cap passed in: 15 to 30 is centred on 22.5, the middle of
    // column 22, and 12 to 37 on 24.5, the middle of row 24. Moving a cap means changing this too.
    const int index = horizontal ? 22 : 24;
    for (int offset : { -6, -3, 3, 6 })
    {
        // For the horizontal thumb the dark lines fall on columns 16, 19, 25 and 28. The light
        // line one pixel further on turns each into a groove.
        const int at = index + offset;
        g.setColour (Colours::black.withAlpha ((juce::uint8) 90));
        if (horizontal)
            g.fillRect (at, (int) body.getY() + 3, 1, (int) body.getHeight() - 6);
        else
            g.fillRect ((int) body.getX() + 3, at, (int) body.getWidth() - 6, 1);
        g.setColour (Colours::white.withAlpha ((juce::uint8) 26));
        if (horizontal)
            g.fillRect (at + 1, (int) body.getY() + 3, 1, (int) body.getHeight() - 6);
        else
            g.fillRect ((int) body.getX() + 3, at + 1, (int) body.getWidth() - 6, 1);
    }
    // Painted last and longer than the ridges, so the value mark stays the brightest part of the
    // cap.
    g.setColour (Colour (0xfff0f0f0u));
    if (horizontal)
        g.fillRect (index, (int) body.getY() + 1, 1, (int) body.getHeight() - 2);
    else
        g.fillRect ((int) body.getX() + 1, index, (int) body.getWidth() - 2, 1);
    return image;
}

// The cap rectangle is x, y, width and height within the image.
Image paintHorizontalThumb() { return paintThumb (52, 30, { 15.0f, 1.0f, 15.0f, 20.0f }, true); }
Image paintVerticalThumb() { return paintThumb (30, 54, { 2.0f, 12.0f, 21.0f, 25.0f }, false); }

// ---- Knob -------------------------------------------------------------------------------------

constexpr float knobCentre = 30.0f, ringInner = 22.0f, ringOuter = 26.0f;

// The body: a dark ring slot around a domed cap with a concave face, scale dots outside the
// ring every 45 degrees from -135 to +135.
Image paintKnob()
{
    auto image = newImage (60, 60, true);
    Graphics g (image);
    g.setColour (Colours::white.withAlpha ((juce::uint8) 16));
    // Lies 0.8 pixels lower than the black ring that follows and is slightly wider, leaving a
    // faint light edge under the slot.
    g.fillPath (annulus (knobCentre, knobCentre + 0.8f, ringInner, ringOuter + 0.2f));
    g.setColour (Colour (0xff08090au));
    g.fillPath (annulus (knobCentre, knobCentre, ringInner, ringOuter));
    g.setColour (Colour (0xff1a1b1eu));
    g.fillPath (annulus (knobCentre, knobCentre, ringInner + 1.0f, ringOuter - 1.0f));

    for (int step = -3; step <= 3; ++step)
    {
        const float angle = juce::degreesToRadians (45.0f * (float) step);
        // Sine for x and negated cosine for y measure the angle clockwise from the top: step 0
        // lands at (30, 1.7), step 2 at (58.3, 30). With a dot radius of 0.9 the outermost point
        // is 59.2, still inside the 60 pixel image.
        const float x = knobCentre + 28.3f * std::sin (angle), y = knobCentre - 28.3f * std::cos (angle);
        // The middle dot is brighter to mark the centre position.
        g.setColour (Colours::white.withAlpha ((juce::uint8) (step == 0 ? 110 : 70)));
        g.fillEllipse (x - 0.9f, y - 0.9f, 1.8f, 1.8f);
    }

    Path cap;
    cap.addEllipse (knobCentre - 18.0f, knobCentre - 18.0f, 36.0f, 36.0f);
    Path shadow;
    // Centred half a pixel right of and 2 pixels below the cap. It comes after the ring so that
    // the blurred edge can fall over the slot.
    shadow.addEllipse (knobCentre - 17.5f, knobCentre - 16.0f, 36.0f, 36.0f);
    fillMask (g, blurredMask (shadow, 60, 60, 2), Colours::black.withAlpha ((juce::uint8) 190));

    g.setColour (Colour (0xff08080au));
    g.fillPath (cap);
    const Rectangle<float> dome (knobCentre - 17.0f, knobCentre - 17.0f, 34.0f, 34.0f);
    g.setGradientFill (ColourGradient (Colour (0xff5c5f65u), 0.0f, dome.getY(), Colour (0xff202124u), 0.0f, dome.getBottom(), false));
    g.fillEllipse (dome);
    const Rectangle<float> face (knobCentre - 14.5f, knobCentre - 14.5f, 29.0f, 29.0f);
    // Runs from dark to light, opposite to the dome around it, and this is what makes the face
    // look hollow.
    g.setGradientFill (ColourGradient (Colour (0xff2a2c2fu), 0.0f, face.getY(), Colour (0xff414449u), 0.0f, face.getBottom(), false));
    g.fillEllipse (face);
    g.setColour (Colours::black.withAlpha ((juce::uint8) 120));
    g.drawEllipse (face, 0.8f);

    Path rim;
    // A highlight over the top 110 degrees, at radius 16.4 between the face's edge at 14.5 and the
    // dome's at 17.
    rim.addCentredArc (knobCentre, knobCentre, 16.4f, 16.4f, 0.0f, juce::degreesToRadians (-55.0f), juce::degreesToRadians (55.0f), true);
    strokeSymbol (g, rim, 0.9f, Colours::white.withAlpha ((juce::uint8) 50));
    return image;
}

// The lit ring: the knob's ring slot glowing amber, shown only inside the value arc.
Image paintKnobRing()
{
    // Uses the centre, radii and image size of paintKnob, so the two images line up when laid over
    // each other at the same origin.
    auto image = newImage (60, 60, true);
    Graphics g (image);
    // The glow shape is half a pixel wider than the slot on each side, and the blur carries it up
    // to 3 pixels further.
    fillMask (g, blurredMask (annulus (knobCentre, knobCentre, ringInner - 0.5f, ringOuter + 0.5f), 60, 60, 1),
              amber.withAlpha ((juce::uint8) 140));
    const Colour edge (0xffeca628u);
    ColourGradient ring (edge, knobCentre, knobCentre, edge, knobCentre + ringOuter, knobCentre, true);
    // Stops are fractions of the outer radius of 26, so a radius is divided by ringOuter: 22
    // becomes about 0.846 and 24 about 0.923. The colour brightens from the inner edge to the
    // middle of the band and falls back at the outer edge.
    ring.addColour (ringInner / ringOuter, edge);
    ring.addColour ((ringInner + 2.0f) / ringOuter, Colour (0xffffd86cu));
    g.setGradientFill (ring);
    g.fillPath (annulus (knobCentre, knobCentre, ringInner + 0.5f, ringOuter - 0.5f));
    g.setColour (amberLight.withAlpha ((juce::uint8) 120));
    // Stroking both outlines of this very thin annulus gives one fine line about 0.6 pixels wide
    // around radius 24, the middle of the band.
    g.strokePath (annulus (knobCentre, knobCentre, ringInner + 1.9f, ringInner + 2.1f), PathStrokeType (0.4f));
    return image;
}
} // namespace

const std::vector<GuiImageEntry>& guiImageEntries()
{
    // Built once on the first call and kept until the program ends, so the returned reference and
    // its entries stay valid. Width, height and alpha repeat what the painter creates, and
    // paintEntry compares the two.
    static const std::vector<GuiImageEntry> entries {
        { "backgroundImage", 1600, 1000, false, paintBackground },
        { "buttonUpImage", 29, 29, true, paintButtonUp },
        { "buttonDownImage", 29, 29, true, paintButtonDown },
        { "buttonLargeImage", 70, 29, true, paintButtonLarge },
        { "onSymbolImage", 29, 29, true, paintOnSymbol },
        { "offSymbolImage", 29, 29, true, paintOffSymbol },
        { "toggleOffImage", 16, 16, true, paintToggleOff },
        { "toggleOnImage", 16, 16, true, paintToggleOn },
        { "horizontalTrackImage", 128, 11, true, paintHorizontalTrack },
        { "horizontalThumbImage", 52, 30, true, paintHorizontalThumb },
        { "verticalTrackImage", 10, 152, true, paintVerticalTrack },
        { "verticalThumbImage", 30, 54, true, paintVerticalThumb },
        { "knobImage", 60, 60, true, paintKnob },
        { "knobRingImage", 60, 60, true, paintKnobRing },
    };
    return entries;
}

juce::Image paintEntry (const GuiImageEntry& entry)
{
    auto image = entry.paint();
    // A mismatch gives a null image instead of one with the wrong shape, for example if a painter
    // made 64 x 60 where its row says 60 x 60. Callers must check the result before using it.
    if (image.getWidth() != entry.width || image.getHeight() != entry.height || image.hasAlphaChannel() != entry.hasAlpha)
        return {};
    return image;
}
} // namespace tmv::guiimages
