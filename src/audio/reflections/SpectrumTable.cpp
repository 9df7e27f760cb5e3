#include "audio/reflections/SpectrumTable.h"

#include "audio/dsp/RealFft.h"
#include "vector/VectorLibrary.h"

namespace tmv
{
void SpectrumTable::build (const float* kernelA, const float* kernelB, std::int32_t kernelLength,
                           std::int32_t count) noexcept
{
    index = 0;
    target = 0;
    spectrumLength = 0;
    table.release();

    if (kernelA == nullptr || kernelB == nullptr || kernelLength < 1 || count < 1)
        return;

    const auto n = 2 * kernelLength;
    table.setSize (count * n);
    if (table.data() == nullptr)
        return;

    spectrumLength = n;

    RealFft fft;
    fft.setSize (n);
    FloatBuffer padded (n);
    if (padded.data() == nullptr)
        return;

    auto* first = table.data();
    auto* last = table.data() + (count - 1) * n;

    vector::vectorCopy (kernelA, padded.data(), kernelLength);
    fft.forward (padded.data(), first);

    if (count == 1)
        return;

    vector::vectorCopy (kernelB, padded.data(), kernelLength);
    fft.forward (padded.data(), last);

    // padded becomes the per-entry increment: (last - first) / (count - 1).
    vector::vectorSubtract (first, last, padded.data(), n);
    vector::vectorMultiplyConstant (padded.data(), (float) (1.0 / (count - 1)), padded.data(), n);

    for (std::int32_t i = 1; i < count - 1; ++i)
        vector::vectorAdd (table.data() + (i - 1) * n, padded.data(), table.data() + i * n, n);
}

std::int32_t SpectrumTable::nextIndex() noexcept
{
    const auto count = getCount();
    if (count == 0)
        return index;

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

const float* SpectrumTable::getEntry (std::int32_t entry) const noexcept
{
    return spectrumLength > 0 ? table.data() + entry * spectrumLength : nullptr;
}
} // namespace tmv
