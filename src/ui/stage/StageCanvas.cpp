/*
 * Draws the stage in layers and maps between stage metres and canvas pixels. A room change enters
 * through updateRoom, which swaps the picture and extents, has the stage view resize the canvas
 * and marks the backdrop stale; a seating-plan change just renews the areas. Painting then
 * rebuilds what is stale: picture and grid go into one opaque backdrop where that can replace
 * direct drawing, and the areas are painted over it. The mapping depends on zoom, component size
 * and room extents together, so after setZoom the stage view still has to resize the canvas and
 * call updateItems.
 */
#include "ui/stage/StageCanvas.h"

#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/base/PaintCache.h"
#include "ui/stage/StageComponent.h"

#include <cmath>

namespace tmv
{
namespace
{
const auto roomId = fourCharCode ("RoID");
const auto seatingPlanId = fourCharCode ("Seat");
} // namespace

//==============================================================================
StageGrid::StageGrid (StageCanvas& canvasToUse) : canvas (canvasToUse)
{
}

// A zoom of 20 gives 0.1 and 50 gives 0.25; 15 itself gives 0. paint repeats the limit and
// opaqueBackdropArea relies on the 0, so the limit must stay the same in both places.
float StageGrid::alphaForZoom (double zoom) noexcept
{
    return zoom > 15.0 ? (float) zoom * 0.02f * 0.25f : 0.0f;
}

juce::Array<double> StageGrid::lineMetres (double low, double high)
{
    juce::Array<double> lines;
    lines.add (low);

    auto m = std::floor (low) + 1.0;
    for (; m < high; m += 1.0)
        lines.add (m);

    lines.add (high);
    return lines;
}

void StageGrid::paint (juce::Graphics& g) const
{
    const auto zoom = canvas.getZoom();
    // The negated form also returns for a NaN zoom.
    if (! (zoom > 15.0))
        return;

    g.setColour (juce::Colours::white.withAlpha (alphaForZoom (zoom)));

    const auto low = stageSize.minCorner();
    const auto high = stageSize.maxCorner();
    const auto bottomLeft = canvas.stageToPixel (low.x, low.y);
    const auto topRight = canvas.stageToPixel (high.x, high.y);
    // Stage y grows upwards but pixel rows grow downwards, so the high corner supplies the top
    // row.
    const auto left = bottomLeft.x, right = topRight.x, bottom = bottomLeft.y, top = topRight.y;

    if (top < bottom)
        for (auto m : lineMetres (low.x, high.x))
            g.drawVerticalLine (canvas.stageToPixel ((float) m, 0.0f).x, (float) top, (float) bottom);

    if (left < right)
        for (auto m : lineMetres (low.y, high.y))
            g.drawHorizontalLine (canvas.stageToPixel (0.0f, (float) m).y, (float) left, (float) right);
}

//==============================================================================
StageCanvas::StageCanvas (PluginInstanceSelection& selectionToFollow, InstanceListWatcher& watcherToUse,
                          ParameterSet& global, juce::Viewport& viewportToPan, StageComponent* owner)
    : selection (selectionToFollow),
      watcher (watcherToUse),
      globalParameters (global),
      stageView (owner),
      viewport (viewportToPan),
      microphoneItem (*this)
{
    setName ("stageCanvas");
    selection.addListener (this);
    addAndMakeVisible (microphoneItem);
    addParameterId (seatingPlanId);
    addParameterId (roomId);
    // With no picture yet, this call takes the room-change branch and calls back into the stage
    // view while that is still being built. updateCanvasSize may therefore use nothing that the
    // stage view declares after its canvas, such as the zoom slider.
    updateRoom();
    globalParameters.getListeners().addListener (this);
}

StageCanvas::~StageCanvas()
{
    // Callbacks are cut off before the picture and the items go, so that none of them finds a
    // half-dismantled canvas.
    leaveAllLists();
    stopTimer();
    selection.removeListener (this);
    roomImage.reset();
    areas.clear();

    for (int i = items.size(); --i >= 0;)
        items.remove (i);
}

// The picture is centred vertically, and stage y = 0 lies frontOffset metres above its lower edge.
// With a height of 1200, zoom 20, depth 50 and frontOffset 20, the picture is 1000 high, the
// margin 100, its lower edge 1100 and the origin row 1100 - 400 = 700.
int StageCanvas::getOriginY() const noexcept
{
    const auto h = getHeight();
    return (int) ((double) (h - (h - (int) (zoom * imageExtents.depth)) / 2) - zoom * imageExtents.frontOffset);
}

// The scaled offset is truncated towards zero before the origin is added: at zoom 20, 1.23 m
// becomes 24 pixels and -1.23 m becomes -24. A trip through pixelToStage and back can thus lose a
// fraction of a pixel.
juce::Point<int> StageCanvas::stageToPixel (float x, float y) const noexcept
{
    return { (int) ((double) x * zoom) + (int) (getWidth() * 0.5), (int) (-((double) y * zoom)) + getOriginY() };
}

Vector3 StageCanvas::pixelToStage (int px, int py) const noexcept
{
    const auto perPixel = 1.0 / zoom;
    return { (float) (perPixel * (px - (int) (getWidth() * 0.5))), (float) (-(perPixel * (py - getOriginY()))), 0.0f };
}

Vector3 StageCanvas::clampToStage (Vector3 p) const noexcept
{
    return stageSize.clamp (p);
}

StageCanvasMetrics StageCanvas::getMetrics() const noexcept
{
    return { getWidth(), getHeight(), zoom, imageExtents };
}

void StageCanvas::updateItems()
{
    repaint();
    // The microphone item is a member of its own and not in items, so it needs its own pair of
    // calls.
    microphoneItem.renderCachedImage();
    microphoneItem.updatePosition();

    for (auto* item : items)
    {
        item->renderCachedImage();
        item->updatePosition();
    }
}

void StageCanvas::addSoundSource (PluginInstance& instance)
{
    // The array owns the item. Nothing here looks for an existing one; instanceListChanged asks
    // findSoundSource first to keep one item per instance.
    items.add (new SoundSourceComponent (*this, instance, watcher.getLiveness (instance)));
}

bool StageCanvas::removeSoundSource (const PluginInstance& instance)
{
    for (int i = 0; i < items.size(); ++i)
    {
        // Instances are matched by address, not by content, so an item can still be found when its
        // instance is no longer alive.
        if (&items.getUnchecked (i)->instance == &instance)
        {
            items.remove (i);
            return true;
        }
    }
    return false;
}

SoundSourceComponent* StageCanvas::findSoundSource (const PluginInstance& instance) const noexcept
{
    for (auto* item : items)
        if (&item->instance == &instance)
            return item;
    return nullptr;
}

void StageCanvas::selectInstance (PluginInstance* instance)
{
    selection.select (instance);
}

void StageCanvas::mouseDown (const juce::MouseEvent&)
{
    dragOffset = {};
}

void StageCanvas::mouseDrag (const juce::MouseEvent& e)
{
    // The picture follows the pointer at 1.5 times its travel; the viewport clamps the view.
    const auto a = (int) ((double) juce::roundToInt (e.position.x - e.mouseDownPosition.x) * 1.5);
    const auto b = (int) ((double) juce::roundToInt (e.position.y - e.mouseDownPosition.y) * 1.5);
    const auto view = viewport.getViewPosition();
    viewport.setViewPosition (view.x - (a - dragOffset.x), view.y - (b - dragOffset.y));
    dragOffset = { a, b };
}

void StageCanvas::mouseUp (const juce::MouseEvent&)
{
    // A plain click leaves the offset at zero and stores nothing.
    if (stageView != nullptr && dragOffset != juce::Point<int>())
        stageView->viewDragEnded();

    dragOffset = {};
}

// Returns an invalid image when the room has no rendered picture or its destination is empty, so
// callers must test it. The reference is to the member, which updateBackdrop and updateRoom clear.
const juce::Image& StageCanvas::getScaledPicture()
{
    const auto* rendered = dynamic_cast<const TmvRenderedRoomImage*> (roomImage.get());
    const auto destination = rendered != nullptr ? rendered->getDestination (getMetrics()) : juce::Rectangle<int>();

    if (rendered == nullptr || ! rendered->getPicture().isValid() || destination.isEmpty())
    {
        scaledPicture = {};
        return scaledPicture;
    }

    // Rescaling the full picture costs several ms: it is done once per room and zoom, into an
    // image of the destination's size, so it is sampled the same way wherever it lies on the canvas.
    if (! scaledPicture.isValid() || scaledPictureZoom != zoom || scaledPicture.getWidth() != destination.getWidth()
        || scaledPicture.getHeight() != destination.getHeight())
    {
        const auto& picture = rendered->getPicture();
        scaledPicture = juce::Image (juce::Image::ARGB, destination.getWidth(), destination.getHeight(), true,
                                     juce::SoftwareImageType());
        juce::Graphics pictureGraphics (scaledPicture);
        pictureGraphics.drawImage (picture, 0, 0, destination.getWidth(), destination.getHeight(), 0, 0,
                                   picture.getWidth(), picture.getHeight());
        scaledPictureZoom = zoom;
    }
    return scaledPicture;
}

void StageCanvas::paintBackdropLayers (juce::Graphics& g)
{
    if (roomImage != nullptr)
    {
        if (const auto* rendered = dynamic_cast<const TmvRenderedRoomImage*> (roomImage.get()))
        {
            const auto& picture = getScaledPicture();
            if (picture.isValid())
            {
                const auto destination = rendered->getDestination (getMetrics());
                g.drawImageAt (picture, destination.getX(), destination.getY());
            }
        }
        else
        {
            roomImage->draw (g, getMetrics());
        }
    }

    grid.paint (g);
}

void StageCanvas::updateAreaPaths()
{
    // Plan changes arrive through the stale flag, since they leave zoom and size as they were.
    if (! areaPathsStale && areaPathsZoom == zoom && areaPathsSize == getLocalBounds())
        return;

    areaPathsStale = false;
    areaPathsZoom = zoom;
    areaPathsSize = getLocalBounds();
    areaOutlines.clearQuick();
    areaStrokes.clearQuick();

    const auto zi = (float) (int) zoom;
    // The same mapping as stageToPixel but without truncating each point, with y negated to flip
    // the axis. At zoom 20, width 1000 and origin row 700, the stage point (5, 2) lands on (600,
    // 660).
    const juce::AffineTransform toPixels (zi, 0.0f, (float) (int) (getWidth() * 0.5), 0.0f, -zi, (float) getOriginY());

    for (const auto& area : areas)
    {
        // A copy, because applyTransform changes the path in place and the areas must stay in
        // metres for the next zoom.
        auto outline = area.outline;
        outline.applyTransform (toPixels);
        // As Graphics::strokePath makes it for an unscaled context.
        juce::Path stroke;
        areaStroke.createStrokedPath (stroke, outline, {}, 1.0f);
        areaOutlines.add (outline);
        areaStrokes.add (stroke);
    }
}

void StageCanvas::paintAreas (juce::Graphics& g)
{
    updateAreaPaths();
    const auto unscaled = PaintCache::drawsUnscaled (g);

    for (int i = 0; i < areaOutlines.size(); ++i)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillPath (areaOutlines.getReference (i));
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        // The prepared strokes are flattened for a scale of 1; on a scaled target the outline is
        // stroked afresh through g. Both arrays are filled in the same loop, so one index fits
        // both.
        if (unscaled)
            g.fillPath (areaStrokes.getReference (i));
        else
            g.strokePath (areaOutlines.getReference (i), areaStroke);
    }
}

