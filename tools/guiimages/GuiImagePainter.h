#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tmv::guiimages
{
/** One built-in editor image: its file stem, size in pixels, PNG colour type and painter. */
struct GuiImageEntry
{
    const char* name;
    int width;
    int height;
    bool hasAlpha;
    juce::Image (*paint)();
};

/** The 14 editor images in the editor's decoding order; every painter is deterministic. */
const std::vector<GuiImageEntry>& guiImageEntries();

/** The image drawn by an entry's painter, checked against the entry's size and format. */
juce::Image paintEntry (const GuiImageEntry& entry);
} // namespace tmv::guiimages
