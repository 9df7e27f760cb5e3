#pragma once

#include "audio/dsp/LatencyDelay.h"
#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/room/AirAbsorptionFilter.h"
#include "audio/room/SingleChannelBypasser.h"
#include "stage/render/RoomRenderComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tmv
{
class AirAbsorptionSetting;

/** The air absorption of an instance's two input channels, before the room simulation splits
    them into paths: each channel is filtered for an effective distance taken from the render
    frame's nearest source-to-capsule distance and the 'AirA' setting. Switched off, both channels
    are only delayed, so the stage lags its input by latencySamples either way; switching cross-
    fades over 0.2 s.

    Threads: prepare, reset and the frame operations on the message or preparing thread, under
    the owner's apply lock; process on the audio thread. The two sides share only the convolvers'
    kernels (behind their spin lock, one try per hop) and the bypassers' ramp targets (atomics). */
class TmvAirAbsorption : public RoomRenderComponent
{
public:
    /** Samples from input to output, filtered or not. */
    static constexpr std::int32_t latencySamples = AirAbsorptionFilter::latencySamples;

    TmvAirAbsorption() = default;

    /** Prepares both filters, the bypassers' copies (block size) and ramps (0.2 s) and the
        192-sample delays. */
    void prepare (const PlaybackConfiguration& configuration);
    /** Restarts the filters, ends the cross-fades, clears the delays; keeps memory. */
    void reset() noexcept;

    /** New kernels for the frame's distance (unless off) and the on/off targets. Message thread,
        while audio runs. */
    void updateFromFrame (const RenderFrame& frame) override;
    /** As an update, then a reset. Only while the room simulator is silent. */
    void rebuildFromFrame (const RenderFrame& frame) override;

    /** Channels 0 and 1 of the buffer in place, n up to the prepared block size. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** The distance (m) the filters are designed for: the nearest direct path at 330 m/s, less
        6 m, moved by the amount (clamped to +-100; a non-finite amount counts as 0). */
    static double effectiveDistance (std::int32_t minimumDelaySamples, std::int32_t sampleRate,
                                     const AirAbsorptionSetting& setting) noexcept;

    std::int32_t getSampleRate() const noexcept { return sampleRate; }
    AirAbsorptionFilter& getFilter (int channel) noexcept { return filters[channel & 1]; }
    SingleChannelBypasser& getBypasser (int channel) noexcept { return bypassers[channel & 1]; }
    /** The transform scratch both filters take turns with. */
    TransformScratch& getTransformScratch() noexcept { return transformScratch; }

private:
    std::int32_t sampleRate = 0;
    TransformScratch transformScratch; // both filters' convolvers take turns with it
    AirAbsorptionFilter filters[2];
    SingleChannelBypasser bypassers[2];
    LatencyDelay latencyDelays[2];
    bool filtersIdle = false; // audio thread: the last block was bypassed, the filters were not fed

    JUCE_DECLARE_NON_COPYABLE (TmvAirAbsorption)
};
} // namespace tmv