juce::Rectangle<int> StageCanvas::opaqueBackdropArea() const
{
    const auto canvasArea = getLocalBounds();
    if (dynamic_cast<const FreeFieldImage*> (roomImage.get()) != nullptr)
        return canvasArea;

    const auto* rendered = dynamic_cast<const TmvRenderedRoomImage*> (roomImage.get());
    // A picture with an alpha channel would let what is under the canvas show through, which an
    // image without alpha cannot reproduce.
    if (rendered == nullptr || ! rendered->getPicture().isValid() || rendered->getPicture().hasAlphaChannel())
        return {};

    const auto picture = rendered->getDestination (getMetrics()).getIntersection (canvasArea);

    // Every pixel the grid can touch, with a pixel to spare on each side.
    juce::Rectangle<int> overlays;
    if (StageGrid::alphaForZoom (zoom) > 0.0f)
    {
        const auto low = grid.stageSize.minCorner(), high = grid.stageSize.maxCorner();
        overlays = juce::Rectangle<int> (stageToPixel (low.x, low.y), stageToPixel (high.x, high.y)).expanded (1);
    }

    const auto touched = overlays.getIntersection (canvasArea);
    // Grid lines beyond the picture would be lost or need transparency, so the whole backdrop is
    // given up then. Without a grid, overlays is empty and the picture area is returned.
    return touched.isEmpty() || picture.contains (touched) ? picture : juce::Rectangle<int>();
}

