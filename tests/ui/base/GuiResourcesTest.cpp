/*
 * Checks the shared GUI resources and drawing helpers by painting into in-memory images and
 * comparing the results. For helpers made of plain rectangles, a table row pairs a drawing call
 * with a list of Layer entries; expectPictures renders both at the same size and samePixels
 * reports the first pixel that differs. Text is compared with a reference drawn by hand, the stage
 * frame with sampled pixels. The resources are process-wide, so the tests that need them use a
 * fixture that loads before and releases after each test; colours, alpha bytes and the button area
 * are checked without it.
 */
#include "ui/base/GuiResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace tmv;

namespace
{
// A rectangle of one colour (ARGB); expected pictures are such layers filled in order.
struct Layer
{
    juce::Rectangle<int> area;
    // Alpha sits in the top byte and the colour is not premultiplied. A translucent value such as
    // 0x0affffff blends with whatever the earlier layers left, so the order of a layer list is
    // part of the expected result.
    juce::uint32 argb;
};

juce::Image blankImage (int w, int h)
{
    // The fourth argument clears the pixels, so anything left unpainted reads as zero. Naming the
    // software image type keeps the result independent of the platform's native image type.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    // Drawn pictures and their references both pass through here, so they share one renderer and
    // pixel format. Image is a reference-counted handle, so returning it hands out the same pixels
    // that g painted.
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Integer rectangles of a solid colour are the renderer's exact primitive: the reference.
juce::Image renderLayers (int w, int h, const std::vector<Layer>& layers)
{
    return render (w, h, [&] (juce::Graphics& g) {
        for (const auto& layer : layers)
        {
            // setColour replaces the current colour, alpha included, so no layer inherits opacity
            // from the one before it.
            g.setColour (juce::Colour (layer.argb));
            g.fillRect (layer.area);
        }
    });
}

// The raw premultiplied pixel, so that equal pictures are equal in every bit.
juce::uint32 rawPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    // The cast is valid only for ARGB images, whose pixels are stored as PixelARGB; blankImage
    // creates that format. An RGB image such as the background must not be passed here.
    return reinterpret_cast<const juce::PixelARGB*> (bits.getPixelPointer (x, y))->getNativeARGB();
}

::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    // Only the size of expected is walked, so actual must be at least as large; the callers give
    // both the same size. Stopping at the first difference keeps a failure message to one pixel.
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (rawPixel (actual, x, y) != rawPixel (expected, x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << juce::String::toHexString (rawPixel (actual, x, y))
                       << ", expected " << juce::String::toHexString (rawPixel (expected, x, y));
    return ::testing::AssertionSuccess();
}

// The four sides of a one-pixel outline, as JUCE's drawRect fills them (no pixel twice).
void addOutline (std::vector<Layer>& layers, juce::Rectangle<int> r, juce::uint32 argb)
{
    // The top and bottom rows take the full width, and the left and right columns leave out the
    // corners. A 3 x 3 rectangle at (1, 1) gives rows y = 1 and y = 3 plus single pixels at (1, 2)
    // and (3, 2), eight in all. The rectangle must be at least 2 x 2: in a 1 x 1 one, top and
    // bottom would be the same pixel, blended twice.
    layers.push_back ({ { r.getX(), r.getY(), r.getWidth(), 1 }, argb });
    layers.push_back ({ { r.getX(), r.getBottom() - 1, r.getWidth(), 1 }, argb });
    layers.push_back ({ { r.getX(), r.getY() + 1, 1, r.getHeight() - 2 }, argb });
    layers.push_back ({ { r.getRight() - 1, r.getY() + 1, 1, r.getHeight() - 2 }, argb });
}

// The mask drops any alpha already in rgb, so 0x919bbe with 0x33 becomes 0x33919bbe. The cast
// comes before the shift so that the byte is moved as an unsigned 32-bit value.
juce::uint32 withAlphaByte (juce::uint32 rgb, juce::uint8 alpha) { return ((juce::uint32) alpha << 24) | (rgb & 0xffffffu); }
// These carry no alpha and would paint nothing if used directly as ARGB; they are meant to go
// through withAlphaByte.
constexpr juce::uint32 white = 0xffffff, black = 0x000000;

// Loads the process-wide resources as the first editor does and releases them as the last
// instance does, so that no test sees another's state.
class GuiResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { loadGuiResources(); }
    // This also drops an image set that a test loaded in place of the built-in one, so the next
    // SetUp starts from an empty state.
    void TearDown() override { releaseGuiResources(); }
};

// ---- Colours and alphas -----------------------------------------------------------------------

TEST (GuiColours, TableValues)
{
    struct Row
    {
        const char* name;
        const juce::Colour& colour;
        juce::uint32 argb;
    };
    const Row rows[] = {
        { "panelTextColour", panelTextColour, 0xffdbdbdb },
        { "selectionColour", selectionColour, 0xff919bbe },
        { "overlayBackgroundColour", overlayBackgroundColour, 0xff232425 },
        { "valueTextColour", valueTextColour, 0xffbbbbbb },
        { "captionColour", captionColour, 0xffdddddd },
        { "symbolColour", symbolColour, 0xffffffff },
        { "accentColour", accentColour, 0xffffc231 },
        { "overlayOutlineColour", overlayOutlineColour, 0x33ffffff },
        { "fieldBackgroundColour", fieldBackgroundColour, 0xff222223 },
        { "fieldOutlineColour", fieldOutlineColour, 0xff888877 },
        { "buttonColour", buttonColour, 0xff1a1a1b },
        { "buttonOnColour", buttonOnColour, 0xffffc600 },
        { "textHighlightColour", textHighlightColour, 0xff333230 },
        { "lookAndFeelTextColour", lookAndFeelTextColour, 0xffdddddd },
        { "sliderTextColour", sliderTextColour, 0xff555555 },
    };
    // The rows refer to the colour objects themselves, and the name is streamed because a failed
    // comparison shows only two numbers.
    for (const auto& row : rows)
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
}

TEST (GuiColours, AlphaByteTruncates)
{
    // trunc(v * 255.996) inside (0, 1); JUCE's own float withAlpha rounds instead (0.1 gives 0x1a).
    const struct
    {
        float value;
        juce::uint8 byte;
    } rows[] = {
        // clang-format off
        { -1.0f, 0 },    { 0.0f, 0 },     { 0.004f, 1 },   { 0.1f, 0x19 },  { 0.2f, 0x33 },
        { 0.3f, 0x4c },  { 0.5f, 0x7f },  { 0.8f, 0xcc },  { 0.999f, 255 }, { 1.0f, 255 },
        { 7.0f, 255 },   { std::numeric_limits<float>::quiet_NaN(), 0 },
        // clang-format on
    };
    // For 0.5 the product is 127.998, which truncates to 0x7f, where rounding would give 0x80.
    // Values outside the range clamp to 0 or 255, and NaN must give 0. The casts to int make a
    // failure print numbers instead of characters.
    for (const auto& row : rows)
        EXPECT_EQ ((int) tmvAlpha (row.value), (int) row.byte) << "value " << row.value;
    // Passing the byte selects JUCE's integer overload of withAlpha, which stores it unchanged;
    // the float overload would convert it again by rounding.
    EXPECT_EQ (accentColour.withAlpha (tmvAlpha (0.1f)).getARGB(), 0x19ffc231u);
}

// ---- Resources --------------------------------------------------------------------------------

struct ImageRow
{
    const char* name;
    // A reference to the global image, not a copy, so the same row sees the image become null on
    // release and valid again after the next load.
    const juce::Image& image;
    int width, height;
    bool alpha;
};

const std::vector<ImageRow>& imageRows()
{
    // The order must match guiImages(), because one test compares the two index by index, and
    // another replaces entry 13 and expects the last row, knobRingImage, to be the one affected. A
    // new image therefore needs a row at the matching position.
    static const std::vector<ImageRow> rows {
        { "backgroundImage", backgroundImage, 1600, 1000, false },
        { "buttonUpImage", buttonUpImage, 29, 29, true },
        { "buttonDownImage", buttonDownImage, 29, 29, true },
        { "buttonLargeImage", buttonLargeImage, 70, 29, true },
        { "onSymbolImage", onSymbolImage, 29, 29, true },
        { "offSymbolImage", offSymbolImage, 29, 29, true },
        { "toggleOffImage", toggleOffImage, 16, 16, true },
        { "toggleOnImage", toggleOnImage, 16, 16, true },
        { "horizontalTrackImage", horizontalTrackImage, 128, 11, true },
        { "horizontalThumbImage", horizontalThumbImage, 52, 30, true },
        { "verticalTrackImage", verticalTrackImage, 10, 152, true },
        { "verticalThumbImage", verticalThumbImage, 30, 54, true },
        { "knobImage", knobImage, 60, 60, true },
        { "knobRingImage", knobRingImage, 60, 60, true },
    };
    return rows;
}

TEST_F (GuiResourcesTest, ImagesHaveTheirSizesAndFormats)
{
    const auto objects = guiImages();
    // A fatal check, because the loop uses one index for both lists and would read past the end of
    // the shorter one if their sizes differed.
    ASSERT_EQ (objects.size(), imageRows().size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const auto& row = imageRows()[i];
        // Compares addresses, so two images with the same size and format still cannot change
        // places unnoticed.
        EXPECT_EQ (objects[i], &row.image) << row.name << " is not in decoding order";
        ASSERT_TRUE (row.image.isValid()) << row.name;
        EXPECT_EQ (row.image.getWidth(), row.width) << row.name;
        EXPECT_EQ (row.image.getHeight(), row.height) << row.name;
        EXPECT_EQ (row.image.hasAlphaChannel(), row.alpha) << row.name;
    }
}

TEST_F (GuiResourcesTest, DecodedOncePerProcessAndAgainAfterRelease)
{
    // SetUp has already loaded once, and the counter keeps running across the tests of a process,
    // so only differences from this value mean anything.
    const int before = guiResourcesDecodeCount();
    loadGuiResources(); // a second editor
    EXPECT_EQ (guiResourcesDecodeCount(), before);

    // One release must undo both loads: the images and the typeface are expected to be gone
    // although loadGuiResources ran twice, so the loads are not counted.
    releaseGuiResources(); // the last instance goes
    for (const auto& row : imageRows())
        EXPECT_TRUE (row.image.isNull()) << row.name;
    EXPECT_EQ (getGuiTypeface(), nullptr);

    loadGuiResources(); // the next editor
    EXPECT_EQ (guiResourcesDecodeCount(), before + 1);
    for (const auto& row : imageRows())
        EXPECT_TRUE (row.image.isValid()) << row.name;
    EXPECT_NE (getGuiTypeface(), nullptr);
}

TEST_F (GuiResourcesTest, UndecodableImageStaysNullAndIsSkipped)
{
    // SetUp has filled the images from the built-in data. Without this release, the valid
    // knobRingImage would still be there when the altered set is loaded.
    releaseGuiResources();
    auto data = builtInGuiImageData();
    // Bytes of no image format. (A PNG signature followed by broken chunks is not used: with the
    // system libpng, JUCE 7.0.5's PNG error handler returns into a dead frame and crashes.)
    static const char garbage[] = "this is not an image, just text";
    // Index 13 is the last entry, knobRingImage. The array is static, so the pointer stored in
    // data stays valid, and the size includes the terminating zero.
    data[13] = { garbage, (int) sizeof (garbage) };
    loadGuiResourcesFrom (data);

    EXPECT_TRUE (knobRingImage.isNull());
    // Leaves out the last row, the one with the replaced data. The others must load, so a single
    // bad image does not stop the rest or the typeface.
    for (size_t i = 0; i + 1 < imageRows().size(); ++i)
        EXPECT_TRUE (imageRows()[i].image.isValid()) << imageRows()[i].name;
    EXPECT_NE (getGuiTypeface(), nullptr);

    const auto drawn = render (60, 60, [] (juce::Graphics& g) {
        g.fillAll (juce::Colour (0xff102030u));
        drawGuiImage (g, knobRingImage, 0, 0);
    });
    // The opaque fill must come through unchanged, which shows that drawing a null image adds no
    // pixels and does not fail.
    EXPECT_TRUE (samePixels (drawn, renderLayers (60, 60, { { { 0, 0, 60, 60 }, 0xff102030u } })));

    // The counterpart to the null image: without it, a drawGuiImage that never drew anything would
    // pass the check above.
    const auto withKnob = render (60, 60, [] (juce::Graphics& g) { drawGuiImage (g, knobImage, 0, 0); });
    EXPECT_FALSE (samePixels (withKnob, blankImage (60, 60))) << "a loaded image is drawn";
}

TEST_F (GuiResourcesTest, GuiFontIsTheBuiltInTypefaceAtHeight16)
{
    const auto font = getGuiFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::String ("DejaVu Sans"));
    EXPECT_EQ (font.getTypefaceStyle(), juce::String ("Condensed"));
    // Compares the typeface objects, because a font with the right name could still have been
    // resolved to a different typeface.
    EXPECT_EQ (font.getTypefacePtr(), getGuiTypeface());
    EXPECT_GT (font.getStringWidthFloat ("Tamvira"), 20.0f);
}

