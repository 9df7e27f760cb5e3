/*
 * Builds repeatable test input: the same arguments give the same samples. One random generator
 * runs on through the channels, so noise and bursts differ between them.
 */
#include "TestSignal.h"

juce::AudioBuffer<float> makeTestSignal (SignalKind kind, int numChannels, int numSamples,
                                         double sampleRate, juce::int64 seed)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    signal.clear();
    juce::Random random (seed);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = signal.getWritePointer (channel);
        // Channels get different pitches, so that a swap shows: 440, 660 and 880 Hz for the first
        // three.
        const auto frequency = 440.0 * (1.0 + 0.5 * channel); // Hz

        switch (kind)
        {
            case SignalKind::impulse:
                // The impulse sits at the sample index equal to the channel number; a buffer too
                // short for that leaves the channel silent.
                if (channel < numSamples)
                    samples[channel] = 1.0f;
                break;

            case SignalKind::sine:
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
                break;

            case SignalKind::noise:
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = random.nextFloat() - 0.5f;
                break;

            case SignalKind::burst:
                // Of 1000 samples the first 250 carry noise; the rest keep the zeros from clear().
                for (int i = 0; i < numSamples / 4; ++i)
                    samples[i] = random.nextFloat() - 0.5f;
                break;

            case SignalKind::silence:
                break;
        }
    }

    return signal;
}
