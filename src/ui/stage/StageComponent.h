#pragma once

#include "core/PluginInstanceSelection.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/stage/StageCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;

/** The stage view's viewport: no scroll bars, no scrolling of its own (wheel, touch drags); the
    view moves only through setViewPosition. Message thread. */
class TmvStageViewport : public juce::Viewport
{
public:
    TmvStageViewport();

    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>&) override {}
    /** The wheel is the stage view's zoom, never a scroll. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};

/** The editor's window onto the stage: a viewport over the canvas, the zoom in pixels per m
    (wheel, 10..50 in steps of 5) and a frame over its edges. Keeps one source item per instance
    through the editor's instance-list watcher. Restores 'UiZo' and 'UiVP' when built and stores
    them when destroyed. Message thread. */
class StageComponent : public juce::Component,
                       public InstanceListWatcher::Subscriber,
                       public juce::DragAndDropContainer,
                       public juce::Slider::Listener
{
public:
    StageComponent (PluginInstanceSelection& selection, InstanceListWatcher& watcher, ParameterSet& globalParameters);
    /** Leaves the watcher, then writes 'UiZo' and 'UiVP'. */
    ~StageComponent() override;

    /** A stored zoom as the view uses it: clamped to 10..50 and rounded to the nearest step of 5. */
    static double zoomFromStored (const juce::var& value);

    /** Resizes the canvas for the current zoom and room; keepCentre keeps the stage point at the
        view's centre. */
    void updateCanvasSize (bool keepCentre);
    /** Writes the current view position into 'UiVP'. */
    void storeViewPosition();

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** Adds items for new instances and deletes those of instances that left, in list order. */
    void instanceListChanged (const juce::Array<PluginInstance*>& instances) override;

    StageCanvas& getCanvas() noexcept { return canvas; }
    TmvStageViewport& getViewport() noexcept { return viewport; }
    juce::Slider& getZoomValue() noexcept { return zoomValue; }

    static constexpr double minimumZoom = 10.0, maximumZoom = 50.0, zoomStep = 5.0;

private:
    /** The stage point at the centre of the view, with the current zoom. */
    Vector3 centrePoint() const;

    ParameterSet& globalParameters;
    InstanceListWatcher& watcher;
    TmvStageViewport viewport;
    StageCanvas canvas;
    juce::Slider zoomValue;
    bool viewRestored = false;
    bool centreOrigin = true;
    juce::Point<int> savedViewPosition;

    JUCE_DECLARE_NON_COPYABLE (StageComponent)
};
} // namespace tmv