TEST (GuiDrawing, ButtonContentArea)
{
    // The area covers pixels 3 to 23 on both axes, since the far edge, 24, is exclusive.
    EXPECT_EQ (buttonContentArea(), juce::Rectangle<int> (3, 3, 21, 21));
}

// ---- Pixel-exact helpers ----------------------------------------------------------------------

struct PictureRow
{
    const char* name;
    int width, height;
    std::function<void (juce::Graphics&)> draw;
    std::vector<Layer> expected;
};

// The rows of a table are all checked even if one fails, because the expectation is not fatal.
void expectPictures (const std::vector<PictureRow>& rows)
{
    for (const auto& row : rows)
        EXPECT_TRUE (samePixels (render (row.width, row.height, row.draw), renderLayers (row.width, row.height, row.expected)))
            << row.name;
}

// Builds the expected field from the inside out: opaque fill, black outline, optional gloss, then
// four translucent edges on the outermost pixels. For a 20 x 10 field the inner part is (1, 1, 18,
// 8), so the edges lie on otherwise empty pixels and the gloss also lightens the part of the
// outline it covers.
std::vector<Layer> insetFieldLayers (juce::Rectangle<int> r, bool gloss)
{
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    std::vector<Layer> layers { { r.reduced (1), 0xff101010 } };
    addOutline (layers, r.reduced (1), 0xff000000);
    // The height comes from the full field, not the reduced one, in integer arithmetic: h = 10
    // gives 550 / 100 = 5 rows, y = 1 to 5, and h = 20 gives 11.
    if (gloss)
        layers.push_back ({ r.reduced (1).withHeight (h * 55 / 100), 0x0affffff }); // white 0.04
    layers.push_back ({ { x, y + h - 1, w, 1 }, 0x21ffffff });                    // white 0.13
    layers.push_back ({ { x, y, w, 1 }, 0x35000000 });                            // black 0.21
    layers.push_back ({ { x, y + 1, 1, h - 2 }, 0x1e000000 });                    // black 0.12
    layers.push_back ({ { x + w - 1, y + 1, 1, h - 2 }, 0x0cffffff });            // white 0.05
    return layers;
}

