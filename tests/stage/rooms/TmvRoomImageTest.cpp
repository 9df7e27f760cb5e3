/*
 * Checks how a room's picture is decoded, placed and painted on the stage canvas. A room creates
 * its own image object: nine rooms give a TmvRenderedRoomImage holding a decoded picture, while
 * Free Field gives a FreeFieldImage that paints plain black. Drawing takes a StageCanvasMetrics
 * with the canvas size, the zoom in pixels per metre and the room's extents, from which
 * getDestination works out the rectangle that draw then fills. The tests paint on canvases of a
 * known colour and read single pixels back to see what was touched.
 */
#include "stage/rooms/TmvRoomImage.h"

#include "stage/rooms/TmvRoom.h"
#include "state/ParameterDescriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace tmv;

namespace
{
// One room with a picture and the size expected after decoding. Free Field has no row because it
// has no picture to decode.
struct PictureRow
{
    const char* code;
    int width;  // pixels
    int height; // pixels
};

// clang-format off
const PictureRow pictureRows[] = {
    { "Cath", 1800, 1200 }, { "Cham", 960, 840 },  { "Chur", 1110, 1020 },
    { "CoHA", 1200, 960 },  { "CoHB", 1080, 900 }, { "Oper", 1200, 1050 },
    { "ScSA", 1140, 720 },  { "ScSB", 1200, 1170 }, { "Stdi", 810, 660 },
};
// clang-format on

std::int32_t codeOf (const char* text)
{
    // The first character takes the highest byte, so "Cath" gives 0x43617468.
    return (std::int32_t) (((std::uint32_t) (unsigned char) text[0] << 24) | ((std::uint32_t) (unsigned char) text[1] << 16)
                           | ((std::uint32_t) (unsigned char) text[2] << 8) | (std::uint32_t) (unsigned char) text[3]);
}

juce::Image filledCanvas (int width, int height, juce::Colour colour)
{
    // A software image keeps its pixels in main memory, where the tests read them back. It need
    // not be cleared on creation, because the fill below sets each pixel.
    juce::Image canvas (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    canvas.clear (canvas.getBounds(), colour);
    return canvas;
}

// The extents come from the room itself, so the metrics must be used with an image of the same
// room or the scale will not match.
StageCanvasMetrics metricsOf (int width, int height, double zoom, const TmvRoom& room)
{
    StageCanvasMetrics canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.zoom = zoom;
    canvas.extents = room.getImageExtents();
    return canvas;
}

// Gives the room's image as its concrete type, for access to getPicture and getDestination. The
// result is null for a room with another kind of image, such as Free Field.
std::unique_ptr<TmvRenderedRoomImage> renderedImageOf (const TmvRoom& room)
{
    auto image = room.createRoomImage();
    // The type is checked before release, so an image of the wrong kind is still owned here and is
    // destroyed on return.
    if (dynamic_cast<TmvRenderedRoomImage*> (image.get()) == nullptr)
        return {};
    return std::unique_ptr<TmvRenderedRoomImage> (static_cast<TmvRenderedRoomImage*> (image.release()));
}

// Exact comparison of size and ARGB values. Two images without pixels count as equal, so whether
// they are valid has to be tested separately.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}
} // namespace

TEST (TmvRoomImage, EveryPictureDecodesAtThirtyPixelsPerMetreOfItsExtents)
{
    for (const auto& row : pictureRows)
    {
        SCOPED_TRACE (row.code);
        const auto& room = getRoom (codeOf (row.code));
        // An unknown code makes getRoom return the default room, and the rest of this loop would
        // then test the wrong picture.
        ASSERT_EQ (room.getId(), codeOf (row.code));

        const auto image = renderedImageOf (room);
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getRoomId(), codeOf (row.code));
        const auto& picture = image->getPicture();
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), row.width);
        EXPECT_EQ (picture.getHeight(), row.height);

        const auto extents = room.getImageExtents();
        // The same scale has to hold in both directions or the picture would be stretched: Concert
        // Hall A is 40 by 32 m, which gives 1200 by 960 pixels.
        EXPECT_DOUBLE_EQ (extents.width * 30.0, row.width);
        EXPECT_DOUBLE_EQ (extents.depth * 30.0, row.height);
    }
}

