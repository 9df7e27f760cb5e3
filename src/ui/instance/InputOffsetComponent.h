#pragma once

#include "state/AsyncParameterListener.h"
#include "ui/base/ParameterWrite.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/widgets/TmvButtons.h"
#include "ui/widgets/TmvHorizontalFader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tmv
{
/** The left-most panel of the instance controls, 146 × 203, "INPUT OFFSET": the left/right gain
    ('GoLR', dB) and delay ('DoLR', ms) offsets of the input, the stage's switch ('IOBy',
    inverted), PRELISTEN ('IOPr') and AUTO-DETECT, which starts the instance's detector and
    blinks while it runs. Message thread. */
class InputOffsetComponent : public PluginInstanceComponent,
                             public AsyncParameterListener,
                             public juce::Slider::Listener,
                             public juce::Button::Listener
{
public:
    /** A toggle that the owner switches, never a click: blinking flips it every 400 ms. */
    class BlinkingButton : public TmvToggleButton,
                           public juce::Timer
    {
    public:
        BlinkingButton();
        ~BlinkingButton() override;

        /** Unless blinking: on, and the 400 ms timer starts. */
        void startBlinking();
        /** When blinking: the timer stops and the light goes off. */
        void stopBlinking();
        bool isBlinking() const noexcept { return isTimerRunning(); }

        /** Flips the light, then calls onBlink. */
        void timerCallback() override;

        /** Called on every blink (message thread). */
        std::function<void()> onBlink;

        static constexpr int blinkIntervalMs = 400;
    };

    /** The delay fader, whose track follows a sine law: finest around 0 ms. */
    class DelayOffsetSlider : public TmvHorizontalFader
    {
    public:
        DelayOffsetSlider();

        /** Track proportion (0..1) of a delay in ms (−15..15): (sin (v / 15 × π/2) + 1) / 2. */
        static double proportionOfDelay (double milliseconds) noexcept;
        /** Delay in ms of a track proportion: asin (2p − 1) × 30 / π. */
        static double delayOfProportion (double proportion) noexcept;
    };

    /** Shows the four parameters and registers for them; blinks at once when a detection of the
        instance is already under way. */
    explicit InputOffsetComponent (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~InputOffsetComponent() override;

    TmvHorizontalFader& getGainFader() noexcept { return gainFader; }
    DelayOffsetSlider& getDelayFader() noexcept { return delayFader; }
    juce::Button& getOnOffButton() noexcept { return onOffButton; }
    juce::Button& getPrelistenButton() noexcept { return prelistenButton; }
    BlinkingButton& getDetectButton() noexcept { return detectButton; }
    /** Whether the last detection was given up for want of a signal. */
    bool hasTimedOut() const noexcept { return timedOut; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;

    /** Blinks without a signal (400 ms each) before a detection is given up: 10 s. */
    static constexpr int waitingBlinksToGiveUp = 25;
    static constexpr int panelWidth = 146;

private:
    /** A user move of a fader: stops a running detection (which then writes nothing), re-reads
        the other offset and writes gain, then delay. */
    void writeOffsets (juce::Slider& moved, EditEnd end);
    /** The blink follows the detector: idle once it ended, given up after the time-out. */
    void followDetection();
    void startDetection();

    float gainOffset = 0.0f, delayOffset = 0.0f;
    TmvHorizontalFader gainFader;
    DelayOffsetSlider delayFader;
    TmvOnOffButton onOffButton;
    TmvToggleButton prelistenButton;
    BlinkingButton detectButton;
    int waitingBlinks = 0;
    bool timedOut = false;

    JUCE_DECLARE_NON_COPYABLE (InputOffsetComponent)
};
} // namespace tmv
