#pragma once

// Routines of the cross-correlation of processor classes 0-6, one set per class namespace. The
// entries are reached through CrossCorrelationDispatch; the kernels are declared for the tests,
// which drive each of them directly. Each class's FFT path plans and transforms with that class's
// own real FFT. The unreferenced sibling kernels of the other element types are in
// CrossCorrelationSiblingRoutines.h.

#include "vector/base/ProcessorClass.h"
#include "vector/base/VectorStatus.h"

#include <cstdint>

// clang-format off
#define TMV_CROSS_CORRELATION_CLASS_ENTRIES                                                                        \
    VectorStatus crossCorrelate (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2,         \
                                 float* dst, std::int32_t dstLen, std::int32_t lowLag, std::int32_t selector,       \
                                 std::uint8_t* buffer) noexcept;                                                    \
    VectorStatus crossCorrelateGetBufferSize (std::int32_t len1, std::int32_t len2, std::int32_t dstLen,             \
                                              std::int32_t lowLag, std::int32_t dataType, std::int32_t selector,    \
                                              std::int32_t* bytes) noexcept;                                        \
    /** The size query with the plan sizes of sizeClass for the types other than 13. */                            \
    VectorStatus crossCorrelateGetBufferSizeForClass (ProcessorClass sizeClass, std::int32_t len1, std::int32_t len2, \
                                                      std::int32_t dstLen, std::int32_t lowLag, std::int32_t dataType, \
                                                      std::int32_t selector, std::int32_t* bytes) noexcept;         \
    /** Forward real FFT into the Nyquist-last packed spectrum [X0, Re X1, Im X1, ..., X(N/2)], with a plan \
        of this class's realFftInit; src may equal dst. specMismatch for another class's plan; noMemory, \
        with dst untouched, when no work is given and none can be had. */                                       \
    VectorStatus crossCorrelateForwardFft (const float* src, float* dst, const RealFftSpec* spec,                   \
                                           std::uint8_t* work) noexcept;                                            \
    /** Inverse real FFT from the Nyquist-last packed spectrum; src may equal dst; dst untouched on a refusal. */ \
    VectorStatus crossCorrelateInverseFft (const float* src, float* dst, const RealFftSpec* spec,                   \
                                           std::uint8_t* work) noexcept;                                            \
    /** dst := first x conj (second) over Nyquist-last spectra of n floats (dst may be either). No checks. */      \
    VectorStatus spectrumConjugateMultiply (const float* first, const float* second, float* dst,                    \
                                            std::int32_t n) noexcept;                                               \
    /** second := first x conj (second); nullPointer, badLength below 1. */                                         \
    VectorStatus spectrumConjugateMultiplyInPlace (const float* first, float* second, std::int32_t n) noexcept;     \
    /** dst[len - 1 - i] = src[i]; src equal to dst reverses in place (tested as such). */                          \
    VectorStatus crossCorrelateReverse (const float* src, float* dst, std::int32_t len) noexcept;                   \
    VectorStatus crossCorrelateReverseInPlace (float* data, std::int32_t len) noexcept;                             \
    /** As vectorCopy and vectorMultiplyConstant (c 1 copies, c 0 zero-fills); the class-2 forms. */                \
    VectorStatus crossCorrelateCopy (const float* src, float* dst, std::int32_t len) noexcept;                      \
    VectorStatus crossCorrelateScale (const float* src, float c, float* dst, std::int32_t len) noexcept;
// clang-format on

// Lag kernels of classes 1-6. window is the sliding signal, taps the other one from its first sample.
//   leading:  dst[-j] = sum over i < overlap - j of taps[i] x window[j + i], j < count <= overlap.
//   trailing: dst[k]  = sum over i < overlap - k of taps[i] x window[k + i], k < count <= overlap.
//   full, second longer: dst[k] = sum over i < overlap of taps[i] x window[k + i].
//   full, first longer:  dst[k] = sum over i < overlap of taps[i] x window[i - k].
#define TMV_CROSS_CORRELATION_LAG_KERNELS                                                                      \
    void crossCorrelateLeadingLags (const float* window, const float* taps, std::int32_t overlap, float* dst,  \
                                    std::int32_t count) noexcept;                                              \
    void crossCorrelateTrailingLags (const float* window, const float* taps, std::int32_t overlap, float* dst, \
                                     std::int32_t count) noexcept;                                             \
    void crossCorrelateFullLagsSecondLonger (const float* window, const float* taps, std::int32_t overlap,     \
                                             float* dst, std::int32_t count) noexcept;                         \
    void crossCorrelateFullLagsFirstLonger (const float* window, const float* taps, std::int32_t overlap,      \
                                            float* dst, std::int32_t count) noexcept;

namespace tmv::vector
{
struct RealFftSpec;
}

namespace tmv::vector::class0
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
/** dst[k] = c (lowLag + k) for k < count; every lag must have a product. Always ok. */
VectorStatus crossCorrelateDirect (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2,
                                   float* dst, std::int32_t count, std::int32_t lowLag) noexcept;
} // namespace tmv::vector::class0

namespace tmv::vector::class1
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class1

namespace tmv::vector::class2
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class2

namespace tmv::vector::class3
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class3

namespace tmv::vector::class4
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class4

namespace tmv::vector::class5
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class5

namespace tmv::vector::class6
{
TMV_CROSS_CORRELATION_CLASS_ENTRIES
TMV_CROSS_CORRELATION_LAG_KERNELS
} // namespace tmv::vector::class6

namespace tmv::vector::xcorr
{
/** Work-buffer bytes for 32-bit complex, 64-bit real and 64-bit complex data (plan sizes of the
    class's own kinds); the sizes for 32-bit real data come from the class's own realFftGetSize. */
VectorStatus otherTypePlanSizes (ProcessorClass cls, std::int32_t dataType, std::int32_t order, std::int32_t* specBytes,
                                 std::int32_t* initBytes, std::int32_t* workBytes) noexcept;
} // namespace tmv::vector::xcorr
