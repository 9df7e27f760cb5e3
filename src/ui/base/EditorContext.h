#pragma once

#include "ui/base/EditorModals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tmv
{
class InstanceListWatcher;
class PluginInstance;

/** What a panel asks of the editor it stands in: the editor's own component, the menus and
    alerts it tracks, its preferences and the preset menu. The editor implements it and hands it
    to every panel it builds, so a panel never searches its parents for the editor. Message
    thread. */
class EditorContext
{
public:
    virtual ~EditorContext() = default;

    /** The editor's component: its alerts are associated with it, overlays cover it. */
    virtual juce::Component& getEditorComponent() = 0;
    /** The menus, call-outs and alerts this editor opened; closing the editor dismisses them. */
    virtual EditorModals& getModals() = 0;
    /** Shows the preferences, or hides them when they show. */
    virtual void togglePreferences() = 0;
    /** Builds the preset menu of the instance, opened at the current preset, added to the editor's
        component and placed above the anchor; the caller owns it, so it goes with the caller. */
    virtual std::unique_ptr<juce::Component> createPresetMenu (juce::Component& anchor, PluginInstance& instance,
                                                               const juce::File& currentPreset,
                                                               InstanceListWatcher* watcher) = 0;

    /** Shows an alert of this editor, associated with its component (EditorModals::showAlert). */
    void showAlert (const juce::MessageBoxOptions& options, juce::Component& owner, std::function<void (int)> callback);
};
} // namespace tmv
