#pragma once

#include "vector/VectorStatus.h"

#include <cstdint>

namespace tmv::vector
{
/** Instruction-set level whose implementations every public entry runs; one per process. */
enum ProcessorClass : std::int32_t
{
    sse2 = 0,
    sse3 = 1,
    ssse3 = 2,
    ssse3Movbe = 3,
    sse41 = 4,
    avx = 5,
    avx2 = 6
};

constexpr int numProcessorClasses = 7;

/** The class in force: 0 until selectProcessorClass has run. Read by every dispatching entry. */
ProcessorClass currentProcessorClass() noexcept;

/** Chooses the class from the processor's features and stores it with the active feature mask.
    Returns ok, or nonIntelProcessor when the vendor is not Intel (the class stands all the same). */
VectorStatus selectProcessorClass() noexcept;

namespace testing
{
    /** Test seam: forces the class in force (tests run every class this processor supports). */
    void forceProcessorClass (ProcessorClass cls) noexcept;

    /** Test seam: true when this processor can execute the given class's instructions. */
    bool processorSupports (ProcessorClass cls) noexcept;
} // namespace testing
} // namespace tmv::vector