TEST_F (GuiResourcesTest, InsetField)
{
    expectPictures ({
        { "20 x 10 with gloss", 20, 10, [] (auto& g) { drawInsetField (g, { 0, 0, 20, 10 }, true); }, insetFieldLayers ({ 0, 0, 20, 10 }, true) },
        { "20 x 10 plain", 20, 10, [] (auto& g) { drawInsetField (g, { 0, 0, 20, 10 }, false); }, insetFieldLayers ({ 0, 0, 20, 10 }, false) },
        { "offset 31 x 20 with gloss", 40, 26, [] (auto& g) { drawInsetField (g, { 5, 3, 31, 20 }, true); }, insetFieldLayers ({ 5, 3, 31, 20 }, true) },
    });

    // Single layers over transparency show the alpha bytes themselves.
    const auto field = render (20, 10, [] (auto& g) { drawInsetField (g, { 0, 0, 20, 10 }, true); });
    // The four samples avoid the corners and touch one edge each: top, bottom, left and right.
    // Nothing else is painted there, so the top byte is exactly the alpha of that edge.
    EXPECT_EQ (rawPixel (field, 5, 0) >> 24, 0x35u);
    EXPECT_EQ (rawPixel (field, 5, 9) >> 24, 0x21u);
    EXPECT_EQ (rawPixel (field, 0, 5) >> 24, 0x1eu);
    EXPECT_EQ (rawPixel (field, 19, 5) >> 24, 0x0cu);
}

