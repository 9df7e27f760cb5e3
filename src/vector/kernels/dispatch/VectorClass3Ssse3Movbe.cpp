// Processor class 3 (SSSE3 with MOVBE): its own zero fill and the in-place scale of its FFT;
// every other entry is class 2's.
#include "vector/kernels/entries/ClassUnitPrologue.h"

namespace tmv::vector::class3
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Ops128Sse3.inl"
#include "vector/kernels/ops/Bytes.inl"
#include "vector/kernels/bodies/CacheLookup.inl"
#include "vector/kernels/bodies/FillCopySse3.inl"
#include "vector/kernels/bodies/ElementWalk.inl"
#include "vector/kernels/bodies/Entries.inl"

using WalkPlain = WalkSse3Kernel<StreamRule::never, 0>;
} // namespace

void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept { zeroKernelSse3<Ops128> (static_cast<Byte*> (dst), bytes); }
void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept { setKernelSse3<Ops128> (pattern, dst, count); }

void vectorScaleInPlaceKernel (float factor, float* data, std::int32_t count) noexcept
{
    // The steps of class 1's kernel: the same walk and products, never streaming.
    scaleWalk<Ops128Lddqu, WalkPlain> (data, factor, data, count);
}

VectorStatus vectorZero (float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] { vectorZeroKernel (dst, bytesOf (len)); });
}
} // namespace tmv::vector::class3
