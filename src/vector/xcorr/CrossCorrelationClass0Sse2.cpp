// Cross-correlation of processor class 0: one direct kernel over the whole lag range and the FFT
// path, compiled with exactly this class's instruction set.
#include "vector/kernels/ClassUnitPrologue.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

namespace tmv::vector::class0
{
namespace
{
#include "vector/kernels/Ops128.inl"

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (0);

inline VectorStatus fftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                                std::int32_t* initBytes, std::int32_t* workBytes) noexcept
{
    return class0::realFftGetSize (order, flag, hint, specBytes, initBytes, workBytes);
}
inline VectorStatus fftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                             std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return class0::realFftInit (spec, order, flag, hint, specMem, initBuf);
}
inline VectorStatus fftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* work) noexcept
{
    return class0::realFftForward (src, dst, spec, work);
}
inline VectorStatus fftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* work) noexcept
{
    return class0::realFftInverse (src, dst, spec, work);
}
// Counts are at most one signal, destination or transform length, so they fit 32 bits.
inline void zeroFloats (float* dst, std::int64_t count) noexcept
{
    if (count > 0)
        vectorZero (dst, static_cast<std::int32_t> (count));
}
inline void copyFloats (const float* src, float* dst, std::int64_t count) noexcept
{
    if (count > 0)
        vectorCopy (src, dst, static_cast<std::int32_t> (count));
}
inline void scaleFloats (float* data, float factor, std::int64_t count) noexcept
{
    if (count > 0)
        vectorMultiplyConstant (data, factor, data, static_cast<std::int32_t> (count));
}
} // namespace

#include "vector/xcorr/DirectLagsSse2.inl"

namespace
{
inline VectorStatus directLags (const float* src1, std::int64_t len1, const float* src2, std::int64_t len2, float* dst,
                               std::int64_t count, std::int64_t lowLag) noexcept
{
    return crossCorrelateDirect (src1, static_cast<std::int32_t> (len1), src2, static_cast<std::int32_t> (len2), dst,
                                 static_cast<std::int32_t> (count), static_cast<std::int32_t> (lowLag));
}
} // namespace

#include "vector/xcorr/SpectrumHelpers.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class0
