/*
 * Turns a processor class, a data-type code and an FFT order into the spec, init and work byte
 * counts of a plan. otherTypePlanSizes checks its arguments against the class's row of limits,
 * then calls one of three size functions, which move from a header-only to an in-cache to a
 * blocked form as the order grows. The blocked 64-bit form recurses over the split tables, and the
 * real kind builds on a half-length complex plan. Sums run in 64 bits and are narrowed at the very
 * end.
 */
#include "vector/fft/plan/RealFftSizes.h"
#include "vector/xcorr/CrossCorrelationClassRoutines.h"

// Plan sizes of the FFT kinds that only the cross-correlation's size query names: 32-bit complex
// (crossCorrelateComplex32), 64-bit real (crossCorrelateFloat64) and 64-bit complex
// (crossCorrelateComplex64). The library has no transforms of
// these kinds; the sizes are pure functions of class and order. Bytes, 64 bytes of slack included.

namespace tmv::vector::xcorr
{
namespace
{
// Rounds up to a multiple of 64: 64 stays 64, 68 becomes 128.
std::int64_t r64 (std::int64_t x) noexcept { return (x + 63) & ~std::int64_t { 63 }; }
std::int64_t pow2 (int m) noexcept { return std::int64_t { 1 } << m; }
std::int64_t largerOf (std::int64_t a, std::int64_t b) noexcept { return a > b ? a : b; }

struct KindLimits
{
    int limit14, limit20, limit19;
    int smallComplex, small19;       ///< orders up to these have header-only plans
    int directEnd14, directEnd20;    ///< last order of the in-cache form
    // From dPartFrom19 on, real64Sizes adds a half-length complex plan; above cSwitchAbove19 its
    // term c stops growing as 4n and becomes n / 128 + 8192.
    int dPartFrom19, cSwitchAbove19;
};

// clang-format off
constexpr KindLimits kindLimits[7] = {
    { 27, 26, 27, 5, 5, 10, 10, 7, 17 }, { 28, 27, 28, 5, 5, 16, 14, 7, 17 }, { 28, 27, 28, 5, 5, 17, 16, 7, 16 },
    { 28, 26, 27, 5, 5, 15, 12, 7, 17 }, { 28, 27, 28, 5, 5, 17, 16, 7, 18 }, { 28, 27, 28, 6, 4, 18, 17, 8, 16 },
    { 28, 27, 28, 6, 4, 18, 17, 8, 16 },
};
// clang-format on

/** First-factor order (A) and work-sizing order (B) of the 64-bit blocked forms, by complex order. */
struct SplitRange
{
    int from, to, value;
};

// Returns the value of the first range holding k, both ends included, or 0 if none does. Callers
// read 0 from an A table as "this order is not split".
int lookup (const SplitRange* ranges, int n, int k) noexcept
{
    for (int r = 0; r < n; ++r)
        if (k >= ranges[r].from && k <= ranges[r].to)
            return ranges[r].value;
    return 0;
}

// clang-format off
constexpr SplitRange splitA0[] = { { 12, 12, 4 }, { 13, 13, 5 }, { 14, 14, 6 }, { 15, 16, 7 }, { 17, 17, 8 },
                                   { 18, 20, 9 }, { 21, 22, 8 }, { 23, 30, 9 } };
// clang-format on
constexpr SplitRange splitA1[] = { { 15, 18, 4 }, { 19, 20, 6 }, { 21, 30, 8 } };
// Each B table spans the same orders as its A table, here 15 to 30. wideLevel relies on that: in a
// gap splitB would give 0 and the work term would shrink to 16 bytes.
constexpr SplitRange splitB1[] = { { 15, 15, 8 }, { 16, 18, 10 }, { 19, 20, 13 }, { 21, 30, 14 } };
constexpr SplitRange splitA2[] = { { 17, 19, 6 }, { 20, 20, 7 }, { 21, 30, 8 } };
constexpr SplitRange splitB2[] = { { 17, 19, 10 }, { 20, 20, 11 }, { 21, 30, 13 } };
constexpr SplitRange splitA3[] = { { 14, 14, 4 }, { 15, 18, 6 }, { 19, 19, 4 }, { 20, 30, 6 } };
constexpr SplitRange splitB3[] = { { 14, 21, 10 }, { 22, 30, 12 } };
constexpr SplitRange splitA4[] = { { 17, 18, 6 }, { 19, 30, 8 } };
constexpr SplitRange splitB4[] = { { 17, 18, 10 }, { 19, 30, 13 } };
constexpr SplitRange splitA56[] = { { 18, 21, 4 }, { 22, 30, 8 } };
constexpr SplitRange splitB56[] = { { 18, 21, 9 }, { 22, 30, 13 } };

#define TMV_RANGES(a) a, static_cast<int> (sizeof (a) / sizeof (a[0]))

int splitA (int cls, int k) noexcept
{
    switch (cls)
    {
        case 0: return lookup (TMV_RANGES (splitA0), k);
        case 1: return lookup (TMV_RANGES (splitA1), k);
        case 2: return lookup (TMV_RANGES (splitA2), k);
        case 3: return lookup (TMV_RANGES (splitA3), k);
        case 4: return lookup (TMV_RANGES (splitA4), k);
        default: return lookup (TMV_RANGES (splitA56), k);
    }
}

int splitB (int cls, int k) noexcept
{
    switch (cls)
    {
        case 1: return lookup (TMV_RANGES (splitB1), k);
        case 2: return lookup (TMV_RANGES (splitB2), k);
        case 3: return lookup (TMV_RANGES (splitB3), k);
        case 4: return lookup (TMV_RANGES (splitB4), k);
        case 5:
        case 6: return lookup (TMV_RANGES (splitB56), k);
        default: return 0;
    }
}
#undef TMV_RANGES

struct Triple
{
    std::int64_t s = 0, i = 0, w = 0;
};

// Divides order k into a first factor a and an inner order k - a, which is split again if it is
// above 10 and in the table. Spec and init bytes add up over the levels, while work is the largest
// of any level. Order 12 splits 4 + 8: spec 4160 + 65536 + 320 = 70016, init 64 + 1024 = 1088,
// work 1024.
Triple class0Level (int k) noexcept
{
    const int a = splitA (0, k);
    const int inner = k - a;
    Triple t;
    if (inner > 10 && splitA (0, inner) != 0)
        t = class0Level (inner);
    else
        t.s = inner > 10 ? r64 (4 * pow2 (inner)) + 16448 : r64 (16 * pow2 (inner) + 16);
    const std::int64_t f = pow2 (a);
    t.s += 16 * pow2 (k) + r64 (16 * f + 16);
    t.i += r64 (f + 4) + 64 * f;
    t.w = largerOf (t.w, 64 * f);
    return t;
}

// Recursion for classes 1 to 6. It ends because each level takes a non-zero split off k. With
// halfTwiddles a level adds 8 spec bytes per point instead of 16, and the innermost level needs
// work space too. Class 1, order 15, splits 4 + 11: spec 32832 + 262144 = 294976, work max (32768,
// 4096) = 32768.
Triple wideLevel (int cls, int k, int floorOrder, bool halfTwiddles) noexcept
{
    const int inner = k - splitA (cls, k);
    Triple t;
    if (inner < floorOrder || splitA (cls, inner) == 0)
    {
        t.s = r64 (16 * pow2 (inner) + 16);
        t.w = halfTwiddles ? r64 (16 * pow2 (inner)) : 0;
    }
    else
    {
        t = wideLevel (cls, inner, floorOrder, halfTwiddles);
    }
    t.s += halfTwiddles ? 16 * pow2 (k - 1) : 16 * pow2 (k);
    t.w = largerOf (t.w, 16 * pow2 (splitB (cls, k)));
    return t;
}

/** Blocked sizes of a 64-bit complex FFT of 2^m points. */
Triple doubleLargeOrderSizes (int cls, int m) noexcept
{
    const std::int64_t n = pow2 (m);
    Triple t;
    if (cls == 0)
    {
        if (splitA (0, m) == 0)
            t.s = r64 (4 * n) + 16448;
        else
            t = class0Level (m);
        t.s += r64 (n + 4);
        return t;
    }
    if (cls == 3)
    {
        if (splitA (3, m) == 0)
            t.s = r64 (4 * n) + 65600;
        else
            t = wideLevel (3, m, 13, false);
        if (m < 14)
            t.s += r64 (n + 4);
        else
        {
            t.s += 4 * pow2 (m - 10) + 1088;
            t.w = largerOf (t.w, 32768);
        }
        return t;
    }
    const int floorOrder = cls == 1 ? 15 : (cls == 2 || cls == 4 ? 17 : 18);
    const std::int64_t k1 = cls == 1 ? 262208 : (cls == 2 || cls == 4 ? 1048640 : 2097216);
    const std::int64_t k2 = k1 - 64;
    if (splitA (cls, m) == 0)
    {
        t.s = r64 (4 * n) + k1;
        t.w = k2;
    }
    else
    {
        t = wideLevel (cls, m, floorOrder, true);
    }
    if (cls == 1)
    {
        // At order 19 the term of about n bytes gives way to a far smaller one, 4 * 128 + 4160 =
        // 4672 instead of 524352, in exchange for at least 131072 work bytes.
        if (m < 19)
            t.s += r64 (n + 4);
        else
        {
            t.s += 4 * pow2 (m - 12) + 4160;
            t.w = largerOf (t.w, 131072);
        }
    }
    else if (m < 18)
        t.s += r64 (n + 4);
    else
    {
        t.s += 4 * pow2 (m - 10) + 1088;
        t.w = largerOf (t.w, 32768);
    }
    return t;
}

Triple complex32Sizes (int cls, int m, const KindLimits& k) noexcept
{
    const std::int64_t n = pow2 (m);
    Triple t;
    if (m <= k.smallComplex)
        return { 208, 0, 0 };
    if (m <= k.directEnd14)
    {
        t.s = r64 (8 * n + 8) + r64 (n + 4) + 256;
        t.i = (m > 10 && cls != 0) ? r64 (n + 4) + 64 : 0;
        t.w = cls != 0 ? r64 (8 * n) + 64 : 0;
        return t;
    }
    const auto large = fft::realFftLargeOrderSizes (static_cast<ProcessorClass> (cls), m);
    t.s = large.specBytes + 256;
    t.i = r64 (n + 4) + large.initBytes + 64;
    // Slack goes onto a non-zero work size alone, so a plan without work space reports exactly 0.
    t.w = large.workBytes > 0 ? large.workBytes + 64 : 0;
    return t;
}

Triple complex64Sizes (int cls, int m, const KindLimits& k) noexcept
{
    const std::int64_t n = pow2 (m);
    Triple t;
    if (m <= k.smallComplex)
        return { 208, 0, 0 };
    if (m <= k.directEnd20)
    {
        t.s = r64 (16 * n + 16) + r64 (n + 4) + 256;
        t.i = m > 10 ? r64 (2 * n + 8) + 64 : 0;
        t.w = (cls == 0 || cls == 3) ? 0 : r64 (16 * n) + 64;
        return t;
    }
    const auto large = doubleLargeOrderSizes (cls, m);
    t.s = large.s + 256;
    t.i = r64 (2 * n + 8) + large.i + 64;
    t.w = large.w > 0 ? large.w + 64 : 0;
    return t;
}

Triple real64Sizes (int cls, int m, const KindLimits& k) noexcept
{
    const std::int64_t n = pow2 (m);
    if (m <= k.small19)
        return { 208, 0, 0 };
    const std::int64_t c = m > k.cSwitchAbove19 ? pow2 (m - 7) + 8192 : r64 (4 * n);
    Triple half;
    if (m >= k.dPartFrom19)
    {
        // The inner complex plan has order m - 1. Its sizes are taken without slack, which is
        // added once below.
        const int h = m - 1;
        const std::int64_t e = pow2 (h);
        if (h > k.directEnd20)
            half = doubleLargeOrderSizes (cls, h);
        else
        {
            half.s = r64 (16 * e + 16) + r64 (e + 4);
            half.w = (cls == 0 || cls == 3) ? 0 : r64 (16 * e);
        }
    }
    Triple t;
    t.s = half.s + 2 * c + 256;
    // Dropping half.i up to order 10 loses nothing: h is then at most 9, in-cache for every class,
    // where half.i is 0.
    t.i = m > 10 ? half.i + 2 * n + 128 : 0;
    t.w = half.w > 0 ? half.w + 64 : 0;
    return t;
}
} // namespace

// cls indexes kindLimits untested, so it must be 0 to 6. On an error return the three outputs keep
// what they held.
VectorStatus otherTypePlanSizes (ProcessorClass cls, std::int32_t dataType, std::int32_t order, std::int32_t* specBytes,
                                 std::int32_t* initBytes, std::int32_t* workBytes) noexcept
{
    // The cast turns a negative order into a huge value, so one comparison refuses both ends.
    if (static_cast<std::uint32_t> (order) > 30u)
        return badFftOrder;
    if (specBytes == nullptr || initBytes == nullptr || workBytes == nullptr)
        return nullPointer;
    const auto& limits = kindLimits[cls];
    const int limit = dataType == 14 ? limits.limit14 : (dataType == 20 ? limits.limit20 : limits.limit19);
    // For 64-bit complex plans the limit also keeps the narrowing below exact: in class 0, 16 *
    // 2^26 is 2^30, while order 27 would reach 2^31.
    if (order > limit)
        return badFftOrder;
    const Triple t = dataType == 14 ? complex32Sizes (cls, order, limits)
                                    : (dataType == 20 ? complex64Sizes (cls, order, limits)
                                                      : real64Sizes (cls, order, limits));
    *specBytes = static_cast<std::int32_t> (t.s);
    *initBytes = static_cast<std::int32_t> (t.i);
    *workBytes = static_cast<std::int32_t> (t.w);
    return ok;
}
} // namespace tmv::vector::xcorr
