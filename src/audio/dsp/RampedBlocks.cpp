/*
 * Applies gains and delays that may still be moving to blocks of samples. The functions take in
 * new targets, then check once per block whether a ramp runs: if so the value advances sample by
 * sample, otherwise constant-value routines handle the whole block. A ramp that ends inside a
 * block finishes it on the sample path, where next() goes on returning the target.
 */
#include "audio/dsp/RampedBlocks.h"

#include "audio/dsp/LocalVectorOps.h"

namespace tmv
{
void applyRampedGain (float* samples, RampedValue& gain, int n) noexcept
{
    gain.update();

    if (gain.isRamping())
    {
        for (int i = 0; i < n; ++i)
            samples[i] *= gain.next();
        return;
    }

    const float g = gain.getAppliedTarget();

    // Unity gain leaves the samples untouched.
    if (g == 1.0f)
        return;

    if (g == 0.0f)
        localvec::vectorZero (samples, n);
    else
        localvec::vectorMultiplyConstant (samples, g, samples, n);
}

void applyRampedGainToBuffer (juce::AudioBuffer<float>& buffer, RampedValue& gain, int n) noexcept
{
    gain.update();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (gain.isRamping())
    {
        // Samples form the outer loop because next() moves the ramp: with channels outside, two
        // channels would advance it 2n steps and get different gains.
        for (int i = 0; i < n; ++i)
        {
            const float g = gain.next();

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= g;
        }
        return;
    }

    const float g = gain.getAppliedTarget();

    if (g == 1.0f)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        if (g == 0.0f)
            localvec::vectorZero (channels[c], n);
        else
            localvec::vectorMultiplyConstant (channels[c], g, channels[c], n);
    }
}

void addScaledRamped (float* destination, const float* source, RampedValue& gain, int n) noexcept
{
    gain.update();

    if (gain.isRamping())
    {
        for (int i = 0; i < n; ++i)
            destination[i] += gain.next() * source[i];
        return;
    }

    const float g = gain.getAppliedTarget();

    // Adding silence changes nothing, so the source is not read.
    if (g == 0.0f)
        return;

    if (g == 1.0f)
        localvec::vectorAdd (source, destination, destination, n);
    else
        localvec::vectorAddProductConstant (source, g, destination, n);
}

void delayWithRampedDelay (float* output, const float* input, DelayRing& ring, RampedValue& delay, int n) noexcept
{
    delay.update();
    // Written before any output, so the input is already in the ring when output is the same array
    // and overwrites it.
    ring.write (input, n);

    if (! delay.isRamping())
    {
        // A settled delay is read at a whole sample: a target of 10.4 reads 10 samples back
        // without interpolation.
        const auto d = juce::roundToInt (delay.getAppliedTarget());

        if (d == 0)
            localvec::vectorCopy (input, output, n);
        else
            ring.readDelayed (d, output, n);

        ring.advance (n);
        return;
    }

    for (int k = 0; k < n; ++k)
    {
        // The ring moves on with each sample, so the read needs no block offset; after n passes it
        // has advanced by n, as on the settled path.
        output[k] = ring.readInterpolated (delay.next());
        ring.advance (1);
    }
}

void addDelayedWithRamps (float* output, const float* input, DelayRing& ring, RampedValue& delay,
                          RampedValue& gain, int n) noexcept
{
    ring.write (input, n);
    // Reading comes between write and advance because the reader expects the block at the write
    // position.
    addWrittenDelayedWithRamps (output, ring, delay, gain, 1.0f, n);
    ring.advance (n);
}

void addWrittenDelayedWithRamps (float* output, const DelayRing& ring, RampedValue& delay,
                                 RampedValue& gain, float scale, int n) noexcept
{
    delay.update();
    gain.update();

    // Both ramps must have ended. If just one runs, nextValues fills the other's array with its
    // constant target.
    if (! delay.isRamping() && ! gain.isRamping())
    {
        ring.addDelayed (juce::roundToInt (delay.getAppliedTarget()), gain.getAppliedTarget() * scale, output, n);
        return;
    }

    // The ramps' values in runs of a few cache lines on the stack, so the ramps' state is not
    // stored and reloaded around every sample written to the output.
    constexpr int run = 64;
    float delays[run];
    float gains[run];

    for (int start = 0; start < n; start += run)
    {
        // The last run may be short: n = 150 gives runs of 64, 64 and 22. The ring does not
        // advance between them, so start tells it how far into the block each begins.
        const int m = juce::jmin (run, n - start);
        delay.nextValues (delays, m);
        gain.nextValues (gains, m);
        ring.addInterpolated (delays, gains, scale, start, output + start, m);
    }
}
} // namespace tmv
