/*
 * Declares a panel that passes values both ways between two parameters and its controls:
 * handleParameterChanges brings them in, and the button and slider callbacks send them out.
 */
#pragma once

#include "stage/render/RoomSimulatorSetup.h"
#include "state/AsyncParameterListener.h"
#include "ui/base/ParameterWrite.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The panel "EARLY REFL", 100 × 203: the early reflections' switch (in 'RoSS') and the "Early
    Reflections Level" ('ERLe') fader. Message thread. */
class EarlyReflectionControls : public PluginInstanceComponent,
                                public juce::Button::Listener,
                                public juce::Slider::Listener,
                                public AsyncParameterListener
{
public:
    // The watcher may be left out; it is handed on to the base class as it is.
    explicit EarlyReflectionControls (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~EarlyReflectionControls() override;

    juce::Slider& getLevelFader() noexcept { return levelFader; }
    juce::Button& getOnOffButton() noexcept { return onOffButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void handleParameterChanges() override;

    static constexpr int panelWidth = 100;

private:
    // Shared by both slider callbacks; end tells whether the edit goes on or is complete.
    void writeLevel (EditEnd end);

    TmvOnOffButton onOffButton;
    juce::Slider levelFader;
    // The set-up as last read or written: handleParameterChanges and buttonClicked both replace
    // it.
    RoomSimulatorSetup setup;

    JUCE_DECLARE_NON_COPYABLE (EarlyReflectionControls)
};
} // namespace tmv
