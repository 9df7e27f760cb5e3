#pragma once

#include "vector/kernels/entries/VectorEntries.h"
#include "vector/base/VectorStatus.h"

#include <cstdint>

// Per-class implementations of the primitives, one namespace per processor class. Each public
// entry's implementations are defined only in the classes its dispatch row names; the kernels
// below are called directly by the real FFT and the cross-correlation. Byte counts are 64-bit.
#define TMV_DECLARE_CLASS_ENTRY(name, result, params, args, c0, c1, c2, c3, c4, c5, c6) result name params noexcept;

#define TMV_DECLARE_CLASS_KERNELS                                                       \
    TMV_VECTOR_ENTRIES (TMV_DECLARE_CLASS_ENTRY)                                        \
    /** Clears the bytes (count at least 1; class 0 also accepts 0). No checks. */      \
    void vectorZeroKernel (void* dst, std::int64_t bytes) noexcept;                     \
    /** Writes the 32-bit pattern into count elements (count at least 1). No checks. */ \
    void vectorSetKernel (std::uint32_t pattern, float* dst, std::int64_t count) noexcept;

namespace tmv::vector::class0
{
TMV_DECLARE_CLASS_KERNELS
/** Copies the bytes (at least 1, not overlapping); returns dst. No checks. */
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
} // namespace tmv::vector::class0

namespace tmv::vector::class1
{
TMV_DECLARE_CLASS_KERNELS
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
/** dst[i] = src[i] x c for i < len (len at least 1, src may equal dst). No checks. */
void vectorMultiplyConstantKernel (const float* src, float c, float* dst, std::int32_t len) noexcept;
/** data[i] x= factor for i < count (count at least 1). No checks. */
void vectorScaleInPlaceKernel (float factor, float* data, std::int32_t count) noexcept;
} // namespace tmv::vector::class1

namespace tmv::vector::class2
{
TMV_DECLARE_CLASS_KERNELS
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
void vectorMultiplyConstantKernel (const float* src, float c, float* dst, std::int32_t len) noexcept;
} // namespace tmv::vector::class2

namespace tmv::vector::class3
{
TMV_DECLARE_CLASS_KERNELS
} // namespace tmv::vector::class3

namespace tmv::vector::class4
{
TMV_DECLARE_CLASS_KERNELS
void* vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
void vectorMultiplyConstantKernel (const float* src, float c, float* dst, std::int32_t len) noexcept;
} // namespace tmv::vector::class4

namespace tmv::vector::class5
{
TMV_DECLARE_CLASS_KERNELS
/** Checks like an entry: nullPointer, badLength for a count below 1, else copies and ok. */
VectorStatus vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
/** Streams (non-temporal stores, then a fence) above 2 MiB when larger than the largest cache. */
void vectorZeroStreaming (void* dst, std::int64_t bytes) noexcept;
void vectorSetStreaming (std::uint32_t pattern, float* dst, std::int64_t count) noexcept;
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_DECLARE_CLASS_KERNELS
VectorStatus vectorCopyKernel (const void* src, void* dst, std::int64_t bytes) noexcept;
void vectorZeroStreaming (void* dst, std::int64_t bytes) noexcept;
void vectorSetStreaming (std::uint32_t pattern, float* dst, std::int64_t count) noexcept;
} // namespace tmv::vector::class6

#undef TMV_DECLARE_CLASS_KERNELS
#undef TMV_DECLARE_CLASS_ENTRY
