#pragma once

#include "ui/list/TmvInstanceListComponent.h"
#include "ui/list/TmvListGlobalControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The editor's left column: the buttons for all instances above the list of instances. As a key
    listener of the editor it moves the selection with Up and Down wherever the focus is, as long
    as no child used the key. Message thread. */
class TmvListComponent : public juce::Component,
                         public juce::KeyListener
{
public:
    TmvListComponent (PluginInstanceSelection& selection, InstanceListWatcher& watcher, EditorContext& editor);
    ~TmvListComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Up and Down without Shift, Ctrl or Alt go to the list box; other keys are not used. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    TmvInstanceListComponent& getList() noexcept { return list; }
    TmvListGlobalControls& getGlobalControls() noexcept { return globalControls; }

private:
    TmvInstanceListComponent list;
    TmvListGlobalControls globalControls;

    JUCE_DECLARE_NON_COPYABLE (TmvListComponent)
};
} // namespace tmv