TEST_F (GuiResourcesTest, SelectionGlow)
{
    const juce::uint32 rgb = 0x919bbe;
    std::vector<Layer> small;
    addOutline (small, { 1, 1, 3, 3 }, withAlphaByte (rgb, 0x33)); // 0.2
    small.push_back ({ { 2, 2, 1, 1 }, withAlphaByte (rgb, 0x14) }); // 0.08, a 1 x 1 outline

    std::vector<Layer> large;
    const juce::uint8 rings[] = { 0x33, 0x14, 0x0e, 0x09, 0x03 }; // 0.2, then 0.08, 0.058, 0.036, 0.014
    // Each step moves the ring one pixel inward, giving squares of 12, 10, 8, 6 and 4 pixels. The
    // 2 x 2 square in the middle gets no layer and must stay transparent.
    for (int i = 0; i < 5; ++i)
        addOutline (large, juce::Rectangle<int> (0, 0, 12, 12).reduced (i), withAlphaByte (rgb, rings[i]));

    expectPictures ({
        { "3 x 3", 5, 5, [] (auto& g) { drawSelectionGlow (g, { 1, 1, 3, 3 }); }, small },
        { "12 x 12, centre untouched", 12, 12, [] (auto& g) { drawSelectionGlow (g, { 0, 0, 12, 12 }); }, large },
    });
}

