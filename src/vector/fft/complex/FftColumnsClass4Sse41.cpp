// Column machinery of the blocked transform of processor class 4 (SSE4.1): block copy, column
// gather and scatter, forward and inverse radix-8 and radix-4 column passes over runs of 4 points,
// with separate multiplies and adds; compiled with exactly this class's instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <stdint.h>

namespace tmv::vector::class4
{
namespace
{
constexpr int columnLanes = 4;

inline float columnMulAdd (float a, float b, float c) noexcept { return a * b + c; }
inline float columnMulSub (float a, float b, float c) noexcept { return a * b - c; }
inline void blockCopyKernel (const void* src, void* dst, std::int32_t bytes) noexcept { vectorCopyKernel (src, dst, bytes); }
} // namespace

#include "vector/fft/complex/ComplexFftColumns.inl"
} // namespace tmv::vector::class4
