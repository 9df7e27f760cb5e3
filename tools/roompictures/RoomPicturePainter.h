#pragma once

#include "stage/rooms/TmvRoom.h"

#include <juce_graphics/juce_graphics.h>

namespace tmv::roompictures
{
/** Pixels per m of every room picture. */
constexpr int pixelsPerMetre = 30;
/** Width and height of every thumbnail in pixels. */
constexpr int thumbnailSize = 36;

/** The room's plan view over its picture extents, 30 pixels per m: floor, stage box, walls. */
juce::Image paintRoomPicture (const TmvRoom& room);
/** The 36 x 36 chooser picture: the whole floor plan fitted into the square. */
juce::Image paintThumbnail (const TmvRoom& room);
/** Picture pixel of a stage point in m (y grows upwards on screen). */
juce::AffineTransform stageToPicture (const RoomImageExtents& extents);
/** File names without directory: "<Name>.png" and "<Name>_Thumbnail.png", Name without spaces. */
juce::String pictureFileName (const TmvRoom& room);
juce::String thumbnailFileName (const TmvRoom& room);
} // namespace tmv::roompictures
