#pragma once

#include "audio/dsp/DelayRing.h"
#include "audio/dsp/RampedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tmv
{
// Block helpers that apply ramped gains and delays; audio thread, no allocation, n samples.
// Each first takes the ramps' latest published targets (RampedValue::update). While a ramp runs
// they work sample by sample; once it has ended they take the whole-block path.

/** Multiplies one channel by the ramped gain (linear). */
void applyRampedGain (float* samples, RampedValue& gain, int n) noexcept;

/** Multiplies sample i of every channel by the same ramp value (one next() per sample);
    marks the channels not clear. */
void applyRampedGainToBuffer (juce::AudioBuffer<float>& buffer, RampedValue& gain, int n) noexcept;

/** destination += source x ramped gain (linear). */
void addScaledRamped (float* destination, const float* source, RampedValue& gain, int n) noexcept;

/** output = input delayed by the ramped delay (samples) through the ring; the ring advances by n.
    Output and input may be the same array. */
void delayWithRampedDelay (float* output, const float* input, DelayRing& ring, RampedValue& delay, int n) noexcept;

/** output += input delayed by the ramped delay (samples) and scaled by the ramped gain (linear);
    the ring advances by n. Output and input must be different arrays. */
void addDelayedWithRamps (float* output, const float* input, DelayRing& ring, RampedValue& delay,
                          RampedValue& gain, int n) noexcept;

/** The reading half of addDelayedWithRamps, for rings shared by several readers: the block's
    n samples are already written at the write position, which the owner advances after the last
    reader. Each sample read is scaled by the ramped gain, then by scale (linear; a power of two
    keeps the result what a ring of scale x the input would give). */
void addWrittenDelayedWithRamps (float* output, const DelayRing& ring, RampedValue& delay,
                                 RampedValue& gain, float scale, int n) noexcept;
} // namespace tmv
