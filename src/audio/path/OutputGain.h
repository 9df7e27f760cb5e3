#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/RampedValue.h"
#include "audio/path/EnsembleServices.h"
#include "state/AsyncParameterListener.h"

namespace tmv
{
class ParameterSet;

/** The level of an instance's output: +4.5 dB x "Output Gain" x "Global Output Gain" x mute x
    solo as one linear gain, ramped over 0.2 s; the signal path multiplies its output by the ramp.

    Levels are sanitised on use (they arrive unchecked from state chunks and presets): a
    non-finite value acts as its default, a value is clamped to its descriptor's range or, without
    one, to [-100, +24] dB; at or below -100 dB a level gives exactly 0.

    Threading: the target is computed on the message thread (100 ms listener timer, solo change
    message) and reaches the audio thread as a ramp target. Without an ensemble the global gain
    is 0 dB and nothing is soloed; with one, the ensemble outlives this stage. */
class OutputGain : public AudioProcessingComponent,
                   public AsyncParameterListener,
                   public SoloState::Listener
{
public:
    /** Follows 'PiOG', 'PiMu', 'PiSo' and, with an ensemble, 'GOLv' and its solo state; sets the
        first target (reached at once: the ramp length is still 0). */
    OutputGain (ParameterSet& instanceParameters, EnsembleServices* ensemble);
    ~OutputGain() override;

    /** Recomputes the target. Message thread. */
    void handleParameterChanges() override;
    void soloStateChanged() override { handleParameterChanges(); }

    /** Ramp length round(0.2 x sample rate). */
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    /** The gain jumps to its target. */
    void reset() noexcept override;

    /** The ramp the signal path applies (audio thread). */
    RampedValue& getGain() noexcept { return gain; }
    /** The target published last (linear gain), any thread. */
    float getTarget() const noexcept { return gain.getTarget(); }

private:
    ParameterSet& instanceParameters;
    ParameterSet* globalParameters = nullptr;
    SoloState* soloState = nullptr;
    RampedValue gain;

    JUCE_DECLARE_NON_COPYABLE (OutputGain)
};
} // namespace tmv
