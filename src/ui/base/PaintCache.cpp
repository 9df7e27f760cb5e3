/*
 * Keeps a layer's pixels between paints and lets an ancestor paint a descendant's background into
 * that layer. draw compares size and key with the stored ones, runs the callback only on a
 * difference, then blits. The held mark sits in the component's own properties, so paintPart's
 * caller and the part need share nothing else.
 */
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

    // An empty key equals the initial imageKey, so the validity test is what forces the first
    // render.
    if (! image.isValid() || image.getWidth() != w || image.getHeight() != h || key != imageKey)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        imageKey = std::move (key);
        ++renders;
        {
            juce::Graphics layer (image);
            paintLayer (layer);
        }
        // The inner scope has ended the drawing context by now, so the layer is complete before it
        // is converted.
        image = withoutAlpha (image);
    }

    g.drawImageAt (image, 0, 0);
}

juce::Image PaintCache::withoutAlpha (const juce::Image& opaqueImage)
{
    // Each pixel's alpha is 255: drawing it onto the new image (whatever that holds) gives its colour.
    return opaqueImage.convertedToFormat (juce::Image::RGB);
}

namespace
{
const juce::Identifier heldProperty ("tmvHeldInFrame");
} // namespace

void PaintCache::setHeld (juce::Component& part, bool held)
{
    if (isHeld (part) != held)
        part.getProperties().set (heldProperty, held);
}

bool PaintCache::isHeld (const juce::Component& part)
{
    return (bool) part.getProperties()[heldProperty];
}

void PaintCache::paintPart (juce::Graphics& g, const juce::Component& ancestor, juce::Component& part)
{
    juce::Array<juce::Component*> chain;
    for (auto* c = &part; c != nullptr && c != &ancestor; c = c->getParentComponent())
        chain.insert (0, c);

    juce::Graphics::ScopedSaveState state (g);
    for (auto* c : chain)
    {
        // Bounds are in the parent's coordinates, so clipping must come before the origin moves.
        if (! c->isVisible() || ! g.reduceClipRegion (c->getBounds()))
            return;
        g.setOrigin (c->getPosition());
    }
    part.paint (g);
}

void PaintCache::reset() noexcept
{
    image = {};
    imageKey.clear();
}
} // namespace tmv
