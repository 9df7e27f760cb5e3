/*
 * Shows a stage item as a square image drawn once and then only moved, with two child handles that
 * turn mouse drags into new positions and directions. renderCachedImage makes the image and both
 * handle outlines from one transform, so what is seen and what takes the mouse agree;
 * updatePosition then places the square by its centre. A drag runs from a handle through its
 * listener to the item, which converts the screen point to stage coordinates and calls the
 * subclass's setPosition or setDirection. Until the first renderCachedImage the image and outlines
 * are empty, so nothing shows or takes the mouse.
 */
#include "ui/stage/StageControl.h"

#include "ui/base/ParameterWrite.h"
#include "ui/stage/StageCanvas.h"

#include <cmath>
#include <utility>

namespace tmv
{
namespace
{
void strokeOutline (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** Hands a handle's press or release to the item that holds it. */
template <typename Callback>
void forwardToItem (const juce::Component& handle, const juce::MouseEvent& e, Callback&& callback)
{
    // A handle without a parent drops the event. The callbacks call through juce::Component, where
    // the mouse methods are public and virtual, so an override in the item's subclass runs.
    if (auto* item = handle.getParentComponent())
        callback (*item, e.getEventRelativeTo (item));
}

juce::Colour outlineColour (juce::Colour c, bool selected)
{
    return c.brighter (selected ? 1.6f : 0.4f);
}
} // namespace

//==============================================================================
PositionControl::PositionControl (Listener& listenerToUse) : listener (listenerToUse)
{
    // The white overlay in paint depends on the mouse state, so entering, leaving and pressing
    // must each cause a repaint.
    setRepaintsOnMouseActivity (true);
}

void PositionControl::mouseDown (const juce::MouseEvent& e)
{
    forwardToItem (*this, e, [] (juce::Component& item, const juce::MouseEvent& ev) { item.mouseDown (ev); });
}

void PositionControl::mouseUp (const juce::MouseEvent& e)
{
    forwardToItem (*this, e, [] (juce::Component& item, const juce::MouseEvent& ev) { item.mouseUp (ev); });
}

void PositionControl::mouseDrag (const juce::MouseEvent& e)
{
    // Keeps drags coming every 10 ms while the button is held still, so a source held against
    // the stage edge follows a room change at once.
    juce::Desktop::getInstance().beginDragAutoRepeat (10);
    // The handle moves with the item during the drag, so its own coordinates shift under the
    // mouse; screen coordinates do not.
    listener.positionDragged (e.eventComponent->localPointToGlobal (juce::Point<int> (e.x, e.y)));
}

bool PositionControl::hitTest (int x, int y)
{
    return path.contains ((float) x, (float) y, 1.0f);
}

void PositionControl::paint (juce::Graphics& g)
{
    const auto c = listener.getColour();
    const auto selected = listener.isSelected();

    if (selected)
    {
        // Drawn first, so that the fill and outline cover its middle. The 14-pixel circle gives a
        // halo 18 pixels wide, which leaves a rim of 2 pixels, partly under the outline stroke.
        auto halo = path;
        const auto area = path.getBounds().expanded (2.0f);
        halo.applyTransform (halo.getTransformToScaleToFit (area, true));
        g.setColour (c.darker (0.5f).withAlpha (0.7f));
        g.fillPath (halo);
    }

    g.setColour (c);
    g.fillPath (path);
    g.setColour (outlineColour (c, selected));
    strokeOutline (g, path, 1.5f);

    if (isMouseOverOrDragging())
    {
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillPath (path);
    }
}

//==============================================================================
DirectionControl::DirectionControl (Listener& listenerToUse) : listener (listenerToUse)
{
    setRepaintsOnMouseActivity (true);
}

void DirectionControl::mouseDown (const juce::MouseEvent& e)
{
    forwardToItem (*this, e, [] (juce::Component& item, const juce::MouseEvent& ev) { item.mouseDown (ev); });
}

void DirectionControl::mouseUp (const juce::MouseEvent& e)
{
    forwardToItem (*this, e, [] (juce::Component& item, const juce::MouseEvent& ev) { item.mouseUp (ev); });
}

void DirectionControl::mouseDrag (const juce::MouseEvent& e)
{
    listener.directionDragged (e.eventComponent->localPointToGlobal (juce::Point<int> (e.x, e.y)));
}

void DirectionControl::mouseDoubleClick (const juce::MouseEvent&)
{
    listener.directionDoubleClicked();
}

bool DirectionControl::hitTest (int x, int y)
{
    return path.contains ((float) x, (float) y, 1.0f);
}

void DirectionControl::paint (juce::Graphics& g)
{
    const auto c = listener.getColour();
    g.setColour (c);
    g.fillPath (path);
    g.setColour (outlineColour (c, listener.isSelected()));
    strokeOutline (g, path, 1.0f);

    if (isMouseOverOrDragging())
    {
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillPath (path);
    }
}

//==============================================================================
StageControl::StageControl (StageCanvas& canvasToUse) : canvas (canvasToUse)
{
    addAndMakeVisible (positionControl);
    addAndMakeVisible (directionControl);
}

StageControl::~StageControl() = default;

void StageControl::renderCachedImage()
{
    // At least 1, since an image without pixels would be invalid.
    const auto size = juce::jmax (1, getImageSize());
    auto sizeChanged = false;

    if (! cachedImage.isValid() || cachedImage.getHeight() != size)
    {
        cachedImage = juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        sizeChanged = true;
    }
    else
    {
        // The image is reused at the same size; without clearing, the old symbol would stay under
        // the newly turned one.
        cachedImage.clear (cachedImage.getBounds());
    }

    // At 0 turns the item's +y axis points down the image. At 0.25 turns c is 0 and s is 1, so the
    // point (0, 12) lands at (cx - 12, cy), left of the centre.
    const auto theta = (float) (getDirectionTurns() * juce::MathConstants<double>::twoPi);
    // Cut to a whole pixel exactly as updatePosition does it: a side of 41 gives 20 in both
    // places. If the two differed, the symbol would sit beside its stage position.
    const auto cx = (float) (int) (cachedImage.getWidth() * 0.5);
    const auto cy = (float) (int) (cachedImage.getHeight() * 0.5);
    const auto c = std::cos (theta), s = std::sin (theta);
    const juce::AffineTransform transform (c, -s, cx, s, c, cy);

    {
        // The context lives only in this block, so drawing into the image has ended before the
        // image is used again.
        juce::Graphics g (cachedImage);
        paintImage (g, transform);
    }

    juce::Path triangle;
    // An equilateral triangle of side 10: its base lies 12 pixels from the centre and its tip at
    // 12 + 8.66 = 20.66. An image side below about 42 cuts the tip off in some directions, because
    // the handle is clipped to the item.
    triangle.addTriangle (-5.0f, 12.0f, 5.0f, 12.0f, 0.0f, 12.0f + 5.0f * std::sqrt (3.0f));
    triangle.applyTransform (transform);
    directionControl.path = triangle;

    juce::Path circle;
    circle.addEllipse (-7.0f, -7.0f, 14.0f, 14.0f);
    circle.applyTransform (transform);
    positionControl.path = circle;

    if (sizeChanged)
    {
        // The new size must be set before updatePosition, which keeps the current width and
        // height. The position is worked out again because the offset from corner to centre
        // depends on the image side.
        setBounds (getX(), getY(), size, size);
        updatePosition();
    }

    repaint();
}

void StageControl::updatePosition()
{
    const auto p = getStagePosition();
    const auto centre = canvas.stageToPixel (p.x, p.y);
    // For a centre at pixel 300 and an image side of 41, x is 280, so image pixel 20 lies on 300.
    const auto x = centre.x - (int) (cachedImage.getWidth() * 0.5);
    const auto y = centre.y - (int) (cachedImage.getHeight() * 0.5);

    // A stage movement too small to change the pixel ends here and spares the repaint of the whole
    // canvas below.
    if (x == getX() && y == getY())
        return;

    setBounds (x, y, getWidth(), getHeight());
    canvas.repaint();
}

bool StageControl::hitTest (int x, int y)
{
    // The handles fill the item, so its coordinates are also theirs. A press elsewhere in the
    // square goes to whatever lies behind the item.
    return positionControl.hitTest (x, y) || directionControl.hitTest (x, y);
}

void StageControl::paint (juce::Graphics& g)
{
    if (cachedImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (cachedImage, 0, 0);
}

void StageControl::resized()
{
    // Both handles cover the whole item because their paths are in item pixels. The upper one
    // leaves presses outside its outline to the lower one through its hitTest.
    directionControl.setBounds (getLocalBounds());
    positionControl.setBounds (getLocalBounds());
}

void StageControl::mouseUp (const juce::MouseEvent&)
{
    // The pointer is cleared as it is read, so one drag reports one edit and a later plain click
    // reports none. A subclass that overrides mouseUp must call this one to keep that.
    if (auto* set = std::exchange (draggedSet, nullptr))
        markHostProjectModified (*set);
}

void StageControl::repaintHandles()
{
    positionControl.repaint();
    directionControl.repaint();
}

void StageControl::positionDragged (juce::Point<int> screenPosition)
{
    // Subtracting the canvas corner's screen position gives canvas pixels: (500, 400) with the
    // corner at (200, 100) becomes (300, 300). A pointer outside the stage is then clamped to its
    // edge.
    const auto local = screenPosition - canvas.localPointToGlobal (juce::Point<int>());
    setPosition (canvas.clampToStage (canvas.pixelToStage (local.x, local.y)));
}

void StageControl::directionDragged (juce::Point<int> screenPosition)
{
    const auto local = screenPosition - canvas.localPointToGlobal (juce::Point<int>());
    const auto d = Vector3::subtract (canvas.pixelToStage (local.x, local.y), getStagePosition());

    // With the pointer exactly on the item's centre there is no angle to take, so the present
    // direction stays.
    if (d.x == 0.0f && d.y == 0.0f)
        return;

    setDirection (d);
}
} // namespace tmv
