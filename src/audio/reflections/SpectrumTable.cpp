/*
 * Precomputes a row of spectra that blend from one kernel's transform to another's, then wanders
 * through them one neighbour at a time. makeEntries does the transforms and the interpolation, and
 * useEntries caches a raw pointer and the sizes from the shared result, so the walk reads plain
 * members. The shared pointer must stay held as long as that raw pointer is in use.
 */
#include "audio/reflections/SpectrumTable.h"

#include "audio/dsp/ConvolutionFft.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

namespace tmv
{
std::shared_ptr<const SpectrumTable::Entries> SpectrumTable::makeEntries (const float* kernelA, const float* kernelB,
                                                                          std::int32_t kernelLength, std::int32_t count)
{
    if (kernelA == nullptr || kernelB == nullptr || kernelLength < 1 || count < 1)
        return nullptr;

    const auto n = 2 * kernelLength;
    auto made = std::make_shared<Entries>();
    auto& table = made->values;
    // A kernel length of 4 with 5 entries gives n = 8 and 40 floats; the last entry then starts at
    // float 32.
    table.setSize (count * n);
    if (table.data() == nullptr)
        return nullptr;

    made->spectrumLength = n;

    ConvolutionFft fft;
    fft.setSize (n);
    FloatBuffer padded (n);
    if (padded.data() == nullptr)
        return nullptr;

    auto* first = table.data();
    auto* last = table.data() + (count - 1) * n;

    // Each copy fills just the first half of padded; the second half has to be zero for both
    // transforms, as it is the zero-padding.
    vector::vectorCopy (kernelA, padded.data(), kernelLength);
    fft.forward (padded.data(), first);

    // A single entry is A's spectrum alone. Leaving here also keeps count - 1 below from being a
    // zero divisor.
    if (count == 1)
        return made;

    vector::vectorCopy (kernelB, padded.data(), kernelLength);
    fft.forward (padded.data(), last);

    // padded becomes the per-entry increment: (last - first) / (count - 1).
    vector::vectorSubtract (first, last, padded.data(), n);
    vector::vectorMultiplyConstant (padded.data(), (float) (1.0 / (count - 1)), padded.data(), n);

    // Entries 1 to count - 2 are running sums, each built on the one before, so the order matters.
    // The last entry keeps its directly transformed values and takes no rounding from the sums.
    for (std::int32_t i = 1; i < count - 1; ++i)
        vector::vectorAdd (table.data() + (i - 1) * n, padded.data(), table.data() + i * n, n);

    return made;
}

void SpectrumTable::build (const float* kernelA, const float* kernelB, std::int32_t kernelLength,
                           std::int32_t entryCount) noexcept
{
    // Lets go of the old entries before the new ones are allocated, so both need not be in memory
    // together unless another table shares the old ones.
    useEntries (nullptr);
    useEntries (makeEntries (kernelA, kernelB, kernelLength, entryCount));
}

void SpectrumTable::useEntries (std::shared_ptr<const Entries> newEntries) noexcept
{
    index = 0;
    target = 0;
    entries = std::move (newEntries);

    const bool usable = entries != nullptr && entries->spectrumLength > 0 && entries->values.data() != nullptr;
    values = usable ? entries->values.data() : nullptr;
    spectrumLength = usable ? entries->spectrumLength : 0;
    count = usable ? entries->values.size() / entries->spectrumLength : 0;
}

std::int32_t SpectrumTable::nextIndex() noexcept
{
    const auto count = getCount();
    if (count == 0)
        return index;

    // The draw covers 0 to count - 1 and may hit the current index, in which case this step stays
    // put. From index 3 with target 6 drawn, the calls return 4, 5 and 6, and the next one draws
    // again.
    if (index == target)
        target = random.nextInt (count);

    if (index < target)
        ++index;
    else if (index > target)
        --index;

    return index;
}

const float* SpectrumTable::getSpectrum() const noexcept
{
    return getEntry (index);
}

const float* SpectrumTable::getNextSpectrum() const noexcept
{
    return getEntry (index < target ? index + 1 : (index > target ? index - 1 : index));
}

const float* SpectrumTable::getEntry (std::int32_t entry) const noexcept
{
    return spectrumLength > 0 ? values + entry * spectrumLength : nullptr;
}
} // namespace tmv
