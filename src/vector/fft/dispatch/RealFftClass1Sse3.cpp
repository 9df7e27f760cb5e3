// Real FFT of processor class 1: plan initialisation, small-order kernels, complex core,
// blocked large-order transform with its column machinery, split step and transforms,
// the split-array FFT and element-width bit reversals that nothing calls, compiled with exactly
// this class's instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftQuarterSine.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <pmmintrin.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

namespace tmv::vector::class1
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 1;
constexpr int columnLanes = 4;

inline float columnMulAdd (float a, float b, float c) noexcept { return a * b + c; }
inline float columnMulSub (float a, float b, float c) noexcept { return a * b - c; }
inline void blockCopyKernel (const void* src, void* dst, std::int32_t bytes) noexcept { vectorCopyKernel (src, dst, bytes); }
} // namespace

#include "vector/fft/plan/RealFftPlanCommon.inl"
#include "vector/fft/plan/RealFftBitReverseGroups.inl"
#include "vector/fft/complex/ComplexFftBlockReverse.inl"
#include "vector/fft/plan/RealFftTablesSse3.inl"
#include "vector/fft/plan/RealFftInitSequence.inl"
#include "vector/fft/real/RealFftSmallScalar.inl"
#include "vector/fft/real/ComplexFftSmallSse3.inl"
#include "vector/fft/complex/ComplexFftSse3.inl"
#include "vector/fft/complex/ComplexFftSplitSse3.inl"
#include "vector/fft/plan/RealFftBitReverseElements.inl"
#include "vector/fft/complex/ComplexFftColumns.inl"
#include "vector/fft/complex/ComplexFftLargeWide.inl"
#include "vector/fft/real/RealFftSplitSse3.inl"
#include "vector/fft/real/RealFftInCacheSse3.inl"
#include "vector/fft/real/RealFftTransforms.inl"
} // namespace tmv::vector::class1
