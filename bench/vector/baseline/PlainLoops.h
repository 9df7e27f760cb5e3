/*
 * Declares one set of six float loops in seven namespaces, tmvbench::class0 to tmvbench::class6,
 * through a macro that expands to prototypes only. The shared names let a benchmark switch class
 * by namespace alone, and the namespaces keep the seven sets from clashing at link time.
 */
#pragma once

#include <cstdint>

// Plain loops compiled at -O3 for each processor class: the baselines of the vector benchmarks.
#define TMV_DECLARE_PLAIN_LOOPS(ns)                                                                   \
    namespace tmvbench::ns                                                                            \
    {                                                                                                 \
    void plainCopy (const float* src, float* dst, std::int32_t n) noexcept;                           \
    void plainZero (float* dst, std::int32_t n) noexcept;                                             \
    void plainMultiply (const float* a, const float* b, float* dst, std::int32_t n) noexcept;         \
    void plainAddProduct (const float* src, float c, float* srcDst, std::int32_t n) noexcept;         \
    void plainSqrt (const float* src, float* dst, std::int32_t n) noexcept;                           \
    void plainSpectrumMultiply (const float* a, const float* b, float* dst, std::int32_t n) noexcept; \
    }

// A class has prototypes only if it is listed here. The macro is undefined after the last one so
// that it does not leak into including files.
TMV_DECLARE_PLAIN_LOOPS (class0)
TMV_DECLARE_PLAIN_LOOPS (class1)
TMV_DECLARE_PLAIN_LOOPS (class2)
TMV_DECLARE_PLAIN_LOOPS (class3)
TMV_DECLARE_PLAIN_LOOPS (class4)
TMV_DECLARE_PLAIN_LOOPS (class5)
TMV_DECLARE_PLAIN_LOOPS (class6)
#undef TMV_DECLARE_PLAIN_LOOPS
