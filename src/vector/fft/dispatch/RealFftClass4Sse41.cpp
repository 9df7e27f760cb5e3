// Real FFT of processor class 4 (SSE4.1): plan initialisation with its table builders, the
// bit-reverse tables and group permutations, the small-order kernels, the complex core, the split
// step, the blocked transform over the class's column machinery and the transforms, compiled with
// exactly this class's instruction set.

#include "vector/kernels/entries/ClassImplementations.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftLimits.h"
#include "vector/fft/plan/RealFftQuarterSine.h"
#include "vector/fft/plan/RealFftSizes.h"

#include <tmmintrin.h>
#include <math.h>
#include <stdint.h>

namespace tmv::vector::class4
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 4;

#include "vector/kernels/ops/Ops128.inl"
} // namespace

#include "vector/fft/plan/RealFftPlanCommon.inl"
#include "vector/fft/plan/RealFftBitReverseGroups.inl"
#include "vector/fft/complex/ComplexFftBlockReverse.inl"
#include "vector/fft/plan/RealFftTablesSse3.inl"
#include "vector/fft/plan/RealFftInitSequence.inl"
#include "vector/fft/real/RealFftSmallQuad.inl"
#include "vector/fft/complex/ComplexFftQuad.inl"
#include "vector/fft/complex/ComplexFftSplitQuad.inl"
#include "vector/fft/complex/ComplexFftDecimatedQuad.inl"
#include "vector/fft/real/RealFftSplitQuad.inl"
#include "vector/fft/complex/ComplexFftLargeWide.inl"
#include "vector/fft/real/RealFftInCacheQuad.inl"
#include "vector/fft/real/RealFftTransforms.inl"
} // namespace tmv::vector::class4
