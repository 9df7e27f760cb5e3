/*
 * Convolves a stream in hops of half the transform, whatever block lengths the caller uses.
 * process collects input while playing one half of the output buffer; each full hop swaps the
 * halves and has computeHop complete one and start the other. prepare has to come first: until
 * then the transform size is 0 and process returns without touching the output.
 */
#include "audio/dsp/FftConvolver.h"

#include "vector/kernels/dispatch/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
namespace
{
constexpr std::int32_t convolverFftSize = 256;
constexpr std::int32_t convolverMorphHops = 50;
} // namespace

void FftConvolver::prepare (std::int32_t newStaggerStep) noexcept
{
    staggerStep = newStaggerStep;
    fftSize = convolverFftSize;
    if (scratch == nullptr)
        own.setSize (fftSize);
    kernel.setMorphSteps (convolverMorphHops);
    kernel.setLength (fftSize / 2);
    input.setSize (fftSize / 2);
    output.setSize (fftSize);

    reset();
}

void FftConvolver::reset() noexcept
{
    if (fftSize == 0)
        return;

    kernel.jumpToTarget();
    input.clear();

    const auto hop = fftSize / 2;
    if (staggerStep > 0 && staggerStep < hop)
    {
        // With a step of 32 the hop of 128 gives nextInt (4), so position 0, 32, 64 or 96. The
        // generator is made anew here, so a fixed seed and step repeat the same position on each
        // reset.
        juce::Random random;
        if (seeded)
            random.setSeed (staggerSeed);
        hopPosition = staggerStep * random.nextInt (hop / staggerStep);
    }
    else
    {
        hopPosition = 0;
    }

    outputHalf = 0;
    output.clear();
}

void FftConvolver::clearHistory() noexcept
{
    input.clear();
    output.clear();
}

void FftConvolver::useScratch (TransformScratch* newScratch) noexcept
{
    if (newScratch == scratch)
        return;

    scratch = newScratch;
    if (scratch != nullptr)
    {
        own.transform.release();
        own.spectrum.release();
        own.time.release();
    }
    else if (fftSize > 0)
    {
        own.setSize (fftSize);
    }
}

void FftConvolver::setKernel (const float* kernelSamples) noexcept
{
    kernel.setKernel (kernelSamples);
}

void FftConvolver::setStaggerSeed (juce::int64 seed) noexcept
{
    seeded = true;
    staggerSeed = seed;
}

void FftConvolver::process (const float* in, float* out, int n) noexcept
{
    if (fftSize == 0)
        return;

    const auto hop = fftSize / 2;

    for (int done = 0; done < n;)
    {
        // A chunk ends at the hop border: from position 100, 60 samples split into 28, a
        // transform, then 32.
        const auto k = std::min (hop - hopPosition, n - done);

        // Input first: in and out may be the same array.
        vector::vectorCopy (in + done, input.data() + hopPosition, k);
        vector::vectorCopy (output.data() + hop * outputHalf + hopPosition, out + done, k);

        hopPosition += k;
        done += k;

        if (hopPosition == hop)
        {
            hopPosition = 0;
            outputHalf = 1 - outputHalf;
            computeHop();
        }
    }
}

void FftConvolver::computeHop() noexcept
{
    const auto hop = fftSize / 2;
    auto& work = scratch != nullptr ? *scratch : own;
    auto* next = output.data() + hop * outputHalf;
    auto* after = output.data() + hop * (1 - outputHalf);

    // Comes before the size check so that a morph moves on even while nothing can be transformed.
    kernel.advance();
    if (! work.fits (fftSize))
    {
        // This half has just been played; left as it is, it would be heard again.
        vector::vectorZero (after, hop);
        return;
    }

    // The hop, zero-padded to the transform, in the time buffer (free until the inverse).
    auto* time = work.time.data();
    auto* spectrum = work.spectrum.data();
    vector::vectorCopy (input.data(), time, hop);
    vector::vectorZero (time + hop, hop);
    work.transform.forward (time, spectrum);
    work.transform.multiplySpectra (spectrum, kernel.getSpectrum(), spectrum);
    work.transform.inverse (spectrum, time);

    // 128 samples through 128 taps give 255, so nothing wraps around in 256 points. The first half
    // joins the tail of the previous hop; the second replaces the half already played.
    vector::vectorAdd (next, time, next, hop);
    vector::vectorCopy (time + hop, after, hop);
}
} // namespace tmv
