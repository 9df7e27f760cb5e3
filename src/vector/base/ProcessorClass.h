#pragma once

#include "vector/base/VectorStatus.h"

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
    Returns ok, or nonIntelProcessor when the vendor is not Intel (the class stands all the same).
    Message thread, inside the global processor's construction. */
VectorStatus selectProcessorClass() noexcept;

/** The class the given feature mask selects (the selection rule, without storing anything). */
ProcessorClass processorClassForFeatures (std::uint64_t featureMask) noexcept;

/** Feature-mask bits the code of a class may use (0x7 for class 0 .. 0x7efff for class 6). */
std::uint64_t classFeatureMask (ProcessorClass cls) noexcept;

/** The feature mask limited to the class in force; 7 until selection. */
std::uint64_t activeFeatureMask() noexcept;

namespace testing
{
/** Test seam: forces the class in force (tests run every class this processor supports). */
void forceProcessorClass (ProcessorClass cls) noexcept;

/** Test seam: true when this processor can execute the given class's instructions. Always
    asks the real processor, never an installed fake (so emulated processors gate the tests). */
bool processorSupports (ProcessorClass cls) noexcept;

/** Test seam: back to the state at load (class 0, active mask 7). */
void resetProcessorClass() noexcept;
} // namespace testing
} // namespace tmv::vector
