// Processor class 5 (AVX): 32-byte registers; its allocation also serves class 6.
#include "vector/kernels/ClassUnitPrologue.h"

namespace tmv::vector::class5
{
namespace
{
#include "vector/kernels/Ops128.inl"
#include "vector/kernels/Ops256.inl"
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

// The wrappers down to minMaxKernel give fixed names to the kernels picked for this class.
// ClassEntries.inl is pasted in after the namespace closes, so its text can call them; they must
// stay above that include.
inline void spectrumPairs (const float* x, const float* y, float* d, std::int32_t pairs) noexcept { spectrumPairsKernel<PairOps256> (x, y, d, pairs); }
inline int sqrtKernel (const float* s, float* d, std::int32_t n) noexcept { return sqrtKernelSse<Ops256, Prefetch::never> (s, d, n); }
inline double sumDouble (const float* x, std::int32_t n) noexcept { return sumQuads<false> (x, n); }
inline double sumFastKernel (const float* x, std::int32_t n) noexcept { return sumFast<Ops256, 8192> (x, n); }
// The maximum works on the 128-bit ops, while the square root and the fast sum take the 256-bit
// ones.
inline float maxKernel (const float* s, std::int32_t n) noexcept { return maxKernelSse<Ops128> (s, n); }
inline void maxIndexKernel (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept { maxIndexKernelAvx (s, n, m, k); }
inline void minMaxKernel (const float* s, std::int32_t n, float& lo, float& hi) noexcept { minMaxKernelAvx (s, n, lo, hi); }
} // namespace

#include "vector/kernels/ClassEntries.inl"

void* vectorAlloc (std::int32_t bytes) noexcept { return allocEntry (bytes); }
void vectorFree (void* block) noexcept { alignedFree (block); }

// Counts bytes, not floats. It needs no alignment branch like the one in vectorSetKernel: all four
// bytes of the zero pattern are equal, so a fill starting in mid-float still writes the right
// value.
void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { fillKernelAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }
void vectorZeroStreaming (void* dst, std::int64_t bytes) noexcept { fillStreamingAvx<Ops256> (static_cast<Byte*> (dst), bytes, 0); }

void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    // A target off the 4-byte grid never reaches a 32-byte boundary in whole floats: from offset 2
    // the steps go 2, 6, 10 and on to 30, 34. It therefore gets one put4 per float, which keeps
    // each pattern whole; a count below 1 writes nothing in this loop.
    if ((address (dst) & 3) != 0)
        for (std::int64_t i = 0; i < count; ++i)
            put4 (reinterpret_cast<Byte*> (dst) + 4 * i, pattern);
    else
        fillKernelAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

void vectorSetStreaming (std::uint32_t pattern, float* dst, std::int64_t count) noexcept
{
    // Aligned 256-bit streaming stores fault off a 32-byte boundary, so a target that cannot be
    // brought onto one goes to vectorSetKernel, which repeats this test and takes its put4 loop.
    if ((address (dst) & 3) != 0)
        vectorSetKernel (pattern, dst, count);
    else
        fillStreamingAvx<Ops256> (reinterpret_cast<Byte*> (dst), 4 * count, pattern);
}

VectorStatus vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept
{
    // Pointers are tested before the length, so a null pointer with zero bytes reports
    // nullPointer, not badLength.
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (bytes < 1)
        return badLength;
    // The bound is exclusive: 8191 floats are 32764 bytes and take the block copy, while 8192
    // floats are exactly 32 KiB and take stringMove.
    if (bytes < 32 * kib)
        copyBlockAvx<Ops256> (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    else
        stringMove (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    return ok;
}

VectorStatus vectorZero (float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] {
        // Exactly 2 MiB, or 524288 floats, still goes through the cache; one float more switches
        // to streaming stores, which do not displace cached data.
        if (bytesOf (len) > 2 * mib)
            vectorZeroStreaming (dst, bytesOf (len));
        else
            vectorZeroKernel (dst, bytesOf (len));
    });
}

VectorStatus vectorSet (float value, float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] {
        // The length is passed as a float count here, where vectorZero passes bytes. The value
        // travels as raw bits, so 1.0f becomes the pattern 0x3F800000.
        if (bytesOf (len) > 2 * mib)
            vectorSetStreaming (bitsOf (value), dst, len);
        else
            vectorSetKernel (bitsOf (value), dst, len);
    });
}

VectorStatus vectorCopy (const float* src, float* dst, std::int32_t len) noexcept
{
    return copyEntry (src, dst, len, [=] { vectorCopyKernel (src, dst, bytesOf (len)); });
}

VectorStatus vectorAdd (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, AddOp, WalkAvx> (a, b, d, n); }
VectorStatus vectorSubtract (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, SubtractOp, WalkAvx> (a, b, d, n); }
VectorStatus vectorMultiply (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<Ops256, MultiplyOp, WalkAvx> (a, b, d, n); }

VectorStatus vectorMultiplyConstant (const float* src, float c, float* dst, std::int32_t len) noexcept
{
    // Hands scaleEntry three ways to finish. A copy gives what a factor of 1 would, and a zero
    // fill writes zeros even where the source holds NaN or infinity. The first two return the
    // status of a full entry; the scaling walk returns none.
    return scaleEntry (src, c, dst, len, [=] { return vectorCopy (src, dst, len); }, [=] { return vectorZero (dst, len); },
                       [=] { scaleWalk<Ops256, WalkAvx> (src, c, dst, len); });
}

VectorStatus vectorAddProductConstant (const float* src, float c, float* srcDst, std::int32_t len) noexcept
{
    return accumulateEntry<Ops256, WalkAvx> (src, c, srcDst, len);
}

VectorStatus vectorSquare (const float* src, float* dst, std::int32_t len) noexcept
{
    // Prefetch and streaming by the traffic of source plus destination, 8 bytes per element.
    const std::int64_t traffic = 8 * static_cast<std::int64_t> (len);
    // 4096 floats make exactly 32768 bytes of traffic, so the prefetch argument is 0; 4097 make it
    // 256. Streaming starts at 524289 floats, the same length at which vectorSet switches. The
    // traffic is computed in 64 bits because 8 * len passes the 32-bit range from 268435456
    // floats.
    return squareEntry (src, dst, len, [=] {
        squareKernelAvx<Ops256> (src, dst, len, traffic > 32768 ? 256 : 0, traffic > 4194304);
    });
}
} // namespace tmv::vector::class5
