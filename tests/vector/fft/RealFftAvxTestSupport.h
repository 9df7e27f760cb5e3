/*
 * Builds real FFT plans of classes 5 and 6 and recomputes the numbers their tables should hold. A
 * test walks avxClasses, skips an entry this processor cannot run and builds a Plan, whose
 * constructor asks for the sizes first and then initialises at a chosen distance from a 64-byte
 * boundary. Expected values come from sineSource, whose vector and order go on to cosSin. Offsets
 * are measured from the plan start, so they do not change with the misalignment.
 */
#pragma once

// The real FFT of classes 5 and 6 as the tests drive it: both classes' entries and split steps, a
// plan built into a misaligned block, and the table values recomputed from the sine source.

#include "FftTestSupport.h"

#include "vector/fft/plan/RealFftQuarterSine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tmvtest::fft::avx
{
struct AvxRealFft
{
    RealFftClass entries;
    void (*forwardSplit) (float*, int, int, const float*) noexcept;
    void (*inverseSplit) (const float*, float*, int, int, const float*) noexcept;
    VectorStatus (*scale) (float, float*, std::int32_t) noexcept;
};

// clang-format off
inline const AvxRealFft avxClasses[] = {
    { { 5, "class5", class5::realFftGetSize, class5::realFftInit, class5::realFftForward, class5::realFftInverse,
        class5::realFftInverseFromSymmetric, 19 },
      class5::realFftForwardPostprocess, class5::realFftInversePreprocess, class5::realFftScale },
    { { 6, "class6", class6::realFftGetSize, class6::realFftInit, class6::realFftForward, class6::realFftInverse,
        class6::realFftInverseFromSymmetric, 19 },
      class6::realFftForwardPostprocess, class6::realFftInversePreprocess, class6::realFftScale },
};
// clang-format on

inline bool runs (const AvxRealFft& c)
{
    return tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.entries.cls));
}

// Expands to an if that ends in continue, so it belongs straight inside a loop over the classes.
#define SKIP_UNLESS_RUNS(c)                                                             \
    if (! runs (c))                                                                     \
    {                                                                                   \
        std::cout << (c).entries.name << " skipped: not supported by this processor\n"; \
        continue;                                                                       \
    }

inline const std::uint8_t* planStart (const RealFftSpec* spec) { return reinterpret_cast<const std::uint8_t*> (spec); }

inline std::ptrdiff_t offsetOf (const RealFftSpec* spec, const void* table)
{
    return static_cast<const std::uint8_t*> (table) - planStart (spec);
}

// Adding 63 and clearing the low six bits rounds up: 65 becomes 128, while 64 stays 64.
inline std::ptrdiff_t up64 (std::ptrdiff_t x) { return (x + 63) & ~std::ptrdiff_t { 63 }; }

/** The sine source of a plan of this order, recomputed: the shared quarter table up to order 10. */
inline std::vector<float> sineSource (int order, int& sineOrder)
{
    if (order <= 10)
    {
        // The shared table samples a 1024-point wave whatever order was asked for, so callers must
        // pass this 10 on to cosSin, not their own order.
        sineOrder = 10;
        return std::vector<float> (tmv::vector::fft::quarterSineTable, tmv::vector::fft::quarterSineTable + 257);
    }
    sineOrder = order;
    const long long n = 1ll << order;
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double> (n);
    std::vector<float> s (static_cast<std::size_t> (n / 4 + 1));
    // Above an eighth of the wave the cosine of the mirrored angle is used, so neither function
    // sees an angle beyond 45 degrees.
    for (long long j = 0; j <= n / 4; ++j)
        s[static_cast<std::size_t> (j)] = static_cast<float> (j <= n / 8 ? std::sin (step * static_cast<double> (j))
                                                                         : std::cos (step * static_cast<double> (n / 4 - j)));
    return s;
}

/** cos and sin of 2 pi t / length from the first quarter wave of the source. */
inline std::pair<float, float> cosSin (const std::vector<float>& s, int sineOrder, long long t, long long length)
{
    const long long full = 1ll << sineOrder;
    const long long q = full / 4;
    // The angle is rescaled to steps of the source, so length must divide 2^sineOrder. With
    // sineOrder 10, length 32 and t 5, u is 160: cos comes from entry 96 and sin from entry 160.
    const long long u = (t % length) * (full / length);
    const auto at = [&] (long long i) { return s[static_cast<std::size_t> (i)]; };
    if (u <= q)
        return { at (q - u), at (u) };
    if (u <= 2 * q)
        return { -at (u - q), at (2 * q - u) };
    if (u <= 3 * q)
        return { -at (3 * q - u), -at (u - 2 * q) };
    return { at (u - 3 * q), -at (4 * q - u) };
}

/** (log2 span, radix) of the passes after the first, as listed for each complex order. */
inline std::vector<std::pair<int, int>> passPlan (int m)
{
    switch (m)
    {
        case 7: return { { 2, 4 }, { 4, 8 } };
        case 8: return { { 2, 4 }, { 4, 4 }, { 6, 4 } };
        case 9: return { { 2, 4 }, { 4, 8 }, { 7, 4 } };
        case 10: return { { 2, 4 }, { 4, 8 }, { 7, 8 } };
        case 11: return { { 2, 4 }, { 4, 8 }, { 7, 4 }, { 9, 4 } };
        default: break;
    }
    // Other orders take a radix-8 pass at 4 when m is odd and radix-4 passes for the rest: 13
    // gives (2,4), (4,8), (7,4), (9,4), (11,4).
    std::vector<std::pair<int, int>> plan { { 2, 4 } };
    int off = 4;
    if (m % 2 == 1)
    {
        plan.push_back ({ 4, 8 });
        off = 7;
    }
    for (; off < m; off += 2)
        plan.push_back ({ off, 4 });
    return plan;
}

// spec points into memory, so a copied Plan would still refer to the block of the one it was
// copied from.
struct Plan
{
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> init;
    RealFftSpec* spec = nullptr;

    Plan (const AvxRealFft& c, int order, int flag, std::size_t offset = 0, std::uint8_t fill = 0)
    {
        EXPECT_EQ (c.entries.getSize (order, flag, 0, &specBytes, &initBytes, &workBytes), ok);
        memory.assign (static_cast<std::size_t> (specBytes) + 64, fill);
        auto address = reinterpret_cast<std::uintptr_t> (memory.data());
        auto* start = memory.data() + ((64 - address % 64) % 64) + offset;
        init.assign (static_cast<std::size_t> (initBytes) + 1, 0);
        EXPECT_EQ (c.entries.init (&spec, order, flag, 0, start, initBytes > 0 ? init.data() : nullptr), ok);
    }
};
} // namespace tmvtest::fft::avx
