#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tmv
{
/** One image of a layer a component draws the same way on every paint until one of its inputs
    changes: made on the first paint, again when the key (the layer's inputs: sizes, positions,
    the identity of the images it draws) differs from the one it was made with, and otherwise only
    blitted. Blitting gives exactly the pixels of drawing the layer straight only where the layer is
    opaque or lies on nothing drawn before it; the owner uses it for such layers alone, and here
    for a layer that covers all of its area opaquely (held without alpha, see withoutAlpha).
    Message thread. */
class PaintCache
{
public:
    using Key = std::vector<std::int64_t>;

    /** Whether g draws unscaled (a display's scale factor would sample the layer at its own pixels). */
    static bool drawsUnscaled (const juce::Graphics& g) noexcept;

    /** Blits the image of the layer at (0, 0), first drawing the layer into a fresh image of
        w x h when the key changed or there is none. */
    void draw (juce::Graphics& g, int w, int h, Key key, const std::function<void (juce::Graphics&)>& paintLayer);

    /** An image that covers every pixel opaquely, held without its alpha channel: a blit then
        copies its pixels instead of blending them, with the same result. */
    static juce::Image withoutAlpha (const juce::Image& opaqueImage);

    /** Frees the image (the owner draws the layer straight for now). */
    void reset() noexcept;

    const juce::Image& getImage() const noexcept { return image; }
    /** How often the image was made since this cache was built. */
    int getRenderCount() const noexcept { return renders; }

    /** A component whose own paint() draws only what its size gives (a panel's background and
        bevels) and that lies on an opaque cached frame of an ancestor with nothing else drawn
        between them: the ancestor draws the part into its frame image, and while it paints from
        that image (from its paint to its paintOverChildren) the part is held and skips its own
        drawing. Whatever paints the part on its own (no ancestor holds it) gets it drawn. */
    static void setHeld (juce::Component& part, bool held);
    static bool isHeld (const juce::Component& part);

    /** Draws the part's own paint() into g, which draws the ancestor: clipped to the part and each
        component between them and placed as the ancestor's painting of its children places it. */
    static void paintPart (juce::Graphics& g, const juce::Component& ancestor, juce::Component& part);

private:
    juce::Image image;
    Key imageKey;
    int renders = 0;
};
} // namespace tmv
