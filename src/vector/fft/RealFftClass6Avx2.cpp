// Real FFT of processor class 6 (AVX2 with FMA): plan initialisation, split steps and scaling, the whole
// complex FFT, the 64-point kernels, the blocked transform of orders 20-29 and the transforms, compiled with exactly this class's
// instruction set. Products fuse with additions only in the steps that name it.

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

namespace tmv::vector::class6
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 6;

#include "vector/kernels/Ops256.inl"
#include "vector/kernels/Ops256Fma.inl"

using FftOps = Ops256Fma;
} // namespace

#include "RealFftPlanCommon.inl"
#include "RealFftBitReverseGroups.inl"
#include "RealFftTablesAvx.inl"
#include "ComplexFftAvx.inl"
#include "ComplexFftPlanarAvx.inl"
#include "ComplexFft64Avx.inl"
#include "RealFftSmallAvx.inl"
#include "RealFftSplitAvx.inl"
#include "ComplexFftLargeWide.inl"
#include "RealFftInCacheAvx.inl"
#include "RealFftTransforms.inl"
} // namespace tmv::vector::class6
