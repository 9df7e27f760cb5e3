// Real FFT of processor class 5 (AVX): plan initialisation, split steps and scaling, the whole
// complex FFT, the 64-point kernels, the blocked transform of orders 20-29 and the transforms, compiled with exactly this class's
// instruction set. No product is fused with an addition.

#include "vector/ClassImplementations.h"
#include "vector/ProcessorClass.h"
#include "vector/fft/ComplexFftSiblingRoutines.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftLimits.h"
#include "vector/fft/RealFftQuarterSine.h"
#include "vector/fft/RealFftSizes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace tmv::vector::class5
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 5;

#include "vector/kernels/Ops256.inl"

using FftOps = Ops256;
} // namespace

#include "RealFftPlanCommon.inl"
#include "RealFftBitReverseGroups.inl"
#include "RealFftTablesAvx.inl"
#include "ComplexFftAvx.inl"
#include "ComplexFftPlanarAvx.inl"
#include "ComplexFft64Avx.inl"
#include "RealFftSmallAvx.inl"
#include "RealFftSmallSharedAvx.inl"
#include "RealFftSplitAvx.inl"
#include "ComplexFftLargeWide.inl"
#include "RealFftInCacheAvx.inl"
#include "RealFftTransforms.inl"
} // namespace tmv::vector::class5
