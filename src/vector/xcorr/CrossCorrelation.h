#pragma once

#include "vector/base/ProcessorClass.h"
#include "vector/base/VectorStatus.h"

#include <cstdint>

namespace tmv::vector
{
/** Fields of a cross-correlation selector: algorithm in bits 0-7, normalisation in bits 8-15;
    bits 16-31 are ignored. */
enum CrossCorrelationSelector : std::int32_t
{
    crossCorrelateAutomatic = 0x000,    ///< FFT when count x min / max reaches 384 lags, else direct
    crossCorrelateDirectPath = 0x001,
    crossCorrelateFftPath = 0x002,
    crossCorrelateNormaliseByMin = 0x100,     ///< every output times 1 / min (len1, len2)
    crossCorrelateNormaliseByOverlap = 0x200  ///< every output divided by its number of products
};

/** Data types of the buffer-size query. Only 32-bit real floats are correlated. */
enum CrossCorrelationDataType : std::int32_t
{
    crossCorrelateFloat32 = 13,
    crossCorrelateComplex32 = 14,
    crossCorrelateFloat64 = 19,
    crossCorrelateComplex64 = 20
};

/** dst[k] = sum over n of src1[n] x src2[n + lowLag + k] where both samples exist (0 for lags
    without a product), k < dstLen, optionally normalised. buffer (from crossCorrelateGetBufferSize,
    any alignment) may be null unless the FFT path is taken. Any thread; no allocation. */
VectorStatus crossCorrelate (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2, float* dst,
                             std::int32_t dstLen, std::int32_t lowLag, std::int32_t selector,
                             std::uint8_t* buffer) noexcept;

/** Bytes of work buffer crossCorrelate needs for the same arguments (0 when none). Any thread. */
VectorStatus crossCorrelateGetBufferSize (std::int32_t len1, std::int32_t len2, std::int32_t dstLen,
                                          std::int32_t lowLag, std::int32_t dataType, std::int32_t selector,
                                          std::int32_t* bytes) noexcept;

namespace testing
{
/** Test seam: the implementation a cross-correlation entry's dispatch slot holds for a class. */
const void* crossCorrelationDispatchTarget (bool bufferSize, ProcessorClass cls) noexcept;
} // namespace testing
} // namespace tmv::vector
