/*
 * Turns delay and gain settings in milliseconds into sample targets for two ramps and sizes the
 * ring they read from. prepare fixes the ring and ramp lengths for the sample rate, and the
 * setters then move only the targets.
 */
#include "audio/dsp/DelayLine.h"

namespace tmv
{
void DelayLine::setRampTimes (float gainRampMilliseconds, float delayRampMillisecondsPerSample) noexcept
{
    gainRampMs = gainRampMilliseconds;
    delayRampMs = delayRampMillisecondsPerSample;
}

void DelayLine::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    const double fs = (double) configuration.getSampleRate();

    // The extra millisecond leaves room above the largest delay: 10 ms at 48000 Hz asks for 528
    // samples, while setDelayAndGain reaches 480 at most.
    const auto m = juce::roundToInt (((double) maxDelayMs + 1.0) * 0.001 * fs);
    ring.setSize (m, configuration.getBlockSize());
    // Published after the ring is sized, so setDelaySamples can cap on another thread without
    // touching the ring.
    maximumDelaySamples.store (ring.getMaximumDelay(), std::memory_order_release);

    delayRamp.setProportional();
    delayRamp.setRampLength ((float) juce::roundToInt ((double) delayRampMs * 0.001 * fs));
    gainRamp.setRampLength ((float) juce::roundToInt ((double) gainRampMs * 0.001 * fs));
}

void DelayLine::reset() noexcept
{
    ring.clear();
    delayRamp.jumpToTarget();
    gainRamp.jumpToTarget();
}

void DelayLine::setDelaySamples (std::int32_t samples) noexcept
{
    const auto capped = juce::jlimit (0, maximumDelaySamples.load (std::memory_order_acquire), samples);
    delayRamp.setTarget ((float) capped);
}

void DelayLine::setDelayAndGain (float delayMilliseconds, float gain) noexcept
{
    // The inner jmax keeps the range valid if the maximum is negative; the delay is then 0.
    const double ms = (double) juce::jlimit (0.0f, juce::jmax (0.0f, maxDelayMs), delayMilliseconds);
    delayRamp.setTarget ((float) juce::roundToInt ((double) configuration.getSampleRate() * ms * 0.001));
    gainRamp.setTarget (gain);
}
} // namespace tmv
