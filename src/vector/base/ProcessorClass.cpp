/*
 * Maps the processor's feature mask to one of seven instruction-set classes and keeps the result
 * in two process-wide atomics, the class and its limited mask. selectProcessorClass() queries the
 * features, applies the selection rule and stores both; until then the values stand at class 0 and
 * mask 7. The test functions force or reset that state, or compare a class's needs with the real
 * processor.
 */
#include "vector/base/ProcessorClass.h"

#include "vector/base/ProcessorFeatures.h"

#include <atomic>

namespace tmv::vector
{
namespace detail
{
// Written by selection (message thread, under the instance-database lock) and by tests; read
// by every entry on any thread. Relaxed atomics compile to the plain load the dispatch needs.
std::atomic<std::int32_t> classInForce { sse2 };
} // namespace detail

namespace
{
using detail::classInForce;
std::atomic<std::uint64_t> activeMask { 0x7 };

constexpr std::uint64_t classMasks[numProcessorClasses] = { 0x7, 0xf, 0x1f, 0x3f, 0xcdf, 0x6fdf, 0x7efff };

// Features a class's code is compiled for: what the processor must offer to run it.
constexpr std::uint64_t requiredFeatures[numProcessorClasses] = {
    feature::sse2,
    feature::sse2 | feature::sse3,
    feature::sse2 | feature::sse3 | feature::ssse3,
    feature::sse2 | feature::sse3 | feature::ssse3 | feature::movbe,
    feature::sse2 | feature::sse3 | feature::ssse3 | feature::sse41,
    feature::sse2 | feature::sse3 | feature::ssse3 | feature::sse41 | feature::avx | feature::avxState,
    feature::sse2 | feature::sse3 | feature::ssse3 | feature::sse41 | feature::avx | feature::avxState
        | feature::fmaAvx2Bmi
};
} // namespace

ProcessorClass currentProcessorClass() noexcept
{
    return static_cast<ProcessorClass> (classInForce.load (std::memory_order_relaxed));
}

ProcessorClass processorClassForFeatures (std::uint64_t m) noexcept
{
    // AVX counts only when the operating system saves its state too; with avx set but avxState
    // clear, the choice falls through to the SSE tests.
    if ((m & feature::avx) != 0 && (m & feature::avxState) != 0)
        return (m & feature::fmaAvx2Bmi) != 0 ? avx2 : avx;
    if ((m & feature::sse41) != 0)
        return sse41;
    if ((m & feature::ssse3) != 0)
        return (m & feature::movbe) != 0 ? ssse3Movbe : ssse3;
    return (m & feature::sse3) != 0 ? sse3 : sse2;
}

// The class indexes the table unchecked, so it must be 0 to 6.
std::uint64_t classFeatureMask (ProcessorClass cls) noexcept { return classMasks[cls]; }

std::uint64_t activeFeatureMask() noexcept { return activeMask.load (std::memory_order_relaxed); }

VectorStatus selectProcessorClass() noexcept
{
    // Starting at 0, not cpuidRequestWord, makes the query a plain leaf 1 request.
    std::uint64_t mask = 0;
    CpuidRecord record;
    queryProcessorFeatures (&mask, &record);
    const auto cls = processorClassForFeatures (mask);
    // Drops features outside the class: for sse41 the mask 0xcdf clears movbe (0x20) even if the
    // processor has it.
    activeMask.store (mask & classMasks[cls], std::memory_order_relaxed);
    classInForce.store (cls, std::memory_order_relaxed);
    return isGenuineIntel() != 0 ? ok : nonIntelProcessor;
}

namespace testing
{
void forceProcessorClass (ProcessorClass cls) noexcept
{
    // Leaves activeMask as it was, so the two may disagree after this call.
    classInForce.store (cls, std::memory_order_relaxed);
}

bool processorSupports (ProcessorClass cls) noexcept
{
    if (cls < 0 || cls >= numProcessorClasses)
        return false;
    const auto real = realProcessorFeatures();
    return (real & requiredFeatures[cls]) == requiredFeatures[cls];
}

void resetProcessorClass() noexcept
{
    classInForce.store (sse2, std::memory_order_relaxed);
    activeMask.store (0x7, std::memory_order_relaxed);
}
} // namespace testing
} // namespace tmv::vector
