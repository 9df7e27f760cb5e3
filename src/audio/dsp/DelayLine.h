#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/DelayRing.h"
#include "audio/dsp/RampedValue.h"

namespace tmv
{
/** A delay stage: a one-channel ring with a ramped delay (samples, proportional ramp) and a
    ramped gain (linear). The owner drives it with the block helpers of RampedBlocks.h, so process
    stays empty. Set the constants before prepare; targets may be set on any thread at any time
    (a target set before prepare is taken at once). */
class DelayLine : public AudioProcessingComponent
{
public:
    /** Largest delay in ms. */
    void setMaximumDelay (float milliseconds) noexcept { maxDelayMs = milliseconds; }

    /** Gain ramp in ms; delay ramp in ms per sample of delay change. */
    void setRampTimes (float gainRampMilliseconds, float delayRampMillisecondsPerSample) noexcept;

    /** Sizes the ring for round((maxDelayMs + 1) ms) of delay and the block size; sets the ramps. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;

    /** Clears the ring; both ramps jump to their targets. */
    void reset() noexcept override;

    /** Delay target in samples, capped to 0 .. the ring's maximum delay. Any thread. */
    void setDelaySamples (std::int32_t samples) noexcept;

    /** Delay target round(sample rate x ms / 1000), ms capped to 0 .. maxDelayMs; gain target
        (linear). Any thread. */
    void setDelayAndGain (float delayMilliseconds, float gain) noexcept;

    /** Gain target (linear). Any thread. */
    void setGain (float gain) noexcept { gainRamp.setTarget (gain); }

    float getMaximumDelayMs() const noexcept { return maxDelayMs; }
    float getGainRampMs() const noexcept { return gainRampMs; }
    float getDelayRampMs() const noexcept { return delayRampMs; }

    RampedValue& getDelay() noexcept { return delayRamp; }
    RampedValue& getGain() noexcept { return gainRamp; }
    DelayRing& getRing() noexcept { return ring; }

private:
    float maxDelayMs = 0.0f;
    float gainRampMs = 0.0f;
    float delayRampMs = 0.0f;
    RampedValue delayRamp;
    RampedValue gainRamp;
    DelayRing ring;
    std::atomic<std::int32_t> maximumDelaySamples { 0 }; // ring's maximum delay, read by setters on any thread
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace tmv