TEST (TmvRoomImage, EveryThumbnailIs36By36AndDecodedOnce)
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    ASSERT_EQ (rooms.size(), 10);

    for (const auto* room : rooms)
    {
        SCOPED_TRACE (room->getName());
        const auto first = room->getThumbnail();
        const auto second = room->getThumbnail();
        ASSERT_TRUE (first.isValid());
        EXPECT_EQ (first.getWidth(), 36);
        // Both handles are alive at this point, so equal pointers mean shared pixels and not
        // memory that was freed and used again.
        EXPECT_EQ (first.getHeight(), 36);

        // The second call shares the first decode's pixels instead of decoding again.
        EXPECT_EQ (first.getPixelData(), second.getPixelData());
    }
}

TEST (TmvRoomImage, FreeFieldGivesItsOwnBlackImageAtEveryZoom)
{
    const auto& freeField = getRoom (codeOf ("FrFi"));
    const auto image = freeField.createRoomImage();
    ASSERT_NE (image, nullptr);
    EXPECT_NE (dynamic_cast<const FreeFieldImage*> (image.get()), nullptr);
    EXPECT_EQ (dynamic_cast<const TmvRenderedRoomImage*> (image.get()), nullptr);
    EXPECT_EQ (image->getRoomId(), codeOf ("FrFi"));

    for (double zoom : { 10.0, 25.0, 50.0 })
    {
        SCOPED_TRACE (zoom);
        auto canvas = filledCanvas (64, 48, juce::Colours::white);
        {
            // The graphics context is gone before the pixels are read, so the drawing is complete
            // by then.
            juce::Graphics g (canvas);
            image->draw (g, metricsOf (64, 48, zoom, freeField));
        }
        // ASSERT stops at the first wrong pixel, where EXPECT could report up to 64 * 48 = 3072 of
        // them.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ (canvas.getPixelAt (x, y).getARGB(), 0xff000000u) << x << ", " << y;
    }
}

// At a whole zoom the size is the extents times the zoom, and the rest of the canvas is split
// evenly. For "Stdi" at zoom 10 that is 27 * 10 = 270 by 22 * 10 = 220, with the left edge at (500
// - 270) / 2 = 115 and the top at (400 - 220) / 2 = 90.
TEST (TmvRoomImage, DestinationMapsMetresToCanvasPixels)
{
    struct Row
    {
        const char* code;
        int canvasWidth, canvasHeight;
        double zoom; // pixels per m
        // As x, y, width, height. In the row with zoom 12.5 the left edge is (600 - 40 * 12.5) / 2
        // = 50, but the width is 40 * 12 = 480, so the picture ends short of the space reserved
        // for it.
        juce::Rectangle<int> expected;
    };
    const Row rows[] = {
        // Canvas taller than the picture: centred vertically, stage origin at the centre column.
        { "CoHA", 1000, 800, 20.0, { 100, 80, 800, 640 } },
        { "Stdi", 500, 400, 10.0, { 115, 90, 270, 220 } },
        // Canvas smaller than the picture: the division by 2 truncates towards zero.
        { "Cath", 800, 600, 50.0, { -1100, -700, 3000, 2000 } },
        // Odd sizes: half a pixel of centring is dropped.
        { "Cham", 701, 501, 15.0, { 110, 41, 480, 420 } },
        // A fractional zoom places by the full zoom but sizes by its whole part.
        { "CoHA", 600, 500, 12.5, { 50, 50, 480, 384 } },
        // At 30 pixels per m and the picture's own size, the picture lies exactly on the canvas...
        { "CoHA", 1200, 960, 30.0, { 0, 0, 1200, 960 } },
        // ... unless the depth behind the origin, narrowed to float, falls just short: 15.7 m.
        { "Cham", 960, 840, 30.0, { 0, 1, 960, 840 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.code) + " zoom " + juce::String (row.zoom));
        const auto& room = getRoom (codeOf (row.code));
        const auto image = renderedImageOf (room);
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getDestination (metricsOf (row.canvasWidth, row.canvasHeight, row.zoom, room)), row.expected);
    }
}

