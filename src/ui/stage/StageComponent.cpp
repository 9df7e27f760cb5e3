/*
 * Keeps the user's view of the stage steady while the window, the room and the zoom change.
 * Between gestures the view is held as a pixel offset from the stage origin; resizing the canvas
 * or the window derives the viewport position from it, while a zoom or a drag derives the offset
 * from the viewport. A user's move is noticed by comparing the viewport with the position it was
 * last given, so that check has to run before a size changes. The first layout restores the stored
 * view, and gesture ends and destruction write it back.
 */
#include "ui/stage/StageComponent.h"

#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"

#include <cmath>

namespace tmv
{
namespace
{
const auto zoomId = fourCharCode ("UiZo");
const auto viewPositionId = fourCharCode ("UiVP");
} // namespace

//==============================================================================
TmvStageViewport::TmvStageViewport()
{
    // The last two arguments also refuse scrolling while the bars are hidden; setViewPosition
    // still works.
    setScrollBarsShown (false, false, false, false);
    // Touch drags would otherwise pan as well as the canvas's own pan.
    setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
}

void TmvStageViewport::resized()
{
    juce::Viewport::resized();
}

// Calls the Component version by name to bypass the Viewport one, which could scroll.
void TmvStageViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Passed up to the stage view unchanged.
    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
StageComponent::StageComponent (PluginInstanceSelection& selection, InstanceListWatcher& watcherToUse,
                                ParameterSet& global)
    : globalParameters (global),
      watcher (watcherToUse),
      canvas (selection, watcherToUse, global, viewport, this)
{
    setName ("stage");
    // The false leaves ownership with this object: the canvas is a member, and the viewport must
    // not delete it.
    viewport.setViewedComponent (&canvas, false);
    addAndMakeVisible (viewport);

    canvas.setZoom (zoomFromStored (globalParameters.getValue (zoomId)));
    // The view is not placed yet, because viewRestored is still false; the first resized does
    // that.
    updateCanvasSize (true);

    // Anything but a list (void, a text, a number) centres the stage origin.
    const auto stored = globalParameters.getValue (viewPositionId);
    if (const auto* list = stored.getArray())
    {
        centreOrigin = false;
        // A missing entry counts as 0, so a list with the single value 120 gives (120, 0).
        savedViewPosition = { list->size() > 0 ? (int) list->getReference (0) : 0,
                              list->size() > 1 ? (int) list->getReference (1) : 0 };
    }

    zoomValue.addListener (this);
    zoomValue.setRange (minimumZoom, maximumZoom, zoomStep);
    // Set without a notification, as sliderValueChanged would take a centre from a view that has
    // not been laid out.
    zoomValue.setValue (canvas.getZoom(), juce::dontSendNotification);

    for (auto* instance : watcher.getInstances())
        canvas.addSoundSource (*instance);

    watcher.addSubscriber (this);
}

StageComponent::~StageComponent()
{
    stopTimer();
    watcher.removeSubscriber (this);
    zoomValue.removeListener (this);
    // The canvas and the viewport are members and still exist here, so their final state can be
    // read.
    writeParameter (globalParameters, zoomId, (int) canvas.getZoom());
    storeViewPosition();
}

// 22 gives 20, 23 gives 25, 0 gives 10 and 300 gives 50. Both limits are multiples of the step, so
// clamping after the rounding still ends on a step. NaN and infinity become the minimum before
// they reach the rounding.
double StageComponent::zoomFromStored (const juce::var& value)
{
    const auto stored = (double) value;
    if (! std::isfinite (stored))
        return minimumZoom;

    return juce::jlimit (minimumZoom, maximumZoom, zoomStep * std::round (stored / zoomStep));
}

Vector3 StageComponent::centrePoint() const
{
    const auto view = viewport.getViewPosition();
    return canvas.pixelToStage (view.x + (int) (viewport.getViewWidth() * 0.5),
                                view.y + (int) (viewport.getViewHeight() * 0.5));
}

juce::Point<int> StageComponent::halfView() const
{
    return { (int) (viewport.getViewWidth() * 0.5), (int) (viewport.getViewHeight() * 0.5) };
}

// With the origin at pixel (700, 600), an offset of (50, -20) and a view of 800 by 600, the result
// is (350, 280). adoptView is the inverse, and the two must use the same halfView.
juce::Point<int> StageComponent::wantedViewPosition() const
{
    return canvas.stageToPixel (0.0f, 0.0f) + viewCentreOffset - halfView();
}

void StageComponent::resizeCanvas()
{
    const auto z = canvas.getZoom();
    const auto& extents = canvas.getImageExtents();
    // The canvas is never smaller than this component, so it fills the view even at a low zoom: 50
    // m at zoom 10 make 500 pixels, which a width of 800 raises to 800. This also shifts the
    // origin pixel, so the view has to be placed again afterwards.
    canvas.setBounds (canvas.getX(), canvas.getY(), juce::jmax ((int) (z * extents.width), getWidth()),
                      juce::jmax ((int) (z * extents.depth), getHeight()));
    canvas.updateItems();
}

void StageComponent::placeView()
{
    // The viewport keeps the view inside the canvas; the offset stays as it is, so a later, larger
    // canvas or smaller view shows the same centre again.
    viewport.setViewPosition (wantedViewPosition());
    // Read back rather than copied from the wanted position: a position the viewport had to limit
    // would otherwise look like a move by the user at the next takeOverMovedView.
    placedViewPosition = viewport.getViewPosition();
}

void StageComponent::adoptView()
{
    placedViewPosition = viewport.getViewPosition();
    viewCentreOffset = placedViewPosition + halfView() - canvas.stageToPixel (0.0f, 0.0f);
}

void StageComponent::takeOverMovedView()
{
    // Before the first placement there is no position to compare with.
    if (viewRestored && viewport.getViewPosition() != placedViewPosition)
        adoptView();
}

void StageComponent::updateCanvasSize (bool keepCentre)
{
    // The offset is read against the canvas it was placed on, before the canvas changes.
    if (keepCentre)
        takeOverMovedView();

    resizeCanvas();

    if (keepCentre && viewRestored)
        placeView();
}

// The centre is read as a stage point before the zoom changes and put back in the middle
// afterwards. With a canvas 50 m wide and a view of 800 pixels, a centre at 5 m is pixel 600 at
// zoom 20 and 750 at zoom 25, so the view moves from 200 to 350. adoptView then keeps what the
// viewport allowed, so a zoom near an edge can shift the centre.
void StageComponent::sliderValueChanged (juce::Slider*)
{
    takeOverMovedView();
    const auto p = centrePoint();
    canvas.setZoom (zoomValue.getValue());
    resizeCanvas();
    const auto q = canvas.stageToPixel (p.x, p.y);
    viewport.setViewPosition (q - halfView());
    adoptView();
}

void StageComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    const auto step = wheel.deltaY > 0.0f ? zoomStep : -zoomStep;
    // The slider takes the new value at once and limits it to its range; just the notification
    // waits. Quick steps therefore add up, and several can share one canvas resize.
    zoomValue.setValue (zoomValue.getValue() + step, juce::sendNotificationAsync);
    // One store per wheel gesture: after the steps have stopped for a moment.
    startTimer (wheelGestureEndMs);
}

