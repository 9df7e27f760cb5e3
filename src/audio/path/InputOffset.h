#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/AudioProcessingContainers.h"
#include "audio/dsp/DelayLine.h"
#include "audio/path/Bypasser.h"
#include "audio/path/InputOffsetSetting.h"
#include "state/AsyncParameterListener.h"

namespace tmv
{
class ParameterSet;

/** Left/right gain and delay offsets of the input ('GoLR', 'DoLR') behind their own 0.2 s
    cross-fade "Input Offset Bypass" ('IOBy'). Each channel runs through a DelayLine of at most
    15 ms, whose delay ramps at 3 ms per sample of change and whose gain ramps over 200 ms.

    Threading: the parameters are read on the message thread (100 ms listener timer) and reach
    the audio thread only as ramp targets; process runs on the audio thread and never modifies
    its input; prepare and reset while processing is suspended. The signal path drives the stage
    through process (input, n); the base's process stays empty. */
class InputOffset : public AudioProcessingComponent,
                    public AsyncParameterListener,
                    public Bypasser::Listener
{
public:
    /** Follows 'GoLR', 'DoLR' and 'IOBy'; listens to its own bypass. Message thread. */
    explicit InputOffset (ParameterSet& instanceParameters);
    ~InputOffset() override;

    /** Delay lines of 15 ms (ramps 200 ms gain, 3 ms per sample delay), a 2-channel result of the
        block size; applies the parameters, then resets. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Clears the delay rings; every ramp at its target. */
    void reset() noexcept override;

    /** Message thread: re-reads the three parameters into the ramp targets. */
    void handleParameterChanges() override;

    /** Audio thread: the buffer holding the block's result: the input itself while fully
        bypassed (nothing computed) or while no offset is in force (delays at 0 samples, gains at
        1, no fade: the lines only take the input), otherwise the stage's own 2-channel buffer.
        n <= block size; the input needs 2 channels. */
    const juce::AudioBuffer<float>& process (const juce::AudioBuffer<float>& input, int n) noexcept;
    using AudioProcessingComponent::process;

    /** Audio thread: when the cross-fade back to processing starts, the delay lines restart from
        their targets with empty rings rather than ramping from stale values. */
    void bypassStateChanged() override;

    /** Audio thread: takes the lines' latest targets; whether both delays stand at 0 samples and
        both gains at 1 (linear), with no ramp running. */
    bool isOffsetNeutral() noexcept;

    /** The setting applied last (message thread). */
    const InputOffsetSetting& getSetting() const noexcept { return setting; }

    StereoAudioProcessingComponent<DelayLine>& getDelays() noexcept { return delays; }
    Bypasser& getBypass() noexcept { return bypass; }
    const AudioProcessingComponentList& getChildren() const noexcept { return children; }

    /** Largest delay offset in ms. */
    static constexpr float maxDelayMs = 15.0f;

private:
    ParameterSet& parameters;
    StereoAudioProcessingComponent<DelayLine> delays;
    Bypasser bypass;
    AudioProcessingComponentList children;
    InputOffsetSetting setting;
    juce::AudioBuffer<float> output;

    JUCE_DECLARE_NON_COPYABLE (InputOffset)
};
} // namespace tmv