TEST (TmvRoomImage, DrawCoversExactlyTheDestination)
{
    const auto& room = getRoom (codeOf ("CoHA"));
    const auto image = renderedImageOf (room);
    ASSERT_NE (image, nullptr);

    // Concert Hall A at 20 pixels per m in 1000 x 800: pixels 100..899 across, 80..719 down.
    const auto background = juce::Colours::magenta;
    auto canvas = filledCanvas (1000, 800, background);
    {
        juce::Graphics g (canvas);
        image->draw (g, metricsOf (1000, 800, 20.0, room));
    }

    struct Probe
    {
        // The probes come in pairs on either side of an edge, such as 99 and 100 at the left, so
        // an error of one pixel shows up.
        int x, y;
        bool covered;
    };
    // clang-format off
    const Probe probes[] = {
        { 99, 400, false }, { 100, 400, true }, { 899, 400, true }, { 900, 400, false },
        { 500, 79, false }, { 500, 80, true }, { 500, 719, true }, { 500, 720, false },
        { 0, 0, false },    { 999, 799, false }, { 500, 400, true },
    };
    // clang-format on
    for (const auto& probe : probes)
    {
        SCOPED_TRACE (juce::String (probe.x) + ", " + juce::String (probe.y));
        const auto pixel = canvas.getPixelAt (probe.x, probe.y);
        // A pixel counts as covered once it no longer has the background colour, so the picture's
        // own colours need not be known.
        EXPECT_EQ (pixel == background, ! probe.covered);
    }
}

TEST (TmvRoomImage, DrawAtPictureScaleCopiesThePictureToItsDestination)
{
    for (const auto& row : pictureRows)
    {
        SCOPED_TRACE (row.code);
        const auto& room = getRoom (codeOf (row.code));
        const auto image = renderedImageOf (room);
        ASSERT_NE (image, nullptr);

        // At 30 pixels per m in a canvas of the picture's size, drawing is a plain copy placed at
        // the stage origin, which lies on the picture's own origin to within a pixel.
        const auto metrics = metricsOf (row.width, row.height, 30.0, room);
        const auto destination = image->getDestination (metrics);
        EXPECT_EQ (destination.getWidth(), row.width);
        EXPECT_EQ (destination.getHeight(), row.height);
        EXPECT_EQ (destination.getX(), 0);
        // Chamber is the room that lands on y = 1, as its last row in the destination test shows.
        EXPECT_LE (std::abs (destination.getY()), 1);

        auto canvas = filledCanvas (row.width, row.height, juce::Colours::magenta);
        {
            juce::Graphics g (canvas);
            image->draw (g, metrics);
        }
        const auto& picture = image->getPicture();
        const auto dy = destination.getY();
        bool same = true;
        // Only rows present in both images are compared. With dy = 1, canvas rows 1 to height - 1
        // match picture rows 0 to height - 2; with dy = -1 the roles are swapped. The loops end at
        // the first difference.
        for (int y = juce::jmax (0, dy); y < juce::jmin (row.height, row.height + dy) && same; ++y)
            for (int x = 0; x < row.width && same; ++x)
                same = canvas.getPixelAt (x, y).getARGB() == picture.getPixelAt (x, y - dy).getARGB();
        EXPECT_TRUE (same);
    }
}

TEST (TmvRoomImage, UndecodablePictureDrawsNothing)
{
    const auto& room = getRoom (codeOf ("Stdi"));
    const char garbage[] = "not a picture at all";
    // One image gets bytes in no picture format, 21 of them with the closing zero, and the other
    // gets no data at all. Both must still be constructed.
    const TmvRenderedRoomImage images[] = { { room, garbage, (int) sizeof (garbage) }, { room, nullptr, 0 } };

    for (const auto& image : images)
    {
        EXPECT_FALSE (image.getPicture().isValid());
        // The room id does not depend on the decoding.
        EXPECT_EQ (image.getRoomId(), codeOf ("Stdi"));
        auto canvas = filledCanvas (200, 100, juce::Colours::magenta);
        {
            juce::Graphics g (canvas);
            image.draw (g, metricsOf (200, 100, 10.0, room));
        }
        // Comparing the full canvas with a fresh one shows that not even a background or
        // placeholder was painted.
        EXPECT_TRUE (samePixels (canvas, filledCanvas (200, 100, juce::Colours::magenta)));
    }
}

TEST (TmvRoomImage, TwoCreatedImagesAreIndependentWithEqualContent)
{
    const auto& room = getRoom (codeOf ("ScSA"));
    const auto first = renderedImageOf (room);
    const auto second = renderedImageOf (room);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getRoomId(), second->getRoomId());
    // Unlike the shared thumbnails, each created image decodes its own copy. Both are alive here,
    // so different pointers prove separate pixels.
    EXPECT_NE (first->getPicture().getPixelData(), second->getPicture().getPixelData());
    EXPECT_TRUE (samePixels (first->getPicture(), second->getPicture()));
}
