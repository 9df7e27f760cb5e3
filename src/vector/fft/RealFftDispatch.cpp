#include "vector/fft/RealFft.h"

#include "vector/ProcessorClass.h"
#include "vector/fft/RealFftClassRoutines.h"
#include "vector/fft/RealFftSizes.h"

// Dispatch of the five real-FFT entries: one constant table of seven implementations per entry,
// indexed by the processor class in force. Classes 2-4 run the class-1 implementation for all
// five entries together, so that a plan and its transforms always come from the same class.

namespace tmv::vector
{
namespace
{
using GetSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                                    std::int32_t*) noexcept;
using InitFn = VectorStatus (*) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*,
                                 std::uint8_t*) noexcept;
using TransformFn = VectorStatus (*) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;

std::int32_t largerOf (std::int32_t a, std::int32_t b) noexcept { return a > b ? a : b; }

/** Size query of a class whose plans the class-1 code builds for now: the larger of the class's
    own sizes and those of class 1, so that both the plan built today and the class's own plan fit. */
template <ProcessorClass cls>
VectorStatus getSizeRoutedToClass1 (std::int32_t order, std::int32_t flag, std::int32_t, std::int32_t* specBytes,
                                    std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept
{
    const auto status = fft::realFftGetSizeOfClass (cls, order, flag, specBytes, initBufBytes, workBufBytes);
    if (status != ok)
        return status;
    const auto routed = fft::realFftPlanSizes (sse3, order);
    *specBytes = largerOf (*specBytes, routed.specBytes);
    *initBufBytes = largerOf (*initBufBytes, routed.initBufBytes);
    *workBufBytes = largerOf (*workBufBytes, routed.workBufBytes);
    return ok;
}

const GetSizeFn getSizeTable[numProcessorClasses] = {
    class0::realFftGetSize,           class1::realFftGetSize,           getSizeRoutedToClass1<ssse3>,
    getSizeRoutedToClass1<ssse3Movbe>, getSizeRoutedToClass1<sse41>,  class5::realFftGetSize,
    class6::realFftGetSize,
};

const InitFn initTable[numProcessorClasses] = {
    class0::realFftInit, class1::realFftInit, class1::realFftInit, class1::realFftInit,
    class1::realFftInit, class5::realFftInit, class6::realFftInit,
};

const TransformFn forwardTable[numProcessorClasses] = {
    class0::realFftForward, class1::realFftForward, class1::realFftForward, class1::realFftForward,
    class1::realFftForward, class5::realFftForward, class6::realFftForward,
};

const TransformFn inverseTable[numProcessorClasses] = {
    class0::realFftInverse, class1::realFftInverse, class1::realFftInverse, class1::realFftInverse,
    class1::realFftInverse, class5::realFftInverse, class6::realFftInverse,
};

const TransformFn inverseFromSymmetricTable[numProcessorClasses] = {
    class0::realFftInverseFromSymmetric, class1::realFftInverseFromSymmetric, class1::realFftInverseFromSymmetric,
    class1::realFftInverseFromSymmetric, class1::realFftInverseFromSymmetric, class5::realFftInverseFromSymmetric,
    class6::realFftInverseFromSymmetric,
};
} // namespace

VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                             std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept
{
    return getSizeTable[currentProcessorClass()](order, flag, hint, specBytes, initBufBytes, workBufBytes);
}

VectorStatus realFftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                          std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return initTable[currentProcessorClass()](spec, order, flag, hint, specMem, initBuf);
}

VectorStatus realFftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    return forwardTable[currentProcessorClass()](src, dst, spec, workBuf);
}

VectorStatus realFftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    return inverseTable[currentProcessorClass()](src, dst, spec, workBuf);
}

VectorStatus realFftInverseFromSymmetric (const float* src, float* dst, const RealFftSpec* spec,
                                          std::uint8_t* workBuf) noexcept
{
    return inverseFromSymmetricTable[currentProcessorClass()](src, dst, spec, workBuf);
}
} // namespace tmv::vector
