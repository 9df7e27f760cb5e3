// Real FFT of processor class 0: plan initialisation, small-order kernels, complex core,
// blocked large-order transform, split step and transforms, compiled with exactly this class's
// instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftQuarterSine.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <emmintrin.h>
#include <math.h>
#include <stdint.h>

namespace tmv::vector::class0
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 0;
} // namespace

#include "vector/fft/plan/RealFftPlanCommon.inl"
#include "vector/fft/plan/RealFftBitReversePairs.inl"
#include "vector/fft/plan/RealFftTablesSse2.inl"
#include "vector/fft/plan/RealFftInitSequence.inl"
#include "vector/fft/real/RealFftSmallScalar.inl"
#include "vector/fft/real/RealFftSmallSse2.inl"
#include "vector/fft/complex/ComplexFftPassesSse2.inl"
#include "vector/fft/real/RealFftSplitSse2.inl"
#include "vector/fft/complex/ComplexFftLargeSse2.inl"
#include "vector/fft/real/RealFftInCacheSse2.inl"
#include "vector/fft/real/RealFftTransforms.inl"
} // namespace tmv::vector::class0
