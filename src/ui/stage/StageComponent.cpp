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
    setScrollBarsShown (false, false, false, false);
    // Touch drags would otherwise pan as well as the canvas's own pan.
    setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
}

void TmvStageViewport::resized()
{
    juce::Viewport::resized();
}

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
    viewport.setViewedComponent (&canvas, false);
    addAndMakeVisible (viewport);

    canvas.setZoom (zoomFromStored (globalParameters.getValue (zoomId)));
    updateCanvasSize (true);

    // Anything but a list (void, a text, a number) centres the stage origin.
    const auto stored = globalParameters.getValue (viewPositionId);
    if (const auto* list = stored.getArray())
    {
        centreOrigin = false;
        savedViewPosition = { list->size() > 0 ? (int) list->getReference (0) : 0,
                              list->size() > 1 ? (int) list->getReference (1) : 0 };
    }

    zoomValue.addListener (this);
    zoomValue.setRange (minimumZoom, maximumZoom, zoomStep);
    zoomValue.setValue (canvas.getZoom(), juce::dontSendNotification);

    for (auto* instance : watcher.getInstances())
        canvas.addSoundSource (*instance);

    watcher.addSubscriber (this);
}

StageComponent::~StageComponent()
{
    watcher.removeSubscriber (this);
    zoomValue.removeListener (this);
    writeParameter (globalParameters, zoomId, (int) canvas.getZoom());
    storeViewPosition();
}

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

void StageComponent::updateCanvasSize (bool keepCentre)
{
    const auto z = canvas.getZoom();
    const auto& extents = canvas.getImageExtents();
    const auto p = centrePoint();

    canvas.setBounds (canvas.getX(), canvas.getY(), juce::jmax ((int) (z * extents.width), getWidth()),
                      juce::jmax ((int) (z * extents.depth), getHeight()));
    const auto q = canvas.stageToPixel (p.x, p.y);
    canvas.updateItems();

    if (keepCentre)
        viewport.setViewPosition (q.x - (int) (viewport.getViewWidth() * 0.5),
                                  q.y - (int) (viewport.getViewHeight() * 0.5));
}

void StageComponent::sliderValueChanged (juce::Slider*)
{
    const auto p = centrePoint();
    canvas.setZoom (zoomValue.getValue());
    updateCanvasSize (false);
    const auto q = canvas.stageToPixel (p.x, p.y);
    viewport.setViewPosition (q.x - (int) (viewport.getViewWidth() * 0.5), q.y - (int) (viewport.getViewHeight() * 0.5));
}

void StageComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    const auto step = wheel.deltaY > 0.0f ? zoomStep : -zoomStep;
    zoomValue.setValue (zoomValue.getValue() + step, juce::sendNotificationAsync);
}

void StageComponent::paintOverChildren (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff2c2e38));
    g.drawRect (r, 1.0f);

    g.setColour (selectionColour);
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
    viewport.setBounds (getLocalBounds());
    updateCanvasSize (true);

    if (viewRestored)
        return;

    if (centreOrigin)
    {
        const auto origin = canvas.stageToPixel (0.0f, 0.0f);
        viewport.setViewPosition (origin.x - (int) (viewport.getViewWidth() * 0.5),
                                  origin.y - (int) (viewport.getViewHeight() * 0.5));
    }
    else
    {
        viewport.setViewPosition (savedViewPosition);
    }
    viewRestored = true;
}

void StageComponent::storeViewPosition()
{
    const auto view = viewport.getViewPosition();
    juce::Array<juce::var> list { juce::var (view.x), juce::var (view.y) };
    writeParameter (globalParameters, viewPositionId, juce::var (list));
}

void StageComponent::instanceListChanged (const juce::Array<PluginInstance*>& instances)
{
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
