// Cross-correlation of processor class 0: one direct kernel over the whole lag range and the FFT
// path on this class's real FFT, compiled with exactly this class's instruction set.
#include "vector/kernels/entries/ClassUnitPrologue.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

namespace tmv::vector::class0
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
using XcorrOps = Ops128;

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (0);

#define TMV_XCORR_FFT class0
#define TMV_XCORR_COPY vectorCopy
#define TMV_XCORR_SCALE vectorMultiplyConstant
#include "vector/xcorr/CrossCorrelationShims.inl"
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

#include "vector/xcorr/ConjugateProducts.inl"
#include "vector/xcorr/ReverseKernels.inl"
#include "vector/xcorr/SpectrumHelpers.inl"
#include "vector/xcorr/SpectrumLayout.inl"
#include "vector/xcorr/PrivateFftViaEntries.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class0
