#pragma once

#include <cstdint>

namespace tmv::vector
{
/** Status of every vector-library operation: 0 success, negative errors, positive warnings. */
enum VectorStatus : std::int32_t
{
    ok = 0,
    badLength = -6,
    nullPointer = -8,
    noMemory = -9,
    badDataType = -12,
    badFftOrder = -15,
    badFftFlag = -16,
    specMismatch = -17,
    badSelector = -228,
    sqrtOfNegative = 3,
    nonIntelProcessor = 20,
    processorUnsupported = 36,
    cacheSizeUnknown = 37
};
} // namespace tmv::vector
