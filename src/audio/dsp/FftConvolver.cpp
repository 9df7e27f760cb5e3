#include "audio/dsp/FftConvolver.h"

#include "vector/VectorLibrary.h"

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
    fft.setSize (fftSize);
    kernel.setMorphSteps (convolverMorphHops);
    kernel.setLength (fftSize / 2);

    for (auto* buffer : { &input, &spectrum, &product, &time, &output })
        buffer->setSize (fftSize);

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
    spectrum.clear();
    time.clear();
    output.clear();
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

    kernel.advance();
    fft.forward (input.data(), spectrum.data());
    fft.multiplySpectra (spectrum.data(), kernel.getSpectrum(), product.data());
    fft.inverse (product.data(), time.data());

    auto* next = output.data() + hop * outputHalf;
    auto* after = output.data() + hop * (1 - outputHalf);
    vector::vectorAdd (next, time.data(), next, hop);
    vector::vectorCopy (time.data() + hop, after, hop);
}
} // namespace tmv
