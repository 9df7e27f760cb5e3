#include "ui/stage/StageCanvas.h"

#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/base/InstanceListWatcher.h"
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
    if (! (zoom > 15.0))
        return;

    g.setColour (juce::Colours::white.withAlpha (alphaForZoom (zoom)));

    const auto low = stageSize.minCorner();
    const auto high = stageSize.maxCorner();
    const auto bottomLeft = canvas.stageToPixel (low.x, low.y);
    const auto topRight = canvas.stageToPixel (high.x, high.y);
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
    updateRoom();
    globalParameters.getListeners().addListener (this);
}

StageCanvas::~StageCanvas()
{
    leaveAllLists();
    stopTimer();
    selection.removeListener (this);
    roomImage.reset();
    areas.clear();

    for (int i = items.size(); --i >= 0;)
        items.remove (i);
}

int StageCanvas::getOriginY() const noexcept
{
    const auto h = getHeight();
    return (int) ((double) (h - (h - (int) (zoom * imageExtents.depth)) / 2) - zoom * imageExtents.frontOffset);
}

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
    items.add (new SoundSourceComponent (*this, instance, watcher.getLiveness (instance)));
}

bool StageCanvas::removeSoundSource (const PluginInstance& instance)
{
    for (int i = 0; i < items.size(); ++i)
    {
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
    if (stageView != nullptr && dragOffset != juce::Point<int>())
        stageView->viewDragEnded();

    dragOffset = {};
}

void StageCanvas::paintRoomPicture (juce::Graphics& g)
{
    const auto* rendered = dynamic_cast<const TmvRenderedRoomImage*> (roomImage.get());
    if (rendered == nullptr)
    {
        roomImage->draw (g, getMetrics());
        return;
    }

    const auto& picture = rendered->getPicture();
    if (! picture.isValid())
        return;

    // Rescaling the full picture on every paint costs several ms; the rescaled copy is made once
    // per room and zoom and then only blitted (panning, item moves, repaints).
    const auto destination = rendered->getDestination (getMetrics());
    if (destination.isEmpty())
        return;

    if (! scaledPicture.isValid() || scaledPictureZoom != zoom || scaledPictureArea.getWidth() != destination.getWidth()
        || scaledPictureArea.getHeight() != destination.getHeight())
    {
        scaledPicture = juce::Image (juce::Image::ARGB, destination.getWidth(), destination.getHeight(), true,
                                     juce::SoftwareImageType());
        juce::Graphics pictureGraphics (scaledPicture);
        pictureGraphics.drawImage (picture, 0, 0, destination.getWidth(), destination.getHeight(), 0, 0,
                                   picture.getWidth(), picture.getHeight());
        scaledPictureZoom = zoom;
    }

    scaledPictureArea = destination;
    g.drawImageAt (scaledPicture, destination.getX(), destination.getY());
}

void StageCanvas::paint (juce::Graphics& g)
{
    if (roomImage != nullptr)
        paintRoomPicture (g);

    grid.paint (g);

    const auto zi = (float) (int) zoom;
    const juce::AffineTransform toPixels (zi, 0.0f, (float) (int) (getWidth() * 0.5), 0.0f, -zi, (float) getOriginY());

    for (const auto& area : areas)
    {
        auto outline = area.outline;
        outline.applyTransform (toPixels);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillPath (outline);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void StageCanvas::selectionChanged()
{
    auto* current = selection.getCurrentInstance();

    for (auto* item : items)
    {
        const auto selected = &item->instance == current;
        if (selected == item->isSelected())
            continue;

        item->setSelected (selected);
        if (selected)
            item->toFront (false);
        item->repaintHandlesAndImage();
    }
}

void StageCanvas::updateRoom()
{
    const auto id = globalParameters.getInt (roomId);
    const auto& room = getRoom (id);

    if (roomImage == nullptr || roomImage->getRoomId() != room.getId())
    {
        imageExtents = room.getImageExtents();
        roomImage = room.createRoomImage();
        scaledPicture = {};
        grid.stageSize = room.getStageSize();
        stageSize = room.getStageSize();

        if (stageView != nullptr)
            stageView->updateCanvasSize (true);
    }

    const auto& plan = getSeatingPlanPreset (globalParameters.getInt (seatingPlanId));
    if (room.acceptsSeatingPlan (plan))
        plan.fillAreas (areas);
    else
        areas.clear();

    repaint();
}
} // namespace tmv
