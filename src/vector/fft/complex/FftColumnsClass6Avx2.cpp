// Column machinery of the blocked transform of processor class 6 (AVX2): block copy, column
// gather and scatter, forward and inverse radix-8 and radix-4 column passes over runs of 8 points,
// with fused multiply-adds; compiled with exactly this class's instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <stdint.h>

namespace tmv::vector::class6
{
namespace
{
constexpr int columnLanes = 8;

inline float columnMulAdd (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, c); }
inline float columnMulSub (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, -c); }
inline void blockCopyKernel (const void* src, void* dst, std::int32_t bytes) noexcept { vectorCopyKernel (src, dst, bytes); }
} // namespace

#include "vector/fft/complex/ComplexFftColumns.inl"
#include "vector/fft/complex/ComplexFftBlockReverse.inl"
} // namespace tmv::vector::class6
