// Processor class 5 (AVX): 32-byte registers; its allocation also serves class 6.
#include "vector/kernels/entries/ClassUnitPrologue.h"

namespace tmv::vector::class5
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Ops256.inl"
#include "vector/kernels/ops/Bytes.inl"
#include "vector/kernels/bodies/FillCopyAvx.inl"
#include "vector/kernels/bodies/ElementWalk.inl"
#include "vector/kernels/bodies/Entries.inl"
#include "vector/kernels/bodies/Generators.inl"
#include "vector/kernels/bodies/Mean.inl"
#include "vector/kernels/bodies/SpectrumProduct.inl"
#include "vector/kernels/bodies/SquareRoot.inl"
#include "vector/kernels/bodies/Extremes.inl"
#include "vector/kernels/bodies/SpectrumProductSse3.inl"
#include "vector/kernels/bodies/SpectrumProductAvx.inl"
#include "vector/kernels/bodies/MeanAvx.inl"
#include "vector/kernels/bodies/ExtremesAvx.inl"

// The unnamed namespace keeps this helper local to the unit, so other units that reopen class5 can
// define the same names without clashing.
inline void spectrumPairs (const float* x, const float* y, float* d, std::int32_t pairs) noexcept { spectrumPairsKernel<PairOps256> (x, y, d, pairs); }
// Runs the SSE kernel template on 32-byte operations with prefetching off, and hands its int
// result back unchanged.
inline int sqrtKernel (const float* s, float* d, std::int32_t n) noexcept { return sqrtKernelSse<Ops256, Prefetch::never> (s, d, n); }
inline double sumDouble (const float* x, std::int32_t n) noexcept { return sumQuads<false> (x, n); }
inline double sumFastKernel (const float* x, std::int32_t n) noexcept { return sumFast<Ops256, 8192> (x, n); }
// Stays on the 128-bit operations, unlike the two extremes helpers below, which call AVX kernels.
inline float maxKernel (const float* s, std::int32_t n) noexcept { return maxKernelSse<Ops128> (s, n); }
inline void maxIndexKernel (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept { maxIndexKernelAvx (s, n, m, k); }
inline void minMaxKernel (const float* s, std::int32_t n, float& lo, float& hi) noexcept { minMaxKernelAvx (s, n, lo, hi); }

using BinaryOps = Ops256;
using WalkAdd = WalkAvx;
using WalkPlain = WalkAvx;
using AccumulateOps = Ops256;
using WalkAccumulate = WalkAvx;
using ScaleOps = Ops256;
using WalkScale = WalkAvx;

// n is a 64-bit byte count because 2147483647 floats take 8589934588 bytes, more than 32 bits
// hold.
inline void copyBlock (const Byte* s, Byte* d, std::int64_t n) noexcept { copyBlockAvx<Ops256> (s, d, n); }

// The widening comes before the product: 8 x n would overflow 32 bits from n = 268435456.
inline void squareKernel (const float* s, float* d, std::int32_t n) noexcept
{
    // Prefetch and streaming by the traffic of source plus destination, 8 bytes per element.
    const std::int64_t traffic = 8 * static_cast<std::int64_t> (n);
    // Both limits are strict. n = 4096 gives 32768 and passes 0, n = 4097 gives 32776 and passes
    // 256; streaming starts at n = 524289.
    squareKernelAvx<Ops256> (s, d, n, traffic > 32768 ? 256 : 0, traffic > 4194304);
}
} // namespace

#include "vector/kernels/bodies/ClassEntries.inl"

// The dispatch rows of vectorAlloc and vectorFree name the same class in every column, so a block
// goes back to the unit that allocated it. Change both rows together.
void* vectorAlloc (std::int32_t bytes) noexcept { return allocEntry (bytes); }
void vectorFree (void* block) noexcept { alignedFree (block); }

#include "vector/kernels/bodies/FillCopyAvxEntries.inl"
#include "vector/kernels/bodies/ArithmeticEntries.inl"
#include "vector/kernels/bodies/AccumulateEntry.inl"
#include "vector/kernels/bodies/ScaleSquareEntries.inl"
} // namespace tmv::vector::class5