// Horizontal positions depend on the width alone, not on the rectangle's x, so the area starting
// at x = 5 with width 40 has its line from 10 to 29 and its end pixels at 10 and 30. The vertical
// position does follow y + h.
std::vector<Layer> grooveLayers (juce::Rectangle<int> r)
{
    const int y = r.getY(), w = r.getWidth(), h = r.getHeight();
    std::vector<Layer> layers;
    // The lines need a positive length of w - 20. At w = 21 they are one pixel long; at w = 20 the
    // condition is 10 > 10, so they are left out.
    if (w - 10 > 10)
    {
        layers.push_back ({ { 10, y + h - 1, w - 20, 1 }, 0x14ffffff }); // white 0.08
        layers.push_back ({ { 10, y + h - 3, w - 20, 1 }, 0x75000000 }); // black 0.46
    }
    layers.push_back ({ { 10, y + h - 2, 1, 1 }, 0x19000000 }); // black 0.1
    layers.push_back ({ { w - 10, y + h - 2, 1, 1 }, 0x19000000 });
    return layers;
}

TEST_F (GuiResourcesTest, SeparatorGroove)
{
    std::vector<PictureRow> rows;
    for (const auto r : { juce::Rectangle<int> (0, 0, 15, 8), juce::Rectangle<int> (0, 0, 20, 8), juce::Rectangle<int> (0, 2, 21, 8),
                          juce::Rectangle<int> (0, 0, 60, 6), juce::Rectangle<int> (5, 0, 40, 8) })
        rows.push_back ({ r.toString().toRawUTF8(), 70, 12, [r] (auto& g) { drawSeparatorGroove (g, r); }, grooveLayers (r) });
    expectPictures (rows);

    // 20 pixels wide or less: only the two end pixels.
    for (int w : { 12, 17, 20 })
    {
        const auto groove = render (30, 8, [w] (auto& g) { drawSeparatorGroove (g, { 0, 0, w, 8 }); });
        int touched = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 30; ++x)
                touched += rawPixel (groove, x, y) != 0 ? 1 : 0;
        // At w = 20 both end pixels fall on x = 10 and blend into one. At w = 12 they are at x =
        // 10 and x = 2, so two pixels are touched.
        EXPECT_EQ (touched, w == 20 ? 1 : 2) << "w " << w;
    }
}

