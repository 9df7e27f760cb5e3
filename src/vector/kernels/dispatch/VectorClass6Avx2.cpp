// Processor class 6 (AVX2 with FMA, BMI1, BMI2). Only the accumulation uses fused multiply-add.
#include "vector/kernels/entries/ClassUnitPrologue.h"

namespace tmv::vector::class6
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Ops256.inl"
#include "vector/kernels/ops/Ops256Fma.inl"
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
#include "vector/kernels/bodies/SquareRootFma.inl"

using WalkElementWise = WalkAvx2<56>;
using WalkAccumulate = WalkAvx2<32>;

// Stays on the unfused pair operations: packedSpectrumMultiply promises the same bits in every
// class, and a fused multiply-add, rounding once instead of twice, could change the last bit.
inline void spectrumPairs (const float* x, const float* y, float* d, std::int32_t pairs) noexcept { spectrumPairsKernel<PairOps256> (x, y, d, pairs); }
inline int sqrtKernel (const float* s, float* d, std::int32_t n) noexcept { return sqrtKernelAvx2 (s, d, n); }
// Passes true where class 5 passes false, so the two classes instantiate different versions of the
// same template.
inline double sumDouble (const float* x, std::int32_t n) noexcept { return sumQuads<true> (x, n); }
// Same instantiation as class 5, on the plain 32-byte operations and not the fused set.
inline double sumFastKernel (const float* x, std::int32_t n) noexcept { return sumFast<Ops256, 8192> (x, n); }
inline float maxKernel (const float* s, std::int32_t n) noexcept { return maxKernelAvx2 (s, n); }
// The maximum and its index come back through the references m and k, as in class 5, but from this
// class's own kernel.
inline void maxIndexKernel (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept { maxIndexKernelAvx2 (s, n, m, k); }
// Shares the AVX kernel with class 5, so a change to that kernel affects both classes.
inline void minMaxKernel (const float* s, std::int32_t n, float& lo, float& hi) noexcept { minMaxKernelAvx (s, n, lo, hi); }

using BinaryOps = Ops256;
using WalkAdd = WalkElementWise;
using WalkPlain = WalkElementWise;
using AccumulateOps = Ops256Fma;
using ScaleOps = Ops256;
using WalkScale = WalkElementWise;

inline void copyBlock (const Byte* s, Byte* d, std::int64_t n) noexcept { copyBlockAvx2<Ops256> (s, d, n); }
// No traffic test here: unlike class 5, the walk is fixed at compile time by its template
// arguments, whatever n is. A square is a single multiplication with nothing to add, so the fused
// operations would gain nothing.
inline void squareKernel (const float* s, float* d, std::int32_t n) noexcept { squareSourceAligned<Ops256, WalkSquareSourceAligned<32, 32>> (s, d, n); }
} // namespace

#include "vector/kernels/bodies/ClassEntries.inl"
#include "vector/kernels/bodies/FillCopyAvxEntries.inl"
#include "vector/kernels/bodies/ArithmeticEntries.inl"
#include "vector/kernels/bodies/AccumulateEntry.inl"
#include "vector/kernels/bodies/ScaleSquareEntries.inl"
} // namespace tmv::vector::class6
