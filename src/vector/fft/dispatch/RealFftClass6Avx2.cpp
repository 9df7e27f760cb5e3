// Real FFT of processor class 6 (AVX2 with FMA): plan initialisation, split steps and scaling, the whole
// complex FFT, the 64-point kernels, the blocked transform of orders 20-29 and the transforms, compiled with exactly this class's
// instruction set. Products fuse with additions only in the steps that name it.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftQuarterSine.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace tmv::vector::class6
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 6;

#include "vector/kernels/ops/Ops256.inl"
#include "vector/kernels/ops/Ops256Fma.inl"

using FftOps = Ops256Fma;
} // namespace

#include "vector/fft/plan/RealFftPlanCommon.inl"
#include "vector/fft/plan/RealFftBitReverseGroups.inl"
#include "vector/fft/plan/RealFftTablesAvx.inl"
#include "vector/fft/complex/ComplexFftAvx.inl"
#include "vector/fft/complex/ComplexFftPlanarAvx.inl"
#include "vector/fft/complex/ComplexFft64Avx.inl"
#include "vector/fft/real/RealFftSmallAvx.inl"
#include "vector/fft/real/RealFftSplitAvx.inl"
#include "vector/fft/complex/ComplexFftLargeWide.inl"
#include "vector/fft/real/RealFftInCacheAvx.inl"
#include "vector/fft/real/RealFftTransforms.inl"
} // namespace tmv::vector::class6
