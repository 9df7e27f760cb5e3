// Cross-correlation of processor class 3: the lag kernels of classes 1-4, its own copy of the
// conjugate products and reversal, and the FFT path on this class's own real-FFT kernels;
// compiled with exactly this class's instruction set.
#include "vector/kernels/entries/ClassUnitPrologue.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

namespace tmv::vector::class3
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
using XcorrOps = Ops128;

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (3);

#define TMV_XCORR_FFT class3
#define TMV_XCORR_COPY class2::vectorCopy
#define TMV_XCORR_SCALE class2::vectorMultiplyConstant
#include "vector/xcorr/CrossCorrelationShims.inl"
} // namespace

#include "vector/xcorr/LagKernelsSse3.inl"

namespace
{
#include "vector/xcorr/LagRegions.inl"
} // namespace

#include "vector/xcorr/ConjugateProducts.inl"
#include "vector/xcorr/ReverseKernels.inl"
#include "vector/xcorr/SpectrumHelpers.inl"
#include "vector/xcorr/SpectrumLayout.inl"
#include "vector/xcorr/PrivateFftChainQuad.inl"
#include "vector/xcorr/PrivateFftOwnKernels.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class3
