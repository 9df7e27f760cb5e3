// Column machinery of the blocked transform of processor class 3 (SSSE3 with MOVBE): block copy (through the class-2 copy kernel, the same code), column
// gather and scatter, forward and inverse radix-8 and radix-4 column passes over runs of 4 points,
// with separate multiplies and adds; compiled with exactly this class's instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/fft/plan/RealFftClassRoutines.h"

#include <stdint.h>

namespace tmv::vector::class3
{
namespace
{
constexpr int columnLanes = 4;

inline float columnMulAdd (float a, float b, float c) noexcept { return a * b + c; }
inline float columnMulSub (float a, float b, float c) noexcept { return a * b - c; }
inline void blockCopyKernel (const void* src, void* dst, std::int32_t bytes) noexcept { class2::vectorCopyKernel (src, dst, bytes); }
} // namespace

#include "vector/fft/complex/ComplexFftColumns.inl"
} // namespace tmv::vector::class3
