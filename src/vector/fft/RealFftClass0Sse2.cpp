// Real FFT of processor class 0: plan initialisation, small-order kernels, complex core,
// blocked large-order transform, split step and transforms, compiled with exactly this class's
// instruction set.

#include "vector/ClassImplementations.h"
#include "vector/ProcessorClass.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftLimits.h"
#include "vector/fft/RealFftQuarterSine.h"
#include "vector/fft/RealFftSizes.h"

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

#include "RealFftPlanCommon.inl"
#include "RealFftBitReversePairs.inl"
#include "RealFftTablesSse2.inl"
#include "RealFftInitSequence.inl"
#include "RealFftSmallScalar.inl"
#include "RealFftSmallSse2.inl"
#include "ComplexFftPassesSse2.inl"
#include "RealFftSplitSse2.inl"
#include "ComplexFftLargeSse2.inl"
#include "RealFftInCacheSse2.inl"
#include "RealFftTransforms.inl"
} // namespace tmv::vector::class0
