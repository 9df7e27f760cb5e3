#pragma once

#include "vector/base/ProcessorClass.h"
#include "vector/base/VectorStatus.h"

#include <cstdint>

namespace tmv::vector::fft
{
/** The three byte counts of one plan (slack included). */
struct RealFftSizes
{
    std::int32_t specBytes = 0;
    std::int32_t initBufBytes = 0;
    std::int32_t workBufBytes = 0;
};

/** Sizes of the complex-transform part of a blocked plan: tables, init scratch and work (bytes, no slack). */
struct RealFftLargeOrderSizes
{
    std::int32_t specBytes = 0;
    std::int32_t initBytes = 0;
    std::int32_t workBytes = 0;
};

/** Size of a plan of the given class and order, as that class's initialisation lays it out;
    the order must be within the class's range. */
RealFftSizes realFftPlanSizes (ProcessorClass cls, int order) noexcept;

/** Large-order sizes of complex order m (above the class's in-cache range), bit-reverse table included. */
RealFftLargeOrderSizes realFftLargeOrderSizes (ProcessorClass cls, int m) noexcept;

/** The size query of one class: argument tests in their fixed order, then the sizes. */
VectorStatus realFftGetSizeOfClass (ProcessorClass cls, std::int32_t order, std::int32_t flag,
                                    std::int32_t* specBytes, std::int32_t* initBufBytes,
                                    std::int32_t* workBufBytes) noexcept;
} // namespace tmv::vector::fft
