#pragma once

#include "HostOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Builds a generated test signal: impulse (left at sample 0, right at sample 1, so a channel
    swap shows), sines (left 440 Hz, right 660 Hz, amplitude 0.5), seeded uniform noise in
    -0.5..0.5 independent per channel, silence, or a burst: that noise in the first quarter of
    the signal and silence after it, where decaying tails show. */
juce::AudioBuffer<float> makeTestSignal (SignalKind kind, int numChannels, int numSamples,
                                         double sampleRate, juce::int64 seed);