// Lines from the outer edge inward, side by side in the order left, top, right, bottom.
std::vector<Layer> bevelLayers (juce::Rectangle<int> r, juce::uint32 leftRgb, std::vector<float> left, juce::uint32 topRgb,
                                std::vector<float> top, juce::uint32 rightRgb, std::vector<float> right,
                                juce::uint32 bottomRgb, std::vector<float> bottom)
{
    // The length of each list sets how many lines that side has. Lines run the full width or
    // height, so they cross at the corners and blend there, which makes the order of the sides
    // matter. With r = (3, 2, 24, 17) the right-hand lines start at x = 26 and go to 25, the
    // bottom ones start at y = 18 and go to 17.
    std::vector<Layer> layers;
    for (size_t i = 0; i < left.size(); ++i)
        layers.push_back ({ { r.getX() + (int) i, r.getY(), 1, r.getHeight() }, withAlphaByte (leftRgb, tmvAlpha (left[i])) });
    for (size_t i = 0; i < top.size(); ++i)
        layers.push_back ({ { r.getX(), r.getY() + (int) i, r.getWidth(), 1 }, withAlphaByte (topRgb, tmvAlpha (top[i])) });
    for (size_t i = 0; i < right.size(); ++i)
        layers.push_back ({ { r.getRight() - 1 - (int) i, r.getY(), 1, r.getHeight() }, withAlphaByte (rightRgb, tmvAlpha (right[i])) });
    for (size_t i = 0; i < bottom.size(); ++i)
        layers.push_back ({ { r.getX(), r.getBottom() - 1 - (int) i, r.getWidth(), 1 }, withAlphaByte (bottomRgb, tmvAlpha (bottom[i])) });
    return layers;
}

TEST_F (GuiResourcesTest, BevelsAndSideStrip)
{
    const juce::Rectangle<int> r (3, 2, 24, 17);
    std::vector<Layer> strip { { r, withAlphaByte (black, tmvAlpha (0.28f)) } };
    strip.push_back ({ { r.getX(), r.getY(), 1, r.getHeight() }, withAlphaByte (white, tmvAlpha (0.10f)) });
    strip.push_back ({ { r.getX() + 1, r.getY(), 1, r.getHeight() }, withAlphaByte (white, tmvAlpha (0.05f)) });
    // getRight() is exclusive, so this line is at x = 27, one pixel outside the area, and the next
    // one at x = 26 is inside. The 30-pixel canvas is wide enough to show both.
    strip.push_back ({ { r.getRight(), r.getY(), 1, r.getHeight() }, withAlphaByte (black, tmvAlpha (0.20f)) });
    strip.push_back ({ { r.getRight() - 1, r.getY(), 1, r.getHeight() }, withAlphaByte (black, tmvAlpha (0.06f)) });

    expectPictures ({
        { "raised", 30, 22, [r] (auto& g) { drawRaisedBevel (g, r); },
          bevelLayers (r, white, { 0.07f, 0.05f }, white, { 0.24f, 0.11f }, black, { 0.42f, 0.18f }, black, { 0.67f, 0.29f }) },
        { "wide raised", 30, 22, [r] (auto& g) { drawWideRaisedBevel (g, r); },
          bevelLayers (r, white, { 0.16f, 0.10f, 0.05f }, white, { 0.35f, 0.20f, 0.07f }, black, { 0.23f, 0.11f, 0.02f }, black,
                       { 0.49f, 0.24f, 0.05f }) },
        { "sunken", 30, 22, [r] (auto& g) { drawSunkenBevel (g, r); },
          bevelLayers (r, black, { 0.51f, 0.38f, 0.24f, 0.15f, 0.10f, 0.07f }, black, { 0.73f, 0.58f, 0.35f }, white,
                       { 0.09f, 0.06f, 0.02f }, white, { 0.21f, 0.11f, 0.04f }) },
        { "swatch", 30, 22, [r] (auto& g) { drawSwatchBevel (g, r); },
          bevelLayers (r, black, { 0.10f, 0.07f }, black, { 0.58f, 0.35f, 0.17f }, white, { 0.06f, 0.02f }, white, { 0.11f, 0.04f }) },
        { "side strip", 30, 22, [r] (auto& g) { drawSideStrip (g, r); }, strip },
    });
}

// ---- Text helpers: the same text drawn by hand in the stated area -----------------------------