void StageComponent::timerCallback()
{
    // Without an open wheel gesture there is nothing to store.
    if (! isTimerRunning())
        return;

    // A JUCE timer repeats until stopped, and one store per gesture is enough.
    stopTimer();
    storeView();
}

void StageComponent::viewDragEnded()
{
    storeView();
}

void StageComponent::paintOverChildren (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff2c2e38));
    g.drawRect (r, 1.0f);

    g.setColour (selectionColour);
    // Six nested rings fade inwards with opacities 0.08, 0.065, 0.05, 0.035, 0.02 and 0.005; a
    // seventh would fall below zero.
    auto opacity = 0.08f;
    for (int i = 0; i < 6; ++i)
    {
        r = r.reduced (1.0f);
        r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
        g.setOpacity (opacity);
        g.drawRect (r, 1.0f);
        opacity += -0.015f;
    }
}

void StageComponent::resized()
{
    // A view the user moved is taken over before the viewport's new size moves it.
    takeOverMovedView();
    viewport.setBounds (getLocalBounds());
    resizeCanvas();

    if (! viewRestored)
    {
        // The first layout places the view: the stored position, or without one the stage origin
        // at the centre of the view.
        viewCentreOffset = centreOrigin ? juce::Point<int>()
                                        : savedViewPosition + halfView() - canvas.stageToPixel (0.0f, 0.0f);
        viewRestored = true;
    }

    placeView();
}

juce::Point<int> StageComponent::viewPositionToStore()
{
    takeOverMovedView();
    // The wanted position, not the limited one, is stored, so a small canvas does not overwrite
    // the centre the user chose.
    return viewRestored ? wantedViewPosition() : viewport.getViewPosition();
}

void StageComponent::storeViewPosition()
{
    const auto view = viewPositionToStore();
    juce::Array<juce::var> list { juce::var (view.x), juce::var (view.y) };
    writeParameter (globalParameters, viewPositionId, juce::var (list));
}

void StageComponent::storeView()
{
    const auto zoom = (int) canvas.getZoom();

    // Equal values are not written again, so a gesture that ends where it began leaves the
    // parameters alone.
    if (globalParameters.getValue (zoomId) != juce::var (zoom))
        writeParameter (globalParameters, zoomId, zoom);

    const auto view = viewPositionToStore();
    const auto stored = globalParameters.getValue (viewPositionId);
    const auto* list = stored.getArray();

    if (list == nullptr || list->size() != 2 || (int) list->getReference (0) != view.x
        || (int) list->getReference (1) != view.y)
        storeViewPosition();
}

void StageComponent::instanceListChanged (const juce::Array<PluginInstance*>& instances)
{
    // Runs backwards because a removal shifts the later items. Removing comes before adding: a new
    // instance may sit at the address of a destroyed one, and its item is recognised as dead here
    // and replaced below.
    for (int i = canvas.getNumSoundSources(); --i >= 0;)
    {
        auto* item = canvas.getSoundSource (i);
        if (! instances.contains (&item->instance) || ! item->isInstanceAlive())
            canvas.removeSoundSource (item->instance);
    }

    for (auto* instance : instances)
        if (canvas.findSoundSource (*instance) == nullptr)
            canvas.addSoundSource (*instance);
}
} // namespace tmv
