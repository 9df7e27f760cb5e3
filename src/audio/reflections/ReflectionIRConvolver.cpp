#include "audio/reflections/ReflectionIRConvolver.h"

#include "audio/dsp/CachePrefetch.h"
#include "audio/reflections/ReflectionIR.h"
#include "audio/reflections/SharedReflectionTables.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
void ReflectionIRConvolver::prepare (std::int32_t responseBlockSize, std::int32_t newHostBlockSize) noexcept
{
    const auto n = 2 * responseBlockSize;

    if (n != transformSize)
    {
        hostBlockSize = newHostBlockSize;
        transformSize = n;
        // The transform's upper half of input is always zero: only the hop is kept.
        input.setSize (n / 2);
        output.setSize (n);

        if (scratch == nullptr)
        {
            transform.setSize (n);
            spectrum.setSize (n);
            time.setSize (n);
        }
    }

    reset();
}

void ReflectionIRConvolver::useScratch (TransformScratch* newScratch) noexcept
{
    if (newScratch == scratch)
        return;

    scratch = newScratch;
    if (scratch != nullptr)
    {
        transform.release();
        spectrum.release();
        time.release();
    }
    else if (transformSize > 0)
    {
        transform.setSize (transformSize);
        spectrum.setSize (transformSize);
        time.setSize (transformSize);
    }
}

void ReflectionIRConvolver::loadResponses (const ReflectionIR& ir, std::int32_t sampleRate, SharedReflectionTables* shared)
{
    // Out of memory, the table in use stays.
    if (auto entries = shared != nullptr ? shared->getResponseSpectra (ir, sampleRate) : buildResponseSpectra (ir, sampleRate))
        table.useEntries (std::move (entries));
}

std::shared_ptr<const SpectrumTable::Entries> ReflectionIRConvolver::buildResponseSpectra (const ReflectionIR& ir, std::int32_t sampleRate)
{
    const auto b = reflectionBlockSize (sampleRate);
    FloatBuffer a (b), second (b);
    if (a.data() == nullptr || second.data() == nullptr)
        return nullptr;

    ir.load (a.data(), second.data(), sampleRate);

    // The reflections keep the level they have at the responses' own rate at every other rate.
    if (const auto level = ReflectionIR::levelAtRate (sampleRate); level != 1.0f)
    {
        vector::vectorMultiplyConstant (a.data(), level, a.data(), b);
        vector::vectorMultiplyConstant (second.data(), level, second.data(), b);
    }

    return SpectrumTable::makeEntries (a.data(), second.data(), b, ir.interpolationSteps);
}

void ReflectionIRConvolver::reset() noexcept
{
    if (transformSize == 0)
        return;

    input.clear();
    const auto h = transformSize / 2;

    if (hostBlockSize > 0 && hostBlockSize < h)
    {
        juce::Random random;
        if (seeded)
            random.setSeed (staggerSeed);
        position = random.nextInt (h / hostBlockSize) * hostBlockSize;
    }
    else
    {
        position = 0;
    }

    half = 0;
    output.clear();
}

void ReflectionIRConvolver::setStaggerSeed (juce::int64 seed) noexcept
{
    seeded = true;
    staggerSeed = seed;
}

void ReflectionIRConvolver::process (const float* in, float* out, int n) noexcept
{
    if (transformSize == 0)
        return;

    const auto h = transformSize / 2;

    for (int done = 0; done < n;)
    {
        const auto m = std::min (h - position, n - done);
        auto* hopTime = position + m == h ? transformTime() : nullptr;

        // Input first: in and out may be the same array. A hop that completes here goes straight
        // into the transform's time buffer, the part collected before with it.
        if (hopTime != nullptr)
        {
            if (position > 0)
                vector::vectorCopy (input.data(), hopTime, position);
            vector::vectorCopy (in + done, hopTime + position, m);
        }
        else
        {
            vector::vectorCopy (in + done, input.data() + position, m);
        }

        const auto* reading = output.data() + h * half + position;
        vector::vectorAdd (out + done, reading, out + done, m);

        position += m;
        done += m;

        if (position == h)
        {
            position = 0;
            half = 1 - half;
            transformStep (hopTime != nullptr);
        }
    }
}

void ReflectionIRConvolver::prefetch (int n) const noexcept
{
    const auto h = transformSize / 2;
    if (h == 0)
        return;

    const auto m = std::min (h - position, n);
    prefetchFloats (output.data() + h * half + position, m);

    // A hop that completes reads what was collected of it, transforms with the next entry and
    // writes the other half; one that does not is collected.
    if (position + n >= h)
    {
        prefetchFloats (input.data(), position);
        prefetchFloats (table.getNextSpectrum(), table.getSpectrumLength());
        prefetchFloats (output.data() + h * (1 - half), h);
    }
    else
    {
        prefetchFloats (input.data() + position, m);
    }
}

float* ReflectionIRConvolver::transformTime() noexcept
{
    const auto& fft = scratch != nullptr ? scratch->transform : transform;
    const auto scratchSize = scratch != nullptr ? scratch->spectrum.size() : spectrum.size();
    const auto timeSize = scratch != nullptr ? scratch->time.size() : time.size();

    // A table built for another rate has entries of another length: the response is then silent.
    if (table.getSpectrumLength() != transformSize || scratchSize != transformSize || timeSize != transformSize
        || fft.getTransformLength() != transformSize)
        return nullptr;

    return scratch != nullptr ? scratch->time.data() : time.data();
}

void ReflectionIRConvolver::transformStep (bool hopInTime) noexcept
{
    const auto h = transformSize / 2;
    auto& fft = scratch != nullptr ? scratch->transform : transform;
    auto* spectrumData = scratch != nullptr ? scratch->spectrum.data() : spectrum.data();
    auto* timeData = transformTime();
    auto* next = output.data() + h * half;
    auto* after = output.data() + h * (1 - half);

    if (timeData == nullptr)
    {
        vector::vectorZero (after, h);
        return;
    }

    table.nextIndex();
    // The hop, zero-padded to the transform, in the time scratch (free until the inverse).
    if (! hopInTime)
        vector::vectorCopy (input.data(), timeData, h);
    vector::vectorZero (timeData + h, h);
    fft.forward (timeData, spectrumData);
    fft.multiplySpectra (spectrumData, table.getSpectrum(), spectrumData);
    fft.inverse (spectrumData, timeData);

    vector::vectorAdd (next, timeData, next, h);
    vector::vectorCopy (timeData + h, after, h);
}
} // namespace tmv
