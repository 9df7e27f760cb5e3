#pragma once

// The unreferenced sibling lag kernels of the class-1 and class-2 cross-correlation:
// the four shapes of the float lag kernels for complex single, double, complex double and
// 16-bit integer samples with float results. No entry point, dispatch slot or kernel table
// reaches them; they are declared for the tests, which call each class's set directly. The
// class-2 members are the class-1 code compiled a second time (LagKernelSiblingsSse3.inl).
//
// Output k of each kernel (conj only for the complex types; overlap and count as for the float
// kernels, overlap a 64-bit count):
//   trailing:            dst[k]  = sum over i < overlap - k of window[k + i] x conj (taps[i])
//   leading:             dst[-k] = sum over i < overlap - k of conj (window[k + i]) x taps[i]
//   full, second longer: dst[k]  = sum over i < overlap     of window[k + i] x conj (taps[i])
//   full, first longer:  dst[k]  = sum over i < overlap     of conj (window[i - k]) x taps[i]
// Preconditions (not tested): trailing and leading 1 <= count <= overlap; full-overlap kernels
// overlap >= 0 and count >= 0; dst overlaps neither input. Every kernel clears its count outputs
// first, so what dst held never matters. No state, no allocation: reentrant on any thread.
//
// 16-bit kernels: every product is exact in integer arithmetic, pairs of products are summed
// exactly (a pair of two (-32768)^2 products, 2^31, included), converted to float and summed in
// float; -32768 counts as itself at every index.

#include <cstdint>

namespace tmv::vector::xcorr
{
/** Complex single precision: real part, then imaginary part. */
struct Complex32
{
    float re, im;
};

/** Complex double precision: real part, then imaginary part. */
struct Complex64
{
    double re, im;
};
} // namespace tmv::vector::xcorr

#define TMV_CROSS_CORRELATION_SIBLING_SHAPES(Suffix, In, Out)                                                  \
    void crossCorrelateTrailingLags##Suffix (const In* window, const In* taps, std::int64_t overlap, Out* dst, \
                                             std::int32_t count) noexcept;                                     \
    void crossCorrelateLeadingLags##Suffix (const In* window, const In* taps, std::int64_t overlap, Out* dst,  \
                                            std::int32_t count) noexcept;                                      \
    void crossCorrelateFullLagsSecondLonger##Suffix (const In* window, const In* taps, std::int64_t overlap,   \
                                                     Out* dst, std::int32_t count) noexcept;                   \
    void crossCorrelateFullLagsFirstLonger##Suffix (const In* window, const In* taps, std::int64_t overlap,    \
                                                    Out* dst, std::int32_t count) noexcept;

#define TMV_CROSS_CORRELATION_SIBLING_KERNELS                                             \
    TMV_CROSS_CORRELATION_SIBLING_SHAPES (ComplexFloat, ::tmv::vector::xcorr::Complex32,  \
                                          ::tmv::vector::xcorr::Complex32)                \
    TMV_CROSS_CORRELATION_SIBLING_SHAPES (Double, double, double)                         \
    TMV_CROSS_CORRELATION_SIBLING_SHAPES (ComplexDouble, ::tmv::vector::xcorr::Complex64, \
                                          ::tmv::vector::xcorr::Complex64)                \
    TMV_CROSS_CORRELATION_SIBLING_SHAPES (Int16, std::int16_t, float)

namespace tmv::vector::class1
{
TMV_CROSS_CORRELATION_SIBLING_KERNELS
} // namespace tmv::vector::class1

namespace tmv::vector::class2
{
TMV_CROSS_CORRELATION_SIBLING_KERNELS
} // namespace tmv::vector::class2
