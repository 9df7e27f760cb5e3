/*
 * Collects the size query, plan builder and two transforms of seven processor classes in one
 * constant table, so that a benchmark can pick a class by index and call it through plain function
 * pointers. A caller uses one row throughout: getSize first, then init with memory of those sizes,
 * then forward or inverse with the resulting plan.
 */
#pragma once

#include "vector/fft/plan/RealFftClassRoutines.h"

#include <cstdint>

namespace tmvbench
{
/** The real-FFT entries of each processor class, called directly (not through the dispatch), so
    that a benchmark can run every class this processor supports side by side. */
struct RealFftClassEntries
{
    using GetSizeFn = tmv::vector::VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*,
                                                     std::int32_t*, std::int32_t*) noexcept;
    using InitFn = tmv::vector::VectorStatus (*) (tmv::vector::RealFftSpec**, std::int32_t, std::int32_t, std::int32_t,
                                                  std::uint8_t*, std::uint8_t*) noexcept;
    using TransformFn = tmv::vector::VectorStatus (*) (const float*, float*, const tmv::vector::RealFftSpec*,
                                                       std::uint8_t*) noexcept;

    // The macro below fills these four fields by position, so their order here and there must
    // agree.
    GetSizeFn getSize;
    InitFn init;
    TransformFn forward;
    TransformFn inverse;
};

// forward and inverse have the same pointer type, so swapping them would still compile and would
// silently exchange the two directions.
#define TMV_BENCH_REAL_FFT_ENTRIES(ns)                                                                  \
    {                                                                                                   \
        tmv::vector::ns::realFftGetSize, tmv::vector::ns::realFftInit, tmv::vector::ns::realFftForward, \
        tmv::vector::ns::realFftInverse                                                                 \
    }

/** Indexed by processor class, 0-6. */
inline const RealFftClassEntries realFftClassEntries[7] = {
    TMV_BENCH_REAL_FFT_ENTRIES (class0),
    TMV_BENCH_REAL_FFT_ENTRIES (class1),
    TMV_BENCH_REAL_FFT_ENTRIES (class2),
    TMV_BENCH_REAL_FFT_ENTRIES (class3),
    TMV_BENCH_REAL_FFT_ENTRIES (class4),
    TMV_BENCH_REAL_FFT_ENTRIES (class5),
    TMV_BENCH_REAL_FFT_ENTRIES (class6),
};

#undef TMV_BENCH_REAL_FFT_ENTRIES
} // namespace tmvbench