bool StageCanvas::updateBackdrop (const juce::Graphics& g)
{
    // A scaled context (a display's scale factor) samples the layers at its own pixels.
    if (! PaintCache::drawsUnscaled (g) || getWidth() <= 0 || getHeight() <= 0)
    {
        backdrop = {};
        backdropStale = true;
        return false;
    }

    // A refusal is remembered too: an empty area leaves the backdrop invalid but not stale, so
    // later paints go straight to direct drawing without repeating the test.
    if (! backdropStale && backdropZoom == zoom && backdropSize == getLocalBounds())
        return backdrop.isValid();

    backdropStale = false;
    backdropZoom = zoom;
    backdropSize = getLocalBounds();
    backdropArea = opaqueBackdropArea();
    backdrop = {};

    if (! backdropArea.isEmpty())
    {
        // Outside the area the layers draw nothing: the image holds the area alone, opaque.
        juce::Image layers (juce::Image::ARGB, backdropArea.getWidth(), backdropArea.getHeight(), true,
                            juce::SoftwareImageType());
        {
            // The inner block ends the graphics context before the finished layers are read below.
            juce::Graphics backdropGraphics (layers);
            // Moves canvas coordinates into the smaller image: with the area at (100, 50), that
            // canvas pixel falls on (0, 0).
            backdropGraphics.setOrigin (-backdropArea.getPosition());
            paintBackdropLayers (backdropGraphics);
        }
        backdrop = PaintCache::withoutAlpha (layers);
        // The backdrop holds the rescaled picture now: one image per canvas, not two.
        scaledPicture = {};
    }
    return backdrop.isValid();
}

