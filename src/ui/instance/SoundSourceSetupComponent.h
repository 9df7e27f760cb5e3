#pragma once

#include "stage/geometry/Geometry.h"
#include "stage/rooms/AirAbsorptionSetting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/AsyncParameterListener.h"
#include "ui/base/ParameterWrite.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/widgets/PositionControls.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The panel "SPEAKER SETUP", 220 × 203: where the instance's source stands and faces, its
    WIDTH (one speaker or a stereo pair) and DIRECTIVITY ("Sound Source Setup", 'SSSe'), and its
    AIR ABSORPTION with the on toggle ('AirA'). The position stays inside the stage box of the
    global "Room ID" ('RoID'). Every write re-reads the stored value and changes only the fields
    the user changed, so a stage drag made since the last tick survives. Message thread. */
class SoundSourceSetupComponent : public PluginInstanceComponent,
                                  public juce::Slider::Listener,
                                  public juce::ChangeListener,
                                  public juce::Button::Listener,
                                  public AsyncParameterListener
{
public:
    /** The amount knob's text: "Default" at exactly 0, a "+" before positive amounts. */
    class AirAbsorptionSlider : public juce::Slider
    {
    public:
        AirAbsorptionSlider() = default;
        juce::String getTextFromValue (double value) override;
    };

    /** Follows the instance's set and, when there is one, the global set. */
    explicit SoundSourceSetupComponent (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~SoundSourceSetupComponent() override;

    PositionControls& getPositionControls() noexcept { return positionControls; }
    juce::Slider& getWidthKnob() noexcept { return widthKnob; }
    juce::Slider& getDirectivityKnob() noexcept { return directivityKnob; }
    AirAbsorptionSlider& getAirAbsorptionKnob() noexcept { return airAbsorptionKnob; }
    juce::Button& getAirAbsorptionToggle() noexcept { return airAbsorptionToggle; }
    const StageSize& getStageSize() const noexcept { return stage; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void handleParameterChanges() override;

    static constexpr int panelWidth = 220;

private:
    bool isKnob (const juce::Slider* slider) const noexcept;
    void positionChanged();
    void writeKnob (juce::Slider& knob, EditEnd end);
    void writeSetup (EditEnd end);

    PositionControls positionControls;
    juce::Slider widthKnob;
    juce::Slider directivityKnob;
    AirAbsorptionSlider airAbsorptionKnob;
    TmvToggleButton airAbsorptionToggle;
    SoundSourceSetup setup;
    AirAbsorptionSetting airAbsorption;
    std::int32_t lastRoomId = -1;
    StageSize stage { 50.0, 50.0, 20.0, 25.0 };
    ParameterSet* global = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SoundSourceSetupComponent)
};
} // namespace tmv