TEST_F (GuiResourcesTest, TextHelpersUseTheirAreas)
{
    // Returns a painter that holds copies of all its arguments, because it runs later, when the
    // table is checked. The false passed to drawText turns off the ellipsis for text that does not
    // fit.
    auto text = [] (juce::uint32 argb, float height, juce::Rectangle<int> area, juce::Justification j) {
        return [=] (juce::Graphics& g) {
            g.setColour (juce::Colour (argb));
            g.setFont (getGuiFont().withHeight (height));
            g.drawText ("Room Wg", area, j, false);
        };
    };
    // The titles start 2 pixels below the top of their area. When room is left for the button, the
    // left edge becomes x = 22 wherever the area starts, while the right edge stays: an area from
    // 40 to 190 gives a width of 190 - 22 = 168.
    const struct
    {
        const char* name;
        std::function<void (juce::Graphics&)> helper, reference;
    } rows[] = {
        { "panel title", [] (auto& g) { drawPanelTitle (g, "Room Wg", { 10, 4, 180, 40 }, false); },
          text (0xffdbdbdb, 16.0f, { 10, 6, 180, 30 }, juce::Justification::centred) },
        { "panel title leaving room at x = 0", [] (auto& g) { drawPanelTitle (g, "Room Wg", { 0, 4, 200, 40 }, true); },
          text (0xffdbdbdb, 16.0f, { 22, 6, 178, 30 }, juce::Justification::centred) },
        { "panel title leaving room at x = 40", [] (auto& g) { drawPanelTitle (g, "Room Wg", { 40, 0, 150, 40 }, true); },
          text (0xffdbdbdb, 16.0f, { 22, 2, 168, 30 }, juce::Justification::centred) },
        { "overlay title", [] (auto& g) { drawOverlayTitle (g, "Room Wg", { 5, 3, 190, 40 }); },
          text (0xffdbdbdb, 18.0f, { 5, 5, 190, 28 }, juce::Justification::centred) },
        { "field caption",
          [] (auto& g) { drawFieldCaption (g, "Room Wg", { 8, 4, 120, 24 }); },
          [text] (juce::Graphics& g) {
              text (0xffdddddd, 16.0f, { 8, 6, 115, 16 }, juce::Justification::centredRight) (g);
              // The dividing line uses the colour the text painter left set. It is at x = 126, two
              // pixels before the area's right edge of 128, while the text ends at 123.
              g.fillRect (126, 4, 1, 24);
          } },
    };
    for (const auto& row : rows)
    {
        const auto drawn = render (200, 40, row.helper);
        EXPECT_TRUE (samePixels (drawn, render (200, 40, row.reference))) << row.name;
        // Two empty pictures would count as equal above, so this makes sure the helper painted
        // something.
        EXPECT_FALSE (samePixels (drawn, blankImage (200, 40))) << row.name << " draws text";
    }

    // Leaving room for the button moves the text: not the plain title.
    EXPECT_FALSE (samePixels (render (200, 40, [] (auto& g) { drawPanelTitle (g, "Room Wg", { 0, 0, 200, 40 }, true); }),
                              render (200, 40, [] (auto& g) { drawPanelTitle (g, "Room Wg", { 0, 0, 200, 40 }, false); })));
}

// ---- Stage frame ------------------------------------------------------------------------------

TEST_F (GuiResourcesTest, StageWellAndGloss)
{
    // Rounded corners cannot be described by whole-pixel rectangles, so single pixels are sampled
    // here. The well ends at y = 109, which leaves the green strip at y = 125 outside it; the
    // strip shows only if the clip was restored.
    const juce::Rectangle<int> r (10, 10, 200, 100);
    const auto drawn = render (220, 130, [r] (auto& g) {
        drawStageWell (g, r);
        drawStageGloss (g, r);
        g.setColour (juce::Colour (0xff00ff00u));
        g.fillRect (0, 125, 220, 5); // the gloss leaves the caller's clip as it was
    });
    const auto centre = rawPixel (drawn, 110, 60);
    EXPECT_EQ (centre, 0xff000000u) << "the well is opaque black";
    EXPECT_EQ (rawPixel (drawn, 110, 10 + 20), centre) << "no gloss below y + 18 in the middle";
    const auto glossed = rawPixel (drawn, 110, 15);
    EXPECT_EQ (glossed >> 24, 0xffu);
    // Over opaque black, the blue channel equals the alpha byte of the white gloss: 0.05 * 255.996
    // is 12.8, truncated to 12.
    EXPECT_EQ (glossed & 0xff, 0x0cu) << "white 0.05 over black";
    EXPECT_EQ (rawPixel (drawn, 10, 10) >> 24, 0u) << "rounded corner stays clear";
    EXPECT_EQ (rawPixel (drawn, 0, 0), 0u) << "nothing outside the well";
    EXPECT_EQ (rawPixel (drawn, 5, 127), 0xff00ff00u);
}
} // namespace
