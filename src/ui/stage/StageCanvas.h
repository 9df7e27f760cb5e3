#pragma once

#include "core/PluginInstanceSelection.h"
#include "stage/geometry/Geometry.h"
#include "stage/rooms/SeatingPlanPreset.h"
#include "stage/rooms/TmvRoom.h"
#include "stage/rooms/TmvRoomImage.h"
#include "state/AsyncParameterListener.h"
#include "ui/stage/MicrophoneSetupControl.h"
#include "ui/stage/SoundSourceComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmv
{
class InstanceListWatcher;
class ParameterSet;
class StageComponent;
class StageCanvas;

/** The one-metre grid over the stage box, drawn only above 15 pixels per m. Message thread. */
class StageGrid
{
public:
    explicit StageGrid (StageCanvas& canvas);

    void paint (juce::Graphics& g) const;
    /** Line opacity at a zoom: z / 200, or 0 where no grid is drawn. */
    static float alphaForZoom (double zoom) noexcept;
    /** The stage m at which vertical (or horizontal) lines lie between two box edges. */
    static juce::Array<double> lineMetres (double low, double high);

    StageSize stageSize { 50.0, 50.0, 20.0, 25.0 };

private:
    StageCanvas& canvas;
};

/** The drawing surface inside the stage view: the room picture, the grid, the seating-plan areas
    and the stage items (the microphone item and one source item per instance). Owns the mapping
    between stage m and canvas pixels and pans the view when its background is dragged. Follows
    'RoID' and 'Seat' through the 100 ms listener. Message thread. */
class StageCanvas : public juce::Component,
                    public PluginInstanceSelection::Listener,
                    public AsyncParameterListener
{
public:
    StageCanvas (PluginInstanceSelection& selection, InstanceListWatcher& watcher, ParameterSet& globalParameters,
                 juce::Viewport& viewport, StageComponent* stageView);
    ~StageCanvas() override;

    /** Stage m to canvas pixels. */
    juce::Point<int> stageToPixel (float x, float y) const noexcept;
    /** Canvas pixels to stage m (z = 0). */
    Vector3 pixelToStage (int px, int py) const noexcept;
    /** Into the stage box. */
    Vector3 clampToStage (Vector3 p) const noexcept;
    /** The canvas row of stage y = 0. */
    int getOriginY() const noexcept;

    /** Repaints and lets every item re-render and re-place itself. */
    void updateItems();
    /** Adds an item for an instance (the item adds itself as a child). */
    void addSoundSource (PluginInstance& instance);
    /** Deletes the first item of the instance; false when there is none. */
    bool removeSoundSource (const PluginInstance& instance);
    /** Makes the instance the editor's selected one. */
    void selectInstance (PluginInstance* instance);

    /** Pixels per m; the stage view keeps it in 10..50, steps of 5. */
    double getZoom() const noexcept { return zoom; }
    void setZoom (double newZoom) noexcept { zoom = newZoom; }

    const StageSize& getStageSize() const noexcept { return stageSize; }
    const RoomImageExtents& getImageExtents() const noexcept { return imageExtents; }
    const TmvRoomImage* getRoomImage() const noexcept { return roomImage.get(); }
    const juce::Array<SeatingPlanArea>& getAreas() const noexcept { return areas; }
    PluginInstanceSelection& getSelection() noexcept { return selection; }
    InstanceListWatcher& getWatcher() noexcept { return watcher; }
    ParameterSet& getGlobalParameters() noexcept { return globalParameters; }
    MicrophoneSetupControl& getMicrophoneItem() noexcept { return microphoneItem; }
    int getNumSoundSources() const noexcept { return items.size(); }
    SoundSourceComponent* getSoundSource (int index) const noexcept { return items[index]; }
    /** The item of an instance, or null. */
    SoundSourceComponent* findSoundSource (const PluginInstance& instance) const noexcept;
    /** The metrics the room picture is placed by. */
    StageCanvasMetrics getMetrics() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** The end of a drag that moved the view: the stage view stores it. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    void selectionChanged() override;
    /** Takes over 'RoID' and 'Seat': a new picture and canvas size only on a room change. */
    void updateRoom();
    void handleParameterChanges() override { updateRoom(); }

    /** The room picture and the grid at the canvas's size and zoom over the part of the canvas the
        picture covers, as the canvas last painted them from; invalid while the canvas draws them
        straight (see paint). */
    const juce::Image& getBackdrop() const noexcept { return backdrop; }

private:
    /** The picture and the grid, drawn straight onto g. */
    void paintBackdropLayers (juce::Graphics& g);
    /** The seating-plan areas (fill and outline), drawn straight onto g. */
    void paintAreas (juce::Graphics& g);
    /** Makes the areas' paths in canvas pixels again when the plan, the zoom or the size changed. */
    void updateAreaPaths();
    /** The picture rescaled to the canvas's current zoom, made again on a room or zoom change
        (and while the backdrop holds it, not kept). */
    const juce::Image& getScaledPicture();
    /** Where the backdrop image stands in exactly for drawing its layers straight: the part of the
        canvas the opaque picture (or the free field's black) covers, when the grid lies inside it
        (so nothing under the canvas shows through more than one layer); empty otherwise. */
    juce::Rectangle<int> opaqueBackdropArea() const;
    /** Makes the backdrop for the current room, plan, zoom and size when any of them changed;
        false when it cannot stand in for the layers (see above) or g draws scaled. */
    bool updateBackdrop (const juce::Graphics& g);

    PluginInstanceSelection& selection;
    InstanceListWatcher& watcher;
    ParameterSet& globalParameters;
    StageComponent* stageView;
    StageSize stageSize { 50.0, 50.0, 20.0, 25.0 };
    RoomImageExtents imageExtents { 50.0, 50.0, 20.0, 25.0 };
    juce::Viewport& viewport;
    double zoom = 20.0;
    juce::Point<int> dragOffset;
    MicrophoneSetupControl microphoneItem;
    juce::OwnedArray<SoundSourceComponent> items;
    juce::Array<SeatingPlanArea> areas;
    StageGrid grid { *this };
    std::unique_ptr<TmvRoomImage> roomImage;

    // The backdrop: one image of at most the canvas's size, made again when the room ('RoID'), the zoom or the
    // canvas size changed, and then only blitted (panning, item moves, meters).
    juce::Image backdrop;
    juce::Image scaledPicture;
    double scaledPictureZoom = 0.0;
    double backdropZoom = 0.0;
    juce::Rectangle<int> backdropSize;
    bool backdropStale = true;
    juce::Rectangle<int> backdropArea;
    // The areas' fill outlines and stroked outlines in canvas pixels.
    juce::Array<juce::Path> areaOutlines, areaStrokes;
    const juce::PathStrokeType areaStroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    double areaPathsZoom = 0.0;
    juce::Rectangle<int> areaPathsSize;
    bool areaPathsStale = true;

    JUCE_DECLARE_NON_COPYABLE (StageCanvas)
};
} // namespace tmv
