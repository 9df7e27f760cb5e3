#pragma once

#include "state/AsyncParameterListener.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tmv
{
/** The on/off, "S" and "M" buttons above the instance list, acting on every instance: lit when
    any instance runs, is soloed or is muted; a click writes its new state into every instance.
    Follows "Solo", "Mute" and "Bypass" of every instance on its 100 ms timer and the instance
    list through the editor's watcher, recomputing from the instances that remain. Reads and
    writes one instance at a time, under the database lock. Message thread. */
class TmvListGlobalControls : public juce::Component,
                              public juce::Button::Listener,
                              public AsyncParameterListener,
                              public InstanceListWatcher::Subscriber
{
public:
    /** Builds the three toggling buttons, registers with every listed instance and reads them. */
    explicit TmvListGlobalControls (InstanceListWatcher& watcher);
    ~TmvListGlobalControls() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void handleParameterChanges() override;
    /** Registers with instances that joined, then recomputes the buttons. */
    void instanceListChanged (const juce::Array<PluginInstance*>& instances) override;

    /** Writes the id with the value into every listed instance, in list order. */
    void setForAllInstances (std::int32_t id, bool value);

    TmvOnOffButton& getOnOffButton() noexcept { return onOffButton; }
    TmvSoloButton& getSoloButton() noexcept { return soloButton; }
    TmvMuteButton& getMuteButton() noexcept { return muteButton; }

private:
    /** Adds this listener to the sets of listed instances it is not registered with yet. */
    void registerWithNewInstances();

    InstanceListWatcher& watcher;
    TmvOnOffButton onOffButton;
    TmvSoloButton soloButton;
    TmvMuteButton muteButton;
    /** The instances this listener was added to, with their liveness (an address may be reused). */
    std::vector<std::pair<const PluginInstance*, InstanceListWatcher::Liveness>> registered;

    JUCE_DECLARE_NON_COPYABLE (TmvListGlobalControls)
};
} // namespace tmv
