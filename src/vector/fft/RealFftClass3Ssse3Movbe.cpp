// Real FFT of processor class 3 (SSSE3 and MOVBE): plan initialisation with its table builders, the
// bit-reverse tables and group permutations, the small-order kernels, the complex core, the split
// step, the blocked transform over the class's column machinery and the transforms, compiled with
// exactly this class's instruction set.

#include "vector/ClassImplementations.h"
#include "vector/ProcessorClass.h"
#include "vector/fft/ComplexFftSiblingRoutines.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftLimits.h"
#include "vector/fft/RealFftQuarterSine.h"
#include "vector/fft/RealFftSizes.h"

#include <tmmintrin.h>
#include <math.h>
#include <stdint.h>

namespace tmv::vector::class3
{
using fft::fftColumnBatchTable;
using fft::fftSplitTable;
using fft::up64;

namespace
{
constexpr int fftClass = 3;

#include "vector/kernels/Ops128.inl"
} // namespace

#include "RealFftPlanCommon.inl"
#include "RealFftBitReverseGroups.inl"
#include "ComplexFftBlockReverse.inl"
#include "RealFftTablesSse3.inl"
#include "RealFftInitSequence.inl"
#include "RealFftSmallQuad.inl"
#include "RealFftSmallMovbe.inl"
#include "ComplexFftQuad.inl"
#include "ComplexFftSplitQuad.inl"
#include "ComplexFftDecimatedQuad.inl"
#include "RealFftSplitQuad.inl"
#include "ComplexFftLargeWide.inl"
#include "RealFftInCacheQuad.inl"
#include "RealFftTransforms.inl"
} // namespace tmv::vector::class3
