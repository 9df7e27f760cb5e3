#pragma once

#include "ui/base/EditorContext.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/base/SelectionBasedPluginInstanceComponent.h"
#include "ui/instance/TmvModulesComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The controls of one instance: a viewport, as wide as the stack or the component if narrower
    and centred, that scrolls the fixed 676 × 233 module stack sideways; its 10-pixel scroll bar
    lies below the panels. Message thread. */
class TmvInstanceControlsComponent : public PluginInstanceComponent
{
public:
    /** The strip the editor places: follows the editor's selection and builds a fresh
        TmvInstanceControlsComponent for every newly selected instance. */
    class Container : public SelectionBasedPluginInstanceComponent
    {
    public:
        /** With a watcher, the controls can tell when their instance has left the process. The
            owner calls selectionChanged once after construction. */
        Container (PluginInstanceSelection& selection, EditorContext& editor, InstanceListWatcher* watcher = nullptr);
        ~Container() override;

        void paint (juce::Graphics& g) override;
        /** The content at (5, 5, W − 10, H − 15). */
        void resized() override;
        juce::Component* createContentComponent (PluginInstance& instance) override;

        /** The current content; null before the first selectionChanged. */
        TmvInstanceControlsComponent* getControls() const noexcept;

    private:
        EditorContext& editor;
        InstanceListWatcher* watcher;
    };

    /** The header's preset menu and alerts are the editor's. */
    TmvInstanceControlsComponent (PluginInstance& instance, EditorContext& editor, InstanceListWatcher* watcher = nullptr);
    ~TmvInstanceControlsComponent() override;

    juce::Viewport& getViewport() noexcept { return viewport; }
    TmvModulesComponent& getModules() noexcept { return modules; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int scrollBarThickness = 10;

private:
    juce::Viewport viewport;
    TmvModulesComponent modules;

    JUCE_DECLARE_NON_COPYABLE (TmvInstanceControlsComponent)
};
} // namespace tmv
