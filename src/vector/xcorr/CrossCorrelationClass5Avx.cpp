// Cross-correlation of processor class 5: its 32-byte lag kernels, conjugate products and
// reversal, and the FFT path on this class's own real-FFT kernels; compiled with exactly this
// class's instruction set. Nothing here fuses a multiply-add.
#include "vector/kernels/entries/ClassUnitPrologue.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

namespace tmv::vector::class5
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
#include "vector/kernels/ops/Ops256.inl"
using XcorrOps = Ops256;
constexpr bool xcorrFuses = false;
#include "vector/xcorr/LanesAvx.inl"

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (5);

#define TMV_XCORR_FFT class5
#define TMV_XCORR_COPY vectorCopy
#define TMV_XCORR_SCALE vectorMultiplyConstant
#include "vector/xcorr/CrossCorrelationShims.inl"
} // namespace

#include "vector/xcorr/LagKernelsAvx.inl"

namespace
{
#include "vector/xcorr/LagRegions.inl"
} // namespace

#include "vector/xcorr/ConjugateProductsAvx.inl"
#include "vector/xcorr/ReverseKernels.inl"
#include "vector/xcorr/SpectrumHelpers.inl"
#include "vector/xcorr/SpectrumLayout.inl"
#include "vector/xcorr/PrivateFftChainWide.inl"
#include "vector/xcorr/PrivateFftOwnKernels.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class5
