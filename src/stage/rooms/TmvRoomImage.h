#pragma once

#include "stage/rooms/TmvRoom.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tmv
{
/** What a room picture reads of the stage canvas: its size in pixels, its zoom in pixels per m and
    the picture extents of the room it currently shows. */
struct StageCanvasMetrics
{
    int width = 0;
    int height = 0;
    double zoom = 20.0;
    RoomImageExtents extents;
};

/** A room's picture behind the stage view; message thread only. */
class TmvRoomImage
{
public:
    TmvRoomImage() = default;
    virtual ~TmvRoomImage() = default;
    TmvRoomImage (const TmvRoomImage&) = delete;
    TmvRoomImage& operator= (const TmvRoomImage&) = delete;

    /** Paints the picture into a canvas of the given metrics, in canvas pixels. */
    virtual void draw (juce::Graphics& g, const StageCanvasMetrics& canvas) const = 0;
    /** Four-character code of the room shown. */
    virtual std::int32_t getRoomId() const noexcept = 0;
};

/** A room's built-in picture, 30 pixels per m of its extents, scaled to the canvas zoom. */
class TmvRenderedRoomImage final : public TmvRoomImage
{
public:
    /** Decodes the picture data (PNG); data that does not decode gives an invalid picture. */
    TmvRenderedRoomImage (const TmvRoom& room, const void* pictureData, int pictureBytes);

    /** Draws nothing for an invalid picture. */
    void draw (juce::Graphics& g, const StageCanvasMetrics& canvas) const override;
    std::int32_t getRoomId() const noexcept override { return roomId; }

    /** The canvas pixels the picture is scaled into (x, y, width, height). */
    juce::Rectangle<int> getDestination (const StageCanvasMetrics& canvas) const noexcept;
    const juce::Image& getPicture() const noexcept { return picture; }

private:
    std::int32_t roomId;
    juce::Image picture;
    double extentWidth;       // m
    double extentDepth;       // m
    double depthBehindOrigin; // m: extents depth minus extents frontOffset
};

/** Free Field has no picture: the whole canvas is black. */
class FreeFieldImage final : public TmvRoomImage
{
public:
    void draw (juce::Graphics& g, const StageCanvasMetrics& canvas) const override;
    std::int32_t getRoomId() const noexcept override;
};
} // namespace tmv
