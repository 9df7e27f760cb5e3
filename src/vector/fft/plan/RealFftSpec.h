#pragma once

#include <cstddef>
#include <cstdint>

namespace tmv::vector
{
/** Plan record of one real-FFT order: a 144-byte header followed by its tables, all in caller
    memory. Built by realFftInit, only read by the transforms; it holds pointers into itself, so it
    can be neither moved nor copied once built. */
struct RealFftSpec
{
    std::uint32_t kind;                 ///< realFftPlanKind once built; 0 after a refused flag
    std::int32_t order;                 ///< log2 of the real length N
    std::int32_t scaleForward;          ///< 1: the forward transform multiplies its result by scale
    std::int32_t scaleInverse;          ///< 1: both inverse transforms multiply by scale
    float scale;                        ///< 1/N, 1/sqrt(N) or 0
    std::int32_t hint;                  ///< the caller's hint, kept but never read
    std::int32_t workBytes;             ///< work buffer the transforms need, without slack; 0 = none
    std::uint32_t reservedWord;         ///< always 0
    std::uint8_t reservedBytes[16];     ///< 0, except byte realFftPlanClassByte of a completed plan
    const std::int32_t* bitReverseTable;
    const float* twiddleTable;
    const float* blockTwiddleTable;
    const float* outerBlockTwiddleTable;
    const float* forwardPostprocessTable;
    const float* inversePreprocessTable;
    const float* firstFactorTwiddles[3];
    const float* columnTwiddles[3];
};

/** Value of RealFftSpec::kind that marks a completed plan. */
constexpr std::uint32_t realFftPlanKind = 6;

/** Index in reservedBytes of the mark of the class whose code built a completed plan (the class
    plus 1): each class's transforms read only the table layouts of that class's own builders. */
constexpr int realFftPlanClassByte = 0;

/** The mark a completed plan of processor class cls carries in reservedBytes[realFftPlanClassByte]. */
constexpr std::uint8_t realFftPlanClassMark (int cls) noexcept { return static_cast<std::uint8_t> (cls + 1); }

constexpr int realFftHeaderBytes = 144;

static_assert (offsetof (RealFftSpec, kind) == 0);
static_assert (offsetof (RealFftSpec, order) == 4);
static_assert (offsetof (RealFftSpec, scaleForward) == 8);
static_assert (offsetof (RealFftSpec, scaleInverse) == 12);
static_assert (offsetof (RealFftSpec, scale) == 16);
static_assert (offsetof (RealFftSpec, hint) == 20);
static_assert (offsetof (RealFftSpec, workBytes) == 24);
static_assert (offsetof (RealFftSpec, reservedWord) == 28);
static_assert (offsetof (RealFftSpec, reservedBytes) == 32);
static_assert (offsetof (RealFftSpec, bitReverseTable) == 48);
static_assert (offsetof (RealFftSpec, twiddleTable) == 56);
static_assert (offsetof (RealFftSpec, blockTwiddleTable) == 64);
static_assert (offsetof (RealFftSpec, outerBlockTwiddleTable) == 72);
static_assert (offsetof (RealFftSpec, forwardPostprocessTable) == 80);
static_assert (offsetof (RealFftSpec, inversePreprocessTable) == 88);
static_assert (offsetof (RealFftSpec, firstFactorTwiddles) == 96);
static_assert (offsetof (RealFftSpec, columnTwiddles) == 120);
static_assert (sizeof (RealFftSpec) == realFftHeaderBytes);
} // namespace tmv::vector
