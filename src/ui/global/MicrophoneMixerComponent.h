#pragma once

#include "stage/microphones/MicrophoneMixerSettings.h"
#include "state/AsyncParameterListener.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class MicrophoneMixerComponent;
class ParameterSet;

/** One channel strip of the microphone mixer: pan knob, level fader, solo and mute. Message thread. */
class MixerChannelComponent : public juce::Component,
                              public juce::Slider::Listener,
                              public juce::Button::Listener
{
public:
    /** Which control of a strip the user changed. */
    enum class Field
    {
        level,
        pan,
        solo,
        mute
    };

    MixerChannelComponent (MicrophoneMixerComponent& owner, int channelIndex);
    ~MixerChannelComponent() override;

    /** The shown channel: pan = knob * 0.005 + 0.5. */
    MixerChannelSettings getSettings() const;
    /** Shows the channel without notification: knob = (pan - 0.5) * 200. */
    void setSettings (const MixerChannelSettings& settings);

    juce::Slider& getPanKnob() noexcept { return panKnob; }
    juce::Slider& getLevelFader() noexcept { return levelFader; }
    juce::Button& getSoloButton() noexcept { return soloButton; }
    juce::Button& getMuteButton() noexcept { return muteButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

private:
    MicrophoneMixerComponent& owner;
    const int channel;
    juce::Slider panKnob, levelFader;
    TmvSoloButton soloButton;
    TmvMuteButton muteButton;

    JUCE_DECLARE_NON_COPYABLE (MixerChannelComponent)
};

/** The bottom panel of the global column: one 60-px strip per channel of 'MMPa', centred. A strip
    change re-reads 'MMPa', changes that one field of that channel and writes, so changes made
    elsewhere since the last tick survive. Message thread. */
class MicrophoneMixerComponent : public juce::Component,
                                 public AsyncParameterListener
{
public:
    explicit MicrophoneMixerComponent (ParameterSet& globalParameters);
    ~MicrophoneMixerComponent() override;

    int getNumStrips() const noexcept { return strips.size(); }
    MixerChannelComponent* getStrip (int index) const noexcept { return strips[index]; }

    /** Called by a strip: writes the one field of its channel into the stored mixer. */
    void writeChannelField (int channel, MixerChannelComponent::Field field, const MixerChannelSettings& shown, bool dragStep);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;

    static constexpr int titleHeight = 26, stripWidth = 60;

private:
    /** Adds or removes strips at the end to match the channels, then shows every channel. */
    void updateStrips();

    ParameterSet& global;
    MicrophoneMixerSettings settings;
    juce::OwnedArray<MixerChannelComponent> strips;
    juce::Rectangle<int> stripArea;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneMixerComponent)
};
} // namespace tmv
