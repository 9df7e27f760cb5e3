// Cross-correlation of processor class 2: the four lag kernels and the FFT path, which runs on
// the class-1 real FFT as this class's real-FFT entries do, compiled with exactly this class's
// instruction set; also the unreferenced sibling lag kernels, the class-1 code.
#include "vector/kernels/ClassUnitPrologue.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"
#include "vector/xcorr/CrossCorrelationSiblingRoutines.h"

namespace tmv::vector::class2
{
namespace
{
#include "vector/kernels/Ops128.inl"

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (2);

inline VectorStatus fftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                                std::int32_t* initBytes, std::int32_t* workBytes) noexcept
{
    return class1::realFftGetSize (order, flag, hint, specBytes, initBytes, workBytes);
}
inline VectorStatus fftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                             std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return class1::realFftInit (spec, order, flag, hint, specMem, initBuf);
}
inline VectorStatus fftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* work) noexcept
{
    return class1::realFftForward (src, dst, spec, work);
}
inline VectorStatus fftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* work) noexcept
{
    return class1::realFftInverse (src, dst, spec, work);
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
        crossCorrelateCopy (src, dst, static_cast<std::int32_t> (count));
}
inline void scaleFloats (float* data, float factor, std::int64_t count) noexcept
{
    if (count > 0)
        crossCorrelateScale (data, factor, data, static_cast<std::int32_t> (count));
}
} // namespace

#include "vector/xcorr/LagKernelsSse3.inl"
#include "vector/xcorr/LagKernelSiblingsSse3.inl"

namespace
{
#include "vector/xcorr/LagRegions.inl"
} // namespace

#include "vector/xcorr/SpectrumHelpers.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class2
