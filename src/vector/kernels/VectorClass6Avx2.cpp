// Processor class 6 (AVX2 with FMA, BMI1, BMI2). Only the accumulation uses fused multiply-add.
#include "vector/kernels/ClassUnitPrologue.h"

namespace tmv::vector::class6
{
namespace
{
#include "vector/kernels/Ops128.inl"
#include "vector/kernels/Ops256.inl"
#include "vector/kernels/Ops256Fma.inl"
#include "vector/kernels/Bytes.inl"
#include "vector/kernels/FillCopyAvx.inl"
#include "vector/kernels/ElementWalk.inl"
#include "vector/kernels/Entries.inl"
#include "vector/kernels/Generators.inl"
#include "vector/kernels/Mean.inl"
#include "vector/kernels/SpectrumProduct.inl"
#include "vector/kernels/SquareRoot.inl"
#include "vector/kernels/Extremes.inl"
#include "vector/kernels/SpectrumProductSse3.inl"
#include "vector/kernels/SpectrumProductAvx.inl"
#include "vector/kernels/MeanAvx.inl"
#include "vector/kernels/ExtremesAvx.inl"
#include "vector/kernels/SquareRootFma.inl"

using WalkElementWise = WalkAvx2<56>;
using WalkAccumulate = WalkAvx2<32>;

// These names match the ones class 5 binds, so the shared text of ClassEntries.inl can be pasted
// in unchanged below. A kernel is swapped for this class here, without touching that text.
inline void spectrumPairs (const float* x, const float* y, float* d, std::int32_t pairs) noexcept { spectrumPairsKernel<PairOps256> (x, y, d, pairs); }
inline int sqrtKernel (const float* s, float* d, std::int32_t n) noexcept { return sqrtKernelAvx2 (s, d, n); }
// Same body as in class 5 but with the template flag set to true; the fast sum below keeps
// identical arguments in both classes.
inline double sumDouble (const float* x, std::int32_t n) noexcept { return sumQuads<true> (x, n); }
inline double sumFastKernel (const float* x, std::int32_t n) noexcept { return sumFast<Ops256, 8192> (x, n); }
inline float maxKernel (const float* s, std::int32_t n) noexcept { return maxKernelAvx2 (s, n); }
inline void maxIndexKernel (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept { maxIndexKernelAvx2 (s, n, m, k); }
// The one extremes kernel taken over from the AVX set; the two maximum kernels above have AVX2
// forms.
inline void minMaxKernel (const float* s, std::int32_t n, float& lo, float& hi) noexcept { minMaxKernelAvx (s, n, lo, hi); }
} // namespace

#include "vector/kernels/ClassEntries.inl"

// Raw fill with no null or length test of its own and no status to return; vectorZero reaches it
// through fillEntry.
void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { fillKernelAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }
void vectorZeroStreaming (void* dst, std::int64_t bytes) noexcept { fillStreamingAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }

void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    // The vector fill is used only when whole floats can step onto a 32-byte boundary. An address
    // ending in 4 gets there after seven floats; one ending in 1, 2 or 3 never does and is written
    // float by float.
    if ((address (dst) & 3) != 0)
        for (std::int64_t i = 0; i < count; ++i)
            put4 (reinterpret_cast<Byte*> (dst) + 4 * i, pattern);
    else
        fillKernelAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

void vectorSetStreaming (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    // The fallback gives up streaming for any length, since the float-by-float loop in
    // vectorSetKernel uses ordinary writes.
    if ((address (dst) & 3) != 0)
        vectorSetKernel (pattern, dst, count);
    else
        fillStreamingAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

VectorStatus vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept
{
    // Both tests come before any byte is touched, so a failing call leaves the target as it was.
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (bytes < 1)
        return badLength;
    // Only the short path differs from class 5, through copyBlockAvx2; from 32768 bytes upward
    // both classes use stringMove.
    if (bytes < 32 * kib)
        copyBlockAvx2<Ops256> (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    else
        stringMove (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    return ok;
}

VectorStatus vectorZero (float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] {
        // The size test sits inside the lambda, so fillEntry decides whether it runs at all and
        // supplies the status; neither fill returns one.
        if (bytesOf (len) > 2 * mib)
            vectorZeroStreaming (dst, bytesOf (len));
        else
            vectorZeroKernel (dst, bytesOf (len));
    });
}

VectorStatus vectorSet (float value, float* dst, std::int32_t len) noexcept
{
    // value, dst and len are captured by copy, so the fill works on the arguments as they were at
    // the call.
    return fillEntry (dst, len, [=] {
        if (bytesOf (len) > 2 * mib)
            vectorSetStreaming (bitsOf (value), dst, len);
        else
            vectorSetKernel (bitsOf (value), dst, len);
    });
}

VectorStatus vectorCopy (const float* src, float* dst, std::int32_t len) noexcept
{
    // The lambda drops the status of vectorCopyKernel; the caller sees the one copyEntry returns.
    return copyEntry (src, dst, len, [=] { vectorCopyKernel (src, dst, bytesOf (len)); });
}

// Add, subtract and multiply share one walk type, WalkElementWise, and differ only in the
// operation, so a change to that alias affects all three and the scaling below.
VectorStatus vectorAdd (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, AddOp, WalkElementWise> (a, b, d, n); }
VectorStatus vectorSubtract (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, SubtractOp, WalkElementWise> (a, b, d, n); }
VectorStatus vectorMultiply (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, MultiplyOp, WalkElementWise> (a, b, d, n); }

VectorStatus vectorMultiplyConstant (const float* src, float c, float* dst, std::int32_t len) noexcept
{
    // Copy and zero go through the public entries of this class, so they keep their own size
    // switches, such as the move to streaming above 2 MiB.
    return scaleEntry (src, c, dst, len, [=] { return vectorCopy (src, dst, len); }, [=] { return vectorZero (dst, len); },
                       [=] { scaleWalk<Ops256, WalkElementWise> (src, c, dst, len); });
}

VectorStatus vectorAddProductConstant (const float* src, float c, float* srcDst, std::int32_t len) noexcept
{
    // A fused step rounds once, so results can differ in the last bits from a class that
    // multiplies and then adds. With src and c both 1 + 2^-12 and srcDst at -(1 + 2^-11), separate
    // steps give 0, while the fused one keeps 2^-24.
    return accumulateEntry<Ops256Fma, WalkAccumulate> (src, c, srcDst, len);
}

VectorStatus vectorSquare (const float* src, float* dst, std::int32_t len) noexcept
{
    // Unlike class 5, no prefetch distance or streaming flag is worked out from the length here;
    // the walk type alone fixes the behaviour.
    return squareEntry (src, dst, len, [=] { squareSourceAligned<Ops256, WalkSquareSourceAligned<32, 32>> (src, dst, len); });
}
} // namespace tmv::vector::class6
