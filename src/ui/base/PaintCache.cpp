#include "ui/base/PaintCache.h"

#include <utility>

namespace tmv
{
bool PaintCache::drawsUnscaled (const juce::Graphics& g) noexcept
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

void PaintCache::draw (juce::Graphics& g, int w, int h, Key key, const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (w <= 0 || h <= 0)
    {
        reset();
        return;
    }

    if (! image.isValid() || image.getWidth() != w || image.getHeight() != h || key != imageKey)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        imageKey = std::move (key);
        ++renders;
        {
            juce::Graphics layer (image);
            paintLayer (layer);
        }
        image = withoutAlpha (image);
    }

    g.drawImageAt (image, 0, 0);
}

juce::Image PaintCache::withoutAlpha (const juce::Image& opaqueImage)
{
    // Each pixel's alpha is 255: drawing it onto the new image (whatever that holds) gives its colour.
    return opaqueImage.convertedToFormat (juce::Image::RGB);
}

void PaintCache::reset() noexcept
{
    image = {};
    imageKey.clear();
}
} // namespace tmv
