#pragma once

#include "core/PluginInstanceSelection.h"
#include "ui/base/EditorContext.h"
#include "ui/base/EditorModals.h"
#include "ui/base/HostWindowSizeHints.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/base/PaintCache.h"
#include "ui/base/SelectionBasedPluginInstanceComponent.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/instance/TmvInstanceControlsComponent.h"
#include "ui/stage/StageComponent.h"
#include "ui/toolbar/TmvPreferences.h"
#include "ui/toolbar/TmvToolbar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace tmv
{
class AudioProcessorAdapter;
class ParameterSet;
class TmvGlobalControlsComponent;
class TmvListComponent;

/** The plug-in's editor window: owns every panel, lays them out from its width and height, paints
    the background and the frame of the stage area, keeps its size in the global "UI Size" ('UiSz')
    and restores it on opening, and snaps corner and host drags to steps of 50 pixels. Every editor
    shows all instances of the process; which one it edits is its selection's current instance.
    It is the editor context of every panel it builds. Message thread only. */
class TmvUserInterface : public juce::AudioProcessorEditor,
                         public EditorContext
{
public:
    /** Snaps a proposed size down to steps of 50, within 1000–1600 × 700–1100; x and y stay.
        Its size limits are that range too, which is what the plug-in wrappers offer a host. */
    class TmvUserInterfaceBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    /** The strip of the selected instance's controls along the bottom, each instance's header in
        its stack's header row. */
    using InstanceControlsContainer = TmvInstanceControlsComponent::Container;

    /** Builds the editor for the processor's instance, last restoring its size from 'UiSz'. */
    explicit TmvUserInterface (AudioProcessorAdapter& processor);
    /** Unfocuses, dismisses this editor's own menus and alerts, then destroys the members in
        reverse order. */
    ~TmvUserInterface() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** Lays out the children, stores the bounds in 'UiSz' when its text changes, centres the
        preferences and repaints. */
    void resized() override;

    /** Reads 'UiSz' and sets the size (clamped, not snapped); 1350 × 800 when it is unusable. */
    void restoreSize();

    /** The size a stored rectangle gives: each side clamped to its range, or the default size
        when a side is zero. */
    static juce::Rectangle<int> sizeFromText (const juce::String& text);

    /** The area between the four panels, as the last layout computed it. */
    juce::Rectangle<int> getStageArea() const noexcept { return stageArea; }

    PluginInstanceSelection& getSelection() noexcept { return *selection; }
    InstanceListWatcher& getWatcher() noexcept { return *watcher; }
    EditorModals& getModals() noexcept override { return modals; }
    TmvLookAndFeel& getTmvLookAndFeel() noexcept { return lookAndFeel; }
    TmvUserInterfaceBoundsConstrainer& getSnapper() noexcept { return constrainer; }

    TmvToolbar& getToolbar() noexcept { return toolbar; }
    /** The instance list column; also the editor's key listener for Up and Down. */
    TmvListComponent& getInstanceList() noexcept { return *instanceList; }
    juce::Component& getGlobalControls() noexcept { return globalControls; }
    /** The column inside the global-controls slot; null without a global processor. */
    TmvGlobalControlsComponent* getGlobalColumn() noexcept { return globalColumn.get(); }
    InstanceControlsContainer& getInstanceControls() noexcept { return *instanceControls; }
    juce::Component& getStage() noexcept { return stage != nullptr ? static_cast<juce::Component&> (*stage) : noStage; }
    /** The stage view; null only without a global processor. */
    StageComponent* getStageView() noexcept { return stage.get(); }
    TmvPreferences& getPreferences() noexcept { return *preferences; }
    /** The size hints of the LV2 host's window; null in the other formats. */
    HostWindowSizeHints* getHostWindowHints() noexcept { return hostWindowHints.get(); }
    juce::ResizableCornerComponent& getCornerResizer() noexcept { return *cornerResizer; }

    juce::Component& getEditorComponent() noexcept override { return *this; }
    /** Shows or hides the preferences panel; it keeps its state. */
    void togglePreferences() override;
    /** A TmvPresetMenu over this editor. */
    std::unique_ptr<juce::Component> createPresetMenu (juce::Component& anchor, PluginInstance& instance,
                                                       const juce::File& currentPreset,
                                                       InstanceListWatcher* watcher) override;

    static constexpr int defaultWidth = 1350, defaultHeight = 800;
    static constexpr int minimumWidth = 1000, maximumWidth = 1600;
    static constexpr int minimumHeight = 700, maximumHeight = 1100;

    /** The background picture, the side strips, the stage well and the panels' own backgrounds, as
        the editor last painted them from; invalid while it draws them straight. */
    const juce::Image& getFrameImage() const noexcept { return frameCache.getImage(); }

private:
    /** The background picture covers the whole editor (it is opaque and at least as wide). */
    bool frameIsOpaque() const;
    /** The background picture, the side strips, the bevel round the stage and the stage well. */
    void paintFrame (juce::Graphics& g);
    /** The panels whose own paint() the frame image holds, parents before children. */
    std::vector<juce::Component*> frameParts() const;

    TmvLookAndFeel lookAndFeel;
    std::unique_ptr<PluginInstanceSelection> selection;
    std::unique_ptr<InstanceListWatcher> watcher;
    TmvToolbar toolbar { *this };
    std::unique_ptr<TmvListComponent> instanceList;
    juce::Component globalControls { "globalControls" };
    std::unique_ptr<TmvGlobalControlsComponent> globalColumn;
    std::unique_ptr<InstanceControlsContainer> instanceControls;
    std::unique_ptr<StageComponent> stage;
    juce::Component noStage { "stage" };
    juce::Rectangle<int> stageArea;
    TmvUserInterfaceBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;
    ParameterSet* globalParameters = nullptr;
    std::unique_ptr<TmvPreferences> preferences;
    EditorModals modals;
    std::unique_ptr<HostWindowSizeHints> hostWindowHints;
    PaintCache frameCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TmvUserInterface)
};
} // namespace tmv
