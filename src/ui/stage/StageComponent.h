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
    them at the end of each zoom or pan gesture and when destroyed, so a host that saves its
    session with the editor open keeps the view the user sees.

    The view is held as the view centre's offset in pixels from the stage origin: resizes and room
    changes place the view from it and never change it, so the view at a window size depends only
    on the zoom, that offset and the size, not on the sizes the window had on the way. Only the
    user's gestures (a zoom, a drag of the view) and the restore set it. Message thread. */
class StageComponent : public juce::Component,
                       public InstanceListWatcher::Subscriber,
                       public juce::DragAndDropContainer,
                       public juce::Slider::Listener,
                       public juce::Timer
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
    /** Writes the current view position into 'UiVP': the top-left pixel of the view that the
        view's centre offset gives at this size (where the viewport has it, unless it had to be
        held inside the canvas). */
    void storeViewPosition();
    /** Writes 'UiZo' and 'UiVP' when either differs from what they hold: the end of a gesture. */
    void storeView();
    /** The end of a drag of the view: the stage view stores what the drag left. */
    void viewDragEnded();

    /** The quiet time after the last wheel step that ends a wheel gesture. */
    static constexpr int wheelGestureEndMs = 400;
    /** The wheel gesture ended: stores the view (runs only while a gesture is open). */
    void timerCallback() override;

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
    /** Half the view's width and height, truncated. */
    juce::Point<int> halfView() const;
    /** The view position that puts the stage point at the held centre offset in the view's centre,
        for the canvas as it is now (before the viewport holds it inside the canvas). */
    juce::Point<int> wantedViewPosition() const;
    /** Sizes the canvas for the zoom, the room and the view; the view is not placed. */
    void resizeCanvas();
    /** Moves the view to the wanted position. */
    void placeView();
    /** When the view was moved since it was last placed (a drag of the canvas, a direct set),
        takes the offset over from where it is now. */
    void takeOverMovedView();
    /** Takes the centre offset from the view as it is now. */
    void adoptView();
    /** What 'UiVP' is to hold now: the wanted view position once the view is placed. */
    juce::Point<int> viewPositionToStore();

    ParameterSet& globalParameters;
    InstanceListWatcher& watcher;
    // Before the canvas: the canvas resizes itself through this view while it is being built.
    bool viewRestored = false;
    bool centreOrigin = true;
    juce::Point<int> savedViewPosition;
    juce::Point<int> viewCentreOffset;      // view centre minus the stage origin, canvas pixels
    juce::Point<int> placedViewPosition;    // where the view was last put, as the viewport holds it
    TmvStageViewport viewport;
    StageCanvas canvas;
    juce::Slider zoomValue;

    JUCE_DECLARE_NON_COPYABLE (StageComponent)
};
} // namespace tmv
