/*
 * Places a room's decoded picture on the stage canvas, or paints the canvas black for Free Field.
 * The constructor keeps the room's extents in m, and each draw converts them to pixels again, so
 * one object serves changing canvas sizes and zooms.
 */
#include "stage/rooms/TmvRoomImage.h"

#include "state/ParameterDescriptor.h"

namespace tmv
{
TmvRenderedRoomImage::TmvRenderedRoomImage (const TmvRoom& room, const void* pictureData, int pictureBytes)
    : roomId (room.getId())
{
    // Missing data leaves the picture invalid, which draw checks for.
    if (pictureData != nullptr && pictureBytes > 0)
        picture = juce::ImageFileFormat::loadFrom (pictureData, (size_t) pictureBytes);

    const auto extents = room.getImageExtents();
    extentWidth = extents.width;
    extentDepth = extents.depth;
    // Rows grow downwards but stage y grows upwards, so this is the distance from the origin up to
    // the picture's top edge.
    depthBehindOrigin = extents.depth - extents.frontOffset;
}

juce::Rectangle<int> TmvRenderedRoomImage::getDestination (const StageCanvasMetrics& canvas) const noexcept
{
    const auto zoom = canvas.zoom;
    // The canvas's own stage origin row; it stays a double until the picture's row is truncated.
    const auto pictureRows = (int) (zoom * canvas.extents.depth);
    // Centres the shown room's depth vertically: height 600, zoom 20, depth 32 and frontOffset 9
    // give 640 rows, a bottom edge at 620 and the origin at 440.
    const auto originY = (double) (canvas.height - (canvas.height - pictureRows) / 2) - zoom * canvas.extents.frontOffset;

    const auto x = (int) ((double) (float) (-extentWidth * 0.5) * zoom) + (int) (canvas.width * 0.5);
    // Continuing that example, 23 m behind the origin gives -460 + 440 = -20.
    const auto y = (int) (-((double) (float) depthBehindOrigin * zoom)) + (int) originY;
    // The size follows the whole-number part of the zoom only.
    const auto wholeZoom = (double) (int) zoom;
    return { x, y, (int) (wholeZoom * extentWidth), (int) (wholeZoom * extentDepth) };
}

void TmvRenderedRoomImage::draw (juce::Graphics& g, const StageCanvasMetrics& canvas) const
{
    if (! picture.isValid())
        return;

    const auto destination = getDestination (canvas);
    g.drawImage (picture, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, 0, picture.getWidth(), picture.getHeight());
}

void FreeFieldImage::draw (juce::Graphics& g, const StageCanvasMetrics&) const
{
    g.fillAll (juce::Colour (0xff000000));
}

std::int32_t FreeFieldImage::getRoomId() const noexcept
{
    // Fixed here because this class is built without a room; it must match Free Field's code in
    // the room table.
    return fourCharCode ("FrFi");
}
} // namespace tmv
