#pragma once

#include "ui/base/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmvtest
{
/** An editor context for panels built without an editor: a plain component stands for the
    editor's, the menus and alerts are tracked by its own modals, and it notes what the panels
    ask of it. The preset menu it builds is a plain component on its editor component. Message
    thread. */
class FakeEditorContext : public tmv::EditorContext
{
public:
    FakeEditorContext() { editor.setSize (1350, 800); }

    juce::Component& getEditorComponent() override { return editor; }
    tmv::EditorModals& getModals() override { return modals; }
    void togglePreferences() override { ++preferenceToggles; }

    std::unique_ptr<juce::Component> createPresetMenu (juce::Component& anchor, tmv::PluginInstance& instance,
                                                       const juce::File& currentPreset,
                                                       tmv::InstanceListWatcher*) override
    {
        ++presetMenusBuilt;
        lastMenuAnchor = &anchor;
        lastMenuInstance = &instance;
        lastMenuPreset = currentPreset;
        auto menu = std::make_unique<juce::Component> ("presetMenu");
        editor.addAndMakeVisible (*menu);
        return menu;
    }

    juce::Component editor { "fakeEditor" };
    tmv::EditorModals modals;
    int preferenceToggles = 0;
    int presetMenusBuilt = 0;
    juce::Component* lastMenuAnchor = nullptr;
    tmv::PluginInstance* lastMenuInstance = nullptr;
    juce::File lastMenuPreset;
};
} // namespace tmvtest
