#pragma once

#include "stage/render/RoomSimulatorSetup.h"
#include "state/AsyncParameterListener.h"
#include "ui/base/ParameterWrite.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The panel "DIRECT SIGNAL", 114 × 203: the direct sound's switch and POSITION switch (in
    'RoSS') and the "DirectSignal Level" ('DSLe') fader. Showing a level never writes it; only a
    user move does. Message thread. */
class DirectSignalControls : public PluginInstanceComponent,
                             public AsyncParameterListener,
                             public juce::Button::Listener,
                             public juce::Slider::Listener
{
public:
    explicit DirectSignalControls (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~DirectSignalControls() override;

    juce::Slider& getLevelFader() noexcept { return levelFader; }
    juce::Button& getOnOffButton() noexcept { return onOffButton; }
    juce::Button& getPositionButton() noexcept { return positionButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    static constexpr int panelWidth = 114;

private:
    void writeLevel (EditEnd end);

    juce::Slider levelFader;
    TmvOnOffButton onOffButton;
    TmvToggleButton positionButton;
    RoomSimulatorSetup setup;

    JUCE_DECLARE_NON_COPYABLE (DirectSignalControls)
};
} // namespace tmv
