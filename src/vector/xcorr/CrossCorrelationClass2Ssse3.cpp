// Cross-correlation of processor class 2: the four lag kernels and the FFT path on this class's
// own real-FFT kernels, compiled with exactly this class's instruction set; also the unreferenced
// sibling lag kernels, the class-1 code.
#include "vector/kernels/entries/ClassUnitPrologue.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"
#include "vector/xcorr/CrossCorrelationSiblingRoutines.h"

namespace tmv::vector::class2
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
using XcorrOps = Ops128;

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (2);

#define TMV_XCORR_FFT class2
#define TMV_XCORR_COPY crossCorrelateCopy
#define TMV_XCORR_SCALE crossCorrelateScale
#include "vector/xcorr/CrossCorrelationShims.inl"
} // namespace

#include "vector/xcorr/LagKernelsSse3.inl"
#include "vector/xcorr/LagKernelSiblingsSse3.inl"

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
} // namespace tmv::vector::class2