void StageCanvas::paint (juce::Graphics& g)
{
    if (updateBackdrop (g))
        g.drawImageAt (backdrop, backdropArea.getX(), backdropArea.getY());
    else
        paintBackdropLayers (g);

    // Straight onto the target, from paths made once per plan, zoom and size: their antialiasing
    // follows the target's own pixel offset, which a cached image would not.
    paintAreas (g);
}

void StageCanvas::selectionChanged()
{
    auto* current = selection.getCurrentInstance();

    for (auto* item : items)
    {
        const auto selected = &item->instance == current;
        // Items whose state stays the same are skipped, so a change normally redraws the old and
        // the new selection. With no current instance, the selected item is just cleared.
        if (selected == item->isSelected())
            continue;

        item->setSelected (selected);
        // The selected item goes above its siblings; false keeps it from taking keyboard focus.
        if (selected)
            item->toFront (false);
        item->repaintHandlesAndImage();
    }
}

void StageCanvas::updateRoom()
{
    const auto id = globalParameters.getInt (roomId);
    const auto& room = getRoom (id);

    // Compares the id of the room that getRoom returned, not the raw parameter value, so two
    // values leading to the same room cause no reload.
    if (roomImage == nullptr || roomImage->getRoomId() != room.getId())
    {
        imageExtents = room.getImageExtents();
        roomImage = room.createRoomImage();
        scaledPicture = {};
        backdropStale = true;
        grid.stageSize = room.getStageSize();
        stageSize = room.getStageSize();

        // Comes after extents, picture and stage size are in place, because the resize reads the
        // new extents and re-places the items at once.
        if (stageView != nullptr)
            stageView->updateCanvasSize (true);
    }

    const auto& plan = getSeatingPlanPreset (globalParameters.getInt (seatingPlanId));
    if (room.acceptsSeatingPlan (plan))
        plan.fillAreas (areas);
    else
        areas.clear();

    // The backdrop is not marked stale for a plan change, as the areas are not part of it.
    areaPathsStale = true;
    repaint();
}
} // namespace tmv
