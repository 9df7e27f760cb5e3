// Processor class 0 (SSE2): the baseline every processor runs, and every entry before selection.
#include "vector/kernels/entries/ClassUnitPrologue.h"

namespace tmv::vector::class0
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Bytes.inl"
#include "vector/kernels/bodies/FillCopySse2.inl"
#include "vector/kernels/bodies/ElementWalk.inl"
#include "vector/kernels/bodies/Entries.inl"
#include "vector/kernels/bodies/Generators.inl"
#include "vector/kernels/bodies/Mean.inl"
#include "vector/kernels/bodies/SpectrumProduct.inl"
#include "vector/kernels/bodies/SquareRoot.inl"
#include "vector/kernels/bodies/Extremes.inl"

using BinaryOps = Ops128;
using WalkAdd = WalkSse2;
using WalkPlain = WalkSse2;
using AccumulateOps = Ops128;
using WalkAccumulate = WalkSse2;
using ScaleOps = Ops128;
using WalkScale = WalkSse2;

// Gives the square kernel the fixed name and signature that the entry text pasted in further down
// can call, next to the ops and walk aliases above.
inline void squareKernel (const float* s, float* d, std::int32_t n) noexcept { squareSourceAligned<Ops128, WalkSquareSourceAligned<16, 16>> (s, d, n); }
} // namespace

void* vectorAlloc (std::int32_t bytes) noexcept { return allocEntry (bytes); }
void vectorFree (void* block) noexcept { alignedFree (block); }

// The three raw kernels stand before FillCopyEntries.inl so that its text can call them. They make
// no null or length test here; a caller has to settle both first.
void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { zeroKernelSse2<Ops128> (static_cast<Byte*> (dst), bytes); }
void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept { setKernelSse2<Ops128> (pattern, dst, count); }
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept
{
    // The copy body's outcome is not reported; the function hands back dst, as memcpy does.
    copyKernelSse2<Ops128> (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    return dst;
}

#include "vector/kernels/bodies/FillCopyEntries.inl"
#include "vector/kernels/bodies/ArithmeticEntries.inl"
#include "vector/kernels/bodies/AccumulateEntry.inl"
#include "vector/kernels/bodies/ScaleSquareEntries.inl"

VectorStatus vectorRamp (float* dst, std::int32_t len, float offset, float slope) noexcept
{
    // Only dst and len are checked. A NaN or infinite offset or slope is passed on to the ramp as
    // it is.
    const auto status = rampChecks (dst, len);
    if (status == ok)
        rampFromIndex (dst, len, offset, slope);
    return status;
}

VectorStatus vectorHammingWindow (const float* src, float* dst, std::int32_t len) noexcept
{
    const auto status = windowChecks (src, dst, len);
    // On a failed check neither buffer is touched and the failing status is returned as it came.
    if (status == ok)
        hammingByRotation (src, dst, len);
    return status;
}

/** No hint: always the double sum, divided in double. */
VectorStatus vectorMean (const float* src, std::int32_t len, float* mean, std::int32_t) noexcept
{
    const auto status = meanChecks (src, len, mean);
    // Runs only after the checks, because len is the divisor. Summing in double keeps small terms:
    // 16777216, 1 and 1 add up to 16777218 and give 5592406, whereas a float sum would stay at
    // 16777216. The result is rounded to float once, at the end.
    if (status == ok)
        *mean = static_cast<float> (sumClass0 (src, len) / static_cast<double> (len));
    return status;
}

VectorStatus packedSpectrumMultiply (const float* src1, const float* src2, float* dst, std::int32_t len) noexcept
{
    // spectrumEntry takes two pair kernels; this class has a single one and passes it for both.
    return spectrumEntry (src1, src2, dst, len, spectrumPairsClass0, spectrumPairsClass0);
}

VectorStatus vectorSqrt (const float* src, float* dst, std::int32_t len) noexcept
{
    const auto status = sqrtChecks (src, dst, len);
    // Once the checks pass, the status comes from sqrtClass0 itself, so passing them does not by
    // itself mean ok.
    return status == ok ? sqrtClass0 (src, dst, len) : status;
}

// The extremes entries make no check here; null pointers and lengths are left to the functions
// they forward to.
VectorStatus vectorMax (const float* src, std::int32_t len, float* max) noexcept { return maxClass0 (src, len, max); }

VectorStatus vectorMaxIndex (const float* src, std::int32_t len, float* max, std::int32_t* index) noexcept
{
    return maxIndexClass0 (src, len, max, index);
}

VectorStatus vectorMinMax (const float* src, std::int32_t len, float* min, float* max) noexcept
{
    return minMaxClass0 (src, len, min, max);
}
} // namespace tmv::vector::class0
