#include "vector/xcorr/CrossCorrelation.h"

#include "vector/base/ProcessorClass.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

// Dispatch of the two cross-correlation entries: one constant table of seven implementations per
// entry, indexed by the processor class in force; every slot holds its own class's entry, whose
// FFT path builds its plans with, and transforms on, that class's own real FFT.

namespace tmv::vector
{
namespace
{
using CorrelateFn = VectorStatus (*) (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t,
                                      std::int32_t, std::int32_t, std::uint8_t*) noexcept;
using BufferSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t*) noexcept;

// clang-format off
const CorrelateFn correlateTable[numProcessorClasses] = {
    class0::crossCorrelate, class1::crossCorrelate, class2::crossCorrelate, class3::crossCorrelate,
    class4::crossCorrelate, class5::crossCorrelate, class6::crossCorrelate,
};
// clang-format on

// clang-format off
const BufferSizeFn bufferSizeTable[numProcessorClasses] = {
    class0::crossCorrelateGetBufferSize, class1::crossCorrelateGetBufferSize, class2::crossCorrelateGetBufferSize,
    class3::crossCorrelateGetBufferSize, class4::crossCorrelateGetBufferSize, class5::crossCorrelateGetBufferSize,
    class6::crossCorrelateGetBufferSize,
};
// clang-format on
} // namespace

VectorStatus crossCorrelate (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2, float* dst,
                             std::int32_t dstLen, std::int32_t lowLag, std::int32_t selector,
                             std::uint8_t* buffer) noexcept
{
    return correlateTable[currentProcessorClass()](src1, len1, src2, len2, dst, dstLen, lowLag, selector, buffer);
}

VectorStatus crossCorrelateGetBufferSize (std::int32_t len1, std::int32_t len2, std::int32_t dstLen,
                                          std::int32_t lowLag, std::int32_t dataType, std::int32_t selector,
                                          std::int32_t* bytes) noexcept
{
    return bufferSizeTable[currentProcessorClass()](len1, len2, dstLen, lowLag, dataType, selector, bytes);
}

namespace testing
{
/** Test seam: the implementation a cross-correlation entry's slot holds for a class. */
const void* crossCorrelationDispatchTarget (bool bufferSize, ProcessorClass cls) noexcept
{
    return bufferSize ? reinterpret_cast<const void*> (bufferSizeTable[cls])
                      : reinterpret_cast<const void*> (correlateTable[cls]);
}
} // namespace testing
} // namespace tmv::vector
