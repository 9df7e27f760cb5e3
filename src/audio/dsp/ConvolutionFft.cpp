/*
 * Holds one real FFT plan with its memory and lends it to the transforms. setSize builds the plan,
 * and until that succeeds spec stays null and transformLength 0, which turns every transform and
 * the spectrum product into a no-op that leaves its destination unwritten. Release and swap treat
 * the plan, its memory and its work buffer as one unit.
 */
#include "audio/dsp/ConvolutionFft.h"

#include "vector/fft/dispatch/RealFft.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>
#include <utility>

namespace tmv
{
ConvolutionFft::~ConvolutionFft()
{
    release();
}

void ConvolutionFft::setSize (std::int32_t n) noexcept
{
    if (n == size)
        return;

    // The old plan goes first, so a size below 2 leaves the object empty with size 0.
    release();

    if (n < 2)
        return;

    size = n;
    // The cast drops the fraction: n = 1000 gives 9.97, so order 9 and a transform of 512 points.
    const auto order = (std::int32_t) (std::log ((double) n) / std::log (2.0));

    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    if (vector::realFftGetSize (order, vector::realFftScaleInverseByN, 0, &specBytes, &initBytes, &workBytes) != vector::ok)
        return;

    specMemory = static_cast<std::uint8_t*> (vector::vectorAlloc (specBytes));
    work = workBytes > 0 ? static_cast<std::uint8_t*> (vector::vectorAlloc (workBytes)) : nullptr;
    auto* init = initBytes > 0 ? static_cast<std::uint8_t*> (vector::vectorAlloc (initBytes)) : nullptr;

    // A plan without its work buffer would allocate one per transform, on whatever thread runs it.
    const bool complete = specMemory != nullptr && (workBytes == 0 || work != nullptr)
                          && (initBytes == 0 || init != nullptr);

    if (complete
        && vector::realFftInit (&spec, order, vector::realFftScaleInverseByN, 0, specMemory, init) == vector::ok)
        transformLength = 1 << order;
    else
        spec = nullptr;

    // The init buffer serves only while the plan is built; specMemory and work must live as long
    // as spec is in use.
    vector::vectorFree (init);
}

void ConvolutionFft::forward (const float* source, float* destination) const noexcept
{
    if (spec != nullptr)
        vector::realFftForward (source, destination, spec, work);
}

void ConvolutionFft::inverse (const float* source, float* destination) const noexcept
{
    if (spec != nullptr)
        vector::realFftInverse (source, destination, spec, work);
}

void ConvolutionFft::inverseFromSymmetric (const float* source, float* destination) const noexcept
{
    if (spec != nullptr)
        vector::realFftInverseFromSymmetric (source, destination, spec, work);
}

void ConvolutionFft::multiplySpectra (const float* a, const float* b, float* destination) const noexcept
{
    // The length is set only together with spec, so this is the same readiness test as in the
    // transforms.
    if (transformLength > 0)
        vector::packedSpectrumMultiply (a, b, destination, transformLength);
}

void ConvolutionFft::swap (ConvolutionFft& other) noexcept
{
    std::swap (size, other.size);
    std::swap (transformLength, other.transformLength);
    std::swap (spec, other.spec);
    std::swap (specMemory, other.specMemory);
    std::swap (work, other.work);
}

void ConvolutionFft::release() noexcept
{
    // spec gets no free of its own because it is built in specMemory. Clearing afterwards makes a
    // second release, such as the destructor's, harmless.
    vector::vectorFree (specMemory);
    vector::vectorFree (work);
    clear();
}

void ConvolutionFft::clear() noexcept
{
    size = 0;
    transformLength = 0;
    spec = nullptr;
    specMemory = nullptr;
    work = nullptr;
}
} // namespace tmv
