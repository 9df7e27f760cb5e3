#pragma once

#include "audio/path/LevelBroadcaster.h"
#include "state/AsyncParameterListener.h"
#include "ui/base/PluginInstanceComponent.h"
#include "ui/instance/LevelMeterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The right-most panel of the instance controls, 96 × 203, "OUTPUT": the instance's "Output
    Gain" ('PiOG') fader and the left and right peak meters of its output. Message thread. */
class OutputControls : public PluginInstanceComponent,
                       public AsyncParameterListener,
                       public juce::Slider::Listener
{
public:
    /** Feeds both meters from the instance's output level broadcaster every 120 ms. A tick
        without a new block keeps the last levels until a host block (from the instance's
        playback configuration) should have arrived, then drops to the floor. */
    class LevelUpdater : public LevelListener
    {
    public:
        LevelUpdater (LevelMeterComponent& left, LevelMeterComponent& right, const PlaybackConfiguration& configuration);
        ~LevelUpdater() override;

        void levelsChanged() override;

        /** Ticks without a new block after which the meters fall: ceil (block duration / 120 ms),
            at least 1 (block size and rate as prepared; 1 while unprepared). */
        int staleTicksToFloor() const noexcept;

        /** A peak (linear) in dB: 20 log10, floored at −100; −100 for 0 and below. */
        static double levelFor (float peak) noexcept;

    private:
        LevelMeterComponent& leftMeter;
        LevelMeterComponent& rightMeter;
        const PlaybackConfiguration& playback;
        int staleTicks = 0;
    };

    /** Shows the gain, registers for 'PiOG' and connects the meters, which makes the signal path
        measure its output. */
    explicit OutputControls (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    /** Disconnects the meters (the broadcaster stops measuring when nobody else listens). */
    ~OutputControls() override;

    juce::Slider& getGainFader() noexcept { return gainFader; }
    LevelMeterComponent& getLeftMeter() noexcept { return leftMeter; }
    LevelMeterComponent& getRightMeter() noexcept { return rightMeter; }
    LevelUpdater& getLevelUpdater() noexcept { return levelUpdater; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    static constexpr int panelWidth = 96;

private:
    juce::Slider gainFader;
    LevelMeterComponent leftMeter, rightMeter;
    LevelUpdater levelUpdater;

    JUCE_DECLARE_NON_COPYABLE (OutputControls)
};
} // namespace tmv
