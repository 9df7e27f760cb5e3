// Cross-correlation of processor class 1: the four lag kernels and the FFT path on this class's
// real FFT, compiled with exactly this class's instruction set; also the unreferenced sibling lag
// kernels of the other element types.
#include "vector/kernels/entries/ClassUnitPrologue.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftSpec.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"
#include "vector/xcorr/CrossCorrelationSiblingRoutines.h"

namespace tmv::vector::class1
{
namespace
{
#include "vector/kernels/ops/Ops128.inl"
using XcorrOps = Ops128;

constexpr ProcessorClass xcorrClass = static_cast<ProcessorClass> (1);

#define TMV_XCORR_FFT class1
#define TMV_XCORR_COPY vectorCopy
#define TMV_XCORR_SCALE vectorMultiplyConstant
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
#include "vector/xcorr/PrivateFftViaEntries.inl"
#include "vector/xcorr/CrossCorrelationEntry.inl"
} // namespace tmv::vector::class1
