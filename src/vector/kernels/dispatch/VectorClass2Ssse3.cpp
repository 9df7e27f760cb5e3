// Processor class 2 (SSSE3). Every entry but the zero fill also serves class 3.
#include "vector/kernels/entries/ClassUnitPrologue.h"

namespace tmv::vector::class2
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Bytes.inl"
#include "vector/kernels/bodies/CacheLookup.inl"
#include "vector/kernels/bodies/FillCopySse3.inl"
#include "vector/kernels/bodies/ElementWalk.inl"
#include "vector/kernels/bodies/Entries.inl"
#include "vector/kernels/bodies/Generators.inl"
#include "vector/kernels/bodies/Mean.inl"
#include "vector/kernels/bodies/SpectrumProduct.inl"
#include "vector/kernels/bodies/SquareRoot.inl"
#include "vector/kernels/bodies/Extremes.inl"
#include "vector/kernels/bodies/SpectrumProductSse3.inl"

using WalkAdd = WalkSse3Kernel<StreamRule::targetAligned, 10922>;
using WalkPlain = WalkSse3Kernel<StreamRule::never, 0>;
using WalkScale = WalkSse3Kernel<StreamRule::targetAndSourceAligned, 16384>;

// Binds this class's kernels to the names ClassEntries.inl can call once it is pasted in below.
// Class 3 uses those entries too, so a change here reaches both classes.
inline void spectrumPairs (const float* x, const float* y, float* d, std::int32_t pairs) noexcept { spectrumPairsKernel<PairOps128> (x, y, d, pairs); }
// Prefetching is always on here, where class 5 runs its version of this kernel with it off.
inline int sqrtKernel (const float* s, float* d, std::int32_t n) noexcept { return sqrtKernelSse<Ops128, Prefetch::always> (s, d, n); }
inline double sumDouble (const float* x, std::int32_t n) noexcept { return sumPairs (x, n); }
// The same body as in classes 5 and 6, with 128-bit ops and 32768 in place of 8192.
inline double sumFastKernel (const float* x, std::int32_t n) noexcept { return sumFast<Ops128, 32768> (x, n); }
inline float maxKernel (const float* s, std::int32_t n) noexcept { return maxKernelSse<Ops128> (s, n); }
// Value and position come back through the references m and k, so the caller must supply both.
inline void maxIndexKernel (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept { maxIndexKernelSse<Ops128> (s, n, m, k); }
inline void minMaxKernel (const float* s, std::int32_t n, float& lo, float& hi) noexcept { minMaxKernelSse<Ops128> (s, n, lo, hi); }

using BinaryOps = Ops128;
using AccumulateOps = Ops128;
using WalkAccumulate = WalkSse2;
using ScaleOps = Ops128;

inline void squareKernel (const float* s, float* d, std::int32_t n) noexcept { squareKernelSse<Ops128, 32, true> (s, d, n); }
} // namespace

#include "vector/kernels/bodies/ClassEntries.inl"

void* vectorAlloc (std::int32_t bytes) noexcept { return allocEntry (bytes); }
void vectorFree (void* block) noexcept { alignedFree (block); }

// Class 3 defines a kernel with this same body for its own vectorZero, so a change to the zero
// fill here does not carry over to it.
void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { zeroKernelSse3<Ops128> (static_cast<Byte*> (dst), bytes); }
void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept { setKernelSse3<Ops128> (pattern, dst, count); }
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept
{
    // Null pointers and the length are not tested before the copy starts; the returned dst says
    // nothing about success.
    copyKernelSsse3<Ops128> (static_cast<const Byte*> (src), static_cast<Byte*> (dst), bytes);
    return dst;
}

void vectorMultiplyConstantKernel (const float* src, float c, float* dst, std::int32_t len) noexcept
{
    // The bare scaling walk: c is applied as given, with no copy or zero-fill shortcut, no check
    // of pointers or length and no status. WalkScale carries a streaming rule that looks at the
    // alignment of both target and source, whereas WalkPlain never streams; swapping the aliases
    // would change how long buffers are written.
    scaleWalk<ScaleOps, WalkScale> (src, c, dst, len);
}

#include "vector/kernels/bodies/FillCopyEntries.inl"
#include "vector/kernels/bodies/ArithmeticEntries.inl"
#include "vector/kernels/bodies/AccumulateEntry.inl"
#include "vector/kernels/bodies/ScaleSquareEntries.inl"
} // namespace tmv::vector::class2
