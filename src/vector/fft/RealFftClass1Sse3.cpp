// Real FFT of processor class 1: plan initialisation, small-order kernels, complex core,
// blocked large-order transform with its column machinery, split step and transforms,
// the split-array FFT and element-width bit reversals that nothing calls, compiled with exactly
// this class's instruction set.

#include "vector/ClassImplementations.h"
#include "vector/ProcessorClass.h"
#include "vector/fft/ComplexFftSiblingRoutines.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftLimits.h"
#include "vector/fft/RealFftQuarterSine.h"
#include "vector/fft/RealFftSizes.h"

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

#include "RealFftPlanCommon.inl"
#include "RealFftBitReverseGroups.inl"
#include "ComplexFftBlockReverse.inl"
#include "RealFftTablesSse3.inl"
#include "RealFftInitSequence.inl"
#include "RealFftSmallScalar.inl"
#include "ComplexFftSmallSse3.inl"
#include "ComplexFftSse3.inl"
#include "ComplexFftSplitSse3.inl"
#include "RealFftBitReverseElements.inl"
#include "ComplexFftColumns.inl"
#include "ComplexFftLargeWide.inl"
#include "RealFftSplitSse3.inl"
#include "RealFftInCacheSse3.inl"
#include "RealFftTransforms.inl"
} // namespace tmv::vector::class1
