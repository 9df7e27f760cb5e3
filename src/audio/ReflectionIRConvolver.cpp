/*
 * Convolves a stream with a table of response spectra by overlap-add and adds the result to the
 * output. process collects input until half a transform is full, then transformStep convolves that
 * block and spreads the result over the two halves of the output buffer, which process reads in
 * turn. A sample's response therefore starts half a transform later, wherever the block position
 * began. Until prepare has set a transform size, process and reset do nothing.
 */
#include "audio/ReflectionIRConvolver.h"

#include "audio/ReflectionIR.h"
#include "audio/SharedReflectionTables.h"
#include "vector/VectorLibrary.h"

#include <algorithm>

namespace tmv
{
void ReflectionIRConvolver::prepare (std::int32_t responseBlockSize, std::int32_t newHostBlockSize) noexcept
{
    // A block and a response of b samples each convolve to 2b - 1 samples, so 2b holds the result
    // without wrap-around: 256 and 256 give 511, within 512.
    const auto n = 2 * responseBlockSize;

    if (n != transformSize)
    {
        hostBlockSize = newHostBlockSize;
        transformSize = n;
        transform.setSize (n);

        for (auto* buffer : { &input, &spectrum, &product, &time, &output })
            buffer->setSize (n);
    }

    reset();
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
        // Scaling before the spectra are made puts the level into the table, so process needs no
        // extra gain.
        vector::vectorMultiplyConstant (a.data(), level, a.data(), b);
        vector::vectorMultiplyConstant (second.data(), level, second.data(), b);
    }

    return SpectrumTable::makeEntries (a.data(), second.data(), b, ir.interpolationSteps);
}

void ReflectionIRConvolver::reset() noexcept
{
    if (transformSize == 0)
        return;

    // process writes only the lower half of input; the zeros set here in the upper half are the
    // padding the transform needs.
    input.clear();
    const auto h = transformSize / 2;

    if (hostBlockSize > 0 && hostBlockSize < h)
    {
        juce::Random random;
        if (seeded)
            random.setSeed (staggerSeed);
        // Starts at a random whole number of host blocks, so convolvers with different starts run
        // their transforms in different host blocks. With h = 256 and host blocks of 64 the start
        // is 0, 64, 128 or 192, always below h. A stored seed makes the choice repeatable.
        position = random.nextInt (h / hostBlockSize) * hostBlockSize;
    }
    else
    {
        position = 0;
    }

    half = 0;
    spectrum.clear();
    time.clear();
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
        // Stops at the block's end, so a transform can fall inside a call: with h = 256, position
        // 192 and n = 128, 64 samples complete the block and 64 begin the next.
        const auto m = std::min (h - position, n - done);

        // Input first: in and out may be the same array.
        vector::vectorCopy (in + done, input.data() + position, m);
        const auto* reading = output.data() + h * half + position;
        vector::vectorAdd (out + done, reading, out + done, m);

        position += m;
        done += m;

        if (position == h)
        {
            position = 0;
            // Switched before transformStep, which uses half to find the part of output that is
            // read next.
            half = 1 - half;
            transformStep();
        }
    }
}

void ReflectionIRConvolver::transformStep() noexcept
{
    const auto h = transformSize / 2;

    // A table built for another rate has entries of another length: the response is then silent.
    if (table.getSpectrumLength() == transformSize)
    {
        table.nextIndex();
        transform.forward (input.data(), spectrum.data());
        transform.multiplySpectra (spectrum.data(), table.getSpectrum(), product.data());
        transform.inverse (product.data(), time.data());
    }
    else
    {
        // The zeros still pass through the steps below, so the previous block's tail plays out and
        // no new one follows.
        time.clear();
    }

    // next already holds the previous block's tail, so it is added to; after has been read to its
    // end, so the new tail overwrites it.
    auto* next = output.data() + h * half;
    auto* after = output.data() + h * (1 - half);
    vector::vectorAdd (next, time.data(), next, h);
    vector::vectorCopy (time.data() + h, after, h);
}
} // namespace tmv
