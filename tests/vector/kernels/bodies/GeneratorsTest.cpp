#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
constexpr double floatEpsilon = 1.0 / 16777216.0;  // 2^-24, half an ulp at 1

struct RampRow
{
    float offset, slope;
};
// clang-format off
const RampRow rampRows[] = { { 0.0f, 1.0f }, { 1.0f, -1.0f / 19199.0f }, { -3.5f, 0.37f }, { 0.1f, 0.3f },
                             { 1.0e6f, -7.0f }, { 0.0f, 1.0e-3f } };
// clang-format on

/** Class 0: every element from its index, two single-precision roundings (exact reference). */
std::uint32_t class0RampBits (int i, float offset, float slope)
{
    const double product = static_cast<float> (static_cast<double> (static_cast<float> (i)) * slope);
    return bitsOf (static_cast<float> (product + offset));
}

/** Classes 1 to 6 accumulate: element i is reached through at most 4 lane additions, i / 16 bulk
    steps and 15 tail steps from a 16-byte-aligned start (all i + 4 from a start off a 4-byte
    boundary), each rounding by at most half an ulp of the largest magnitude on the way, plus the
    first product. So |got - (offset + slope x i)| <= (steps + 2) x 2^-24 x (|offset| + |slope| (n + 16)). */
double rampTolerance (int i, int n, int byteOffset, float offset, float slope)
{
    const double steps = byteOffset % 4 == 0 ? i / 16 + 22 : i + 6;
    return (steps + 2) * floatEpsilon * (std::fabs (offset) + std::fabs (slope) * (n + 16.0));
}

std::string runRampRow (ProcessorClass cls, int n, int byteOffset, const RampRow& row)
{
    GuardedArray d (n, byteOffset);
    const auto status = tv::vectorRamp (d.data(), n, row.offset, row.slope);
    if (status != tv::ok)
        return "status " + std::to_string (status);
    for (int i = 0; i < n; ++i)
    {
        if (cls == tv::sse2)
        {
            if (d.bits (i) != class0RampBits (i, row.offset, row.slope))
                return "index " + std::to_string (i) + ": got " + hexBits (d.bits (i)) + ", expected "
                       + hexBits (class0RampBits (i, row.offset, row.slope));
            continue;
        }
        const double expected = static_cast<double> (row.offset) + static_cast<double> (row.slope) * i;
        const double error = std::fabs (static_cast<double> (d.get (i)) - expected);
        if (! (error <= rampTolerance (i, n, byteOffset, row.offset, row.slope)))
            return "index " + std::to_string (i) + ": got " + std::to_string (d.get (i)) + ", expected "
                   + std::to_string (expected) + ", error " + std::to_string (error);
    }
    return d.guardDamage();
}

struct WindowReference
{
    /** 0.54 - 0.46 cos (2 pi k / (n - 1)) in double with the library's cosine. */
    static double weight (int k, int n) { return 0.54 - 0.46 * std::cos (6.283185307179586 * k / (n - 1)); }
};
} // namespace

TEST (Ramp, EveryClassMatchesScalarReference)
{
    int failures = 0;
    auto lengths = elementLengths();
    lengths.push_back (19200);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : elementOffsets())
                for (std::size_t r = 0; r < std::size (rampRows); ++r)
                {
                    const auto failure = runRampRow (cls, n, offset, rampRows[r]);
                    if (! failure.empty() && ++failures <= 20)
                        ADD_FAILURE() << "vectorRamp class " << cls << " row {n " << n << ", dst offset " << offset
                                      << ", ramp row " << r << "}: " << failure;
                }
    }
    EXPECT_EQ (failures, 0);
}

TEST (Ramp, LengthOneAndSlopeZeroWriteTheOffset)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 1, 5, 17, 40, 1003 })
            for (int offset : { 0, 4, 12, 2 })
            {
                GuardedArray d (n, offset);
                ASSERT_EQ (tv::vectorRamp (d.data(), n, -2.75f, n == 1 ? 9.0f : 0.0f), tv::ok);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (d.get (i), -2.75f) << "class " << cls << " n " << n << " offset " << offset << " index " << i;
                EXPECT_EQ (d.guardDamage(), "") << "class " << cls;
            }
    }
}

TEST (Ramp, AccumulationOrderOfBulkAndTail)
{
    // From a 16-byte-aligned start, element 17 lies in the second bulk step for 32 or more
    // elements, (1 x slope + offset) + 16 x slope, and in the tail for 17 to 31, ((offset) +
    // 16 x slope) + slope; the two differ for these values.
    const float o = 0.1f, s = 0.03f;
    const float s16 = 16.0f * s;
    const float bulk = (1.0f * s + o) + s16, tail = (o + s16) + s;
    ASSERT_NE (bitsOf (bulk), bitsOf (tail));
    for (auto cls : supportedClasses())
    {
        if (cls == tv::sse2)
            continue;
        ClassScope scope (cls);
        for (int n : { 18, 31, 32, 40 })
        {
            GuardedArray d (n, 0);
            ASSERT_EQ (tv::vectorRamp (d.data(), n, o, s), tv::ok);
            EXPECT_EQ (d.bits (17), bitsOf (n >= 32 ? bulk : tail)) << "class " << cls << " n " << n;
        }
    }
}

TEST (Ramp, StartOffAFourByteBoundaryAccumulatesOneByOne)
{
    const float o = 0.7f, s = 0.013f;
    for (auto cls : supportedClasses())
    {
        if (cls == tv::sse2)
            continue;
        ClassScope scope (cls);
        for (int offset : { 1, 2, 3, 33 })
        {
            const int n = 100;
            GuardedArray d (n, offset);
            ASSERT_EQ (tv::vectorRamp (d.data(), n, o, s), tv::ok);
            float lane = 0.0f * s;
            for (int i = 0; i < n; ++i, lane = lane + s)
                ASSERT_EQ (d.bits (i), bitsOf (lane + o)) << "class " << cls << " offset " << offset << " index " << i;
            EXPECT_EQ (d.guardDamage(), "");
        }
    }
}

TEST (Ramp, FadeEndValuesPerClassAndSampleRate)
{
    // Fade-outs of 0.4 s at six rates, in two forms: from 1 down to exactly 0 (length
    // round (0.4 fs), slope -1 / (length - 1)), and the tap cross-fade's curve (length F =
    // round (0.4 fs) made even, slope -1 / F, nominal end 1 / F). Class 0 computes each value
    // from its index and ends at 0 or within an ulp of the nominal end. The classes that
    // accumulate drift by the rounding of 1,100 to 4,800 additions (up to 5e-5 here) and end
    // below 0 at 48, 88.2 and 96 kHz in the first form and at 96 kHz in the second, where a
    // square root of the end (an equal-power fade) gives NaN: callers clamp the ramp at 0 before
    // the root. Rows: the sign of the end value per class 0..6 (-1 below 0, 0 exactly 0, +1
    // above); the ramp uses no estimate, so the signs are the same on every processor.
    struct Row
    {
        int rate;
        bool crossFadeCurve;
        int sign[7];
    };
    // clang-format off
    const Row rows[] = {
        { 44100, false, { 0, 1, 1, 1, 1, 1, 1 } },      { 48000, false, { 0, -1, -1, -1, -1, -1, -1 } },
        { 88200, false, { 1, -1, -1, -1, -1, -1, -1 } }, { 96000, false, { 1, -1, -1, -1, -1, -1, -1 } },
        { 176400, false, { 0, 1, 1, 1, 1, 1, 1 } },     { 192000, false, { 0, 1, 1, 1, 1, 1, 1 } },
        { 44100, true, { 1, 1, 1, 1, 1, 1, 1 } },       { 48000, true, { 1, 1, 1, 1, 1, 1, 1 } },
        { 88200, true, { 1, 1, 1, 1, 1, 1, 1 } },       { 96000, true, { 1, -1, -1, -1, -1, -1, -1 } },
        { 176400, true, { 1, 1, 1, 1, 1, 1, 1 } },      { 192000, true, { 1, 1, 1, 1, 1, 1, 1 } },
    };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& row : rows)
        {
            int n = static_cast<int> (std::lround (0.4 * row.rate));
            if (row.crossFadeCurve && n % 2 != 0)
                ++n;
            const float slope = static_cast<float> (row.crossFadeCurve ? -1.0 / n : -1.0 / (n - 1));
            const double nominal = row.crossFadeCurve ? 1.0 / n : 0.0;
            GuardedArray d (n, 0);
            ASSERT_EQ (tv::vectorRamp (d.data(), n, 1.0f, slope), tv::ok);
            const float end = d.get (n - 1);
            const int sign = end < 0.0f ? -1 : (end > 0.0f ? 1 : 0);
            std::printf ("[   INFO   ] fade end, %s, class %d, %6d Hz, length %5d: %+.3e (nominal %.3e, %s)\n",
                         row.crossFadeCurve ? "cross-fade curve" : "1 down to 0     ", static_cast<int> (cls), row.rate, n,
                         static_cast<double> (end), nominal, sign < 0 ? "below 0" : (sign > 0 ? "above 0" : "exactly 0"));
            EXPECT_LE (std::fabs (end - nominal), rampTolerance (n - 1, n, 0, 1.0f, slope)) << "class " << cls << " rate " << row.rate;
            EXPECT_EQ (sign, row.sign[cls]) << "class " << cls << " rate " << row.rate << (row.crossFadeCurve ? " curve" : "") << " end " << end;

            float root = 0.0f, clamped = end < 0.0f ? 0.0f : end, clampedRoot = -1.0f;
            EXPECT_EQ (tv::vectorSqrt (&end, &root, 1), end < 0.0f ? tv::sqrtOfNegative : tv::ok);
            EXPECT_EQ (std::isnan (root), end < 0.0f) << "class " << cls << " rate " << row.rate;
            ASSERT_EQ (tv::vectorSqrt (&clamped, &clampedRoot, 1), tv::ok);
            EXPECT_GE (clampedRoot, 0.0f) << "class " << cls << " rate " << row.rate;
        }
    }
}

TEST (Ramp, StatusesPointersBeforeLengthsAndNothingWritten)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        EXPECT_EQ (tv::vectorRamp (nullptr, 4, 0.0f, 1.0f), tv::nullPointer) << "class " << cls;
        EXPECT_EQ (tv::vectorRamp (nullptr, 0, 0.0f, 1.0f), tv::nullPointer) << "class " << cls;
        EXPECT_EQ (tv::vectorRamp (nullptr, -1, 0.0f, 1.0f), tv::nullPointer) << "class " << cls;
        for (int n : { 0, -1, -1000 })
        {
            GuardedArray d (4, 0);
            EXPECT_EQ (tv::vectorRamp (d.data(), n, 0.0f, 1.0f), tv::badLength) << "class " << cls << " n " << n;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (d.bits (i), guardPattern) << "class " << cls << " n " << n;
        }
    }
}

TEST (HammingWindow, EveryClassMatchesScalarReference)
{
    // Tolerance: the weight's recurrence (rotation in class 0, a two-step Chebyshev recurrence in
    // the others) drifts by a few double ulps per step, far below float; the weight is rounded
    // to float (classes 1 to 6) and the product rounded once more, so each result lies within
    // 2 x 2^-24 relative of the double product x w[k], plus 1e-9 |x| for the recurrence's drift
    // (about k^2 double ulps at k = 2048) and the smallest subnormal for subnormal products.
    int failures = 0;
    std::vector<int> lengths { 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33, 64, 255, 1003, 4096, 4097 };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : { 0, 4, 8, 12, 20, 2 })
                for (bool inPlace : { false, true })
                {
                    GuardedArray s (n, (offset * 3 + 8) % 64 & ~3), d (n, offset);
                    fillRandom (s, 40u + n + offset);
                    for (int i = 0; i < n; ++i)
                        if (std::isinf (s.get (i)) || std::fabs (s.get (i)) > 1.0e30f)
                            s.set (i, 0.5f);
                    std::vector<float> source (n);
                    for (int i = 0; i < n; ++i)
                        source[i] = s.get (i);
                    GuardedArray& out = inPlace ? s : d;
                    if (tv::vectorHammingWindow (s.data(), out.data(), n) != tv::ok)
                    {
                        ADD_FAILURE() << "class " << cls << " n " << n << ": status";
                        continue;
                    }
                    for (int i = 0; i < n; ++i)
                    {
                        const double expected = static_cast<double> (source[i]) * WindowReference::weight (i, n);
                        const double tolerance = 2.0 * floatEpsilon * std::fabs (expected) + 1.0e-9 * std::fabs (source[i]) + 1.5e-45;
                        const double error = std::fabs (static_cast<double> (out.get (i)) - expected);
                        if (! (error <= tolerance) && ++failures <= 20)
                            ADD_FAILURE() << "vectorHammingWindow class " << cls << " row {n " << n << ", offset " << offset
                                          << (inPlace ? ", in place" : "") << "} index " << i << ": got " << out.get (i)
                                          << ", expected " << expected;
                    }
                    EXPECT_EQ (out.guardDamage(), "") << "class " << cls << " n " << n;
                }
    }
    EXPECT_EQ (failures, 0);
}

TEST (HammingWindow, SymmetricMiddleCopiedAndInPlaceEqual)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 3, 4, 5, 6, 7, 33, 1003, 1024 })
        {
            std::vector<float> ones (n, 1.0f), w (n), same (n, 1.0f);
            ASSERT_EQ (tv::vectorHammingWindow (ones.data(), w.data(), n), tv::ok);
            ASSERT_EQ (tv::vectorHammingWindow (same.data(), same.data(), n), tv::ok);
            for (int k = 0; k < n; ++k)
            {
                ASSERT_EQ (bitsOf (w[k]), bitsOf (w[n - 1 - k])) << "class " << cls << " n " << n << " k " << k;
                ASSERT_EQ (bitsOf (w[k]), bitsOf (same[k])) << "class " << cls << " n " << n << " in place, k " << k;
            }
            if (n % 2 == 1)
            {
                std::vector<float> s (n, 0.3f), d (n);
                s[(n - 1) / 2] = 1.2345678f;
                ASSERT_EQ (tv::vectorHammingWindow (s.data(), d.data(), n), tv::ok);
                EXPECT_EQ (bitsOf (d[(n - 1) / 2]), bitsOf (1.2345678f)) << "class " << cls << " n " << n;
            }
        }
        std::vector<float> ones (4, 1.0f), w (4);
        ASSERT_EQ (tv::vectorHammingWindow (ones.data(), w.data(), 3), tv::ok);
        EXPECT_EQ (w[0], static_cast<float> (0.54 - 0.46)) << "class " << cls;
        EXPECT_EQ (w[1], 1.0f) << "class " << cls;
        EXPECT_EQ (w[2], static_cast<float> (0.54 - 0.46)) << "class " << cls;
        ASSERT_EQ (tv::vectorHammingWindow (ones.data(), w.data(), 4), tv::ok);
        EXPECT_NEAR (w[0], 0.08f, 1.0e-7f) << "class " << cls;
        EXPECT_NEAR (w[1], 0.77f, 1.0e-7f) << "class " << cls;
        EXPECT_NEAR (w[2], 0.77f, 1.0e-7f) << "class " << cls;
        EXPECT_NEAR (w[3], 0.08f, 1.0e-7f) << "class " << cls;
    }
}

TEST (HammingWindow, StatusesAndMinimumLengthThree)
{
    struct Row
    {
        bool src, dst;
        int n;
        tv::VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = { { false, true, 2, tv::nullPointer }, { true, false, 2, tv::nullPointer }, { false, false, 5, tv::nullPointer },
                         { false, true, 0, tv::nullPointer }, { true, true, 2, tv::badLength }, { true, true, 1, tv::badLength },
                         { true, true, 0, tv::badLength }, { true, true, -3, tv::badLength }, { true, true, 3, tv::ok } };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
        {
            GuardedArray s (4, 0), d (4, 0);
            for (int i = 0; i < 4; ++i)
                s.set (i, 1.0f);
            const auto& row = rows[r];
            EXPECT_EQ (tv::vectorHammingWindow (row.src ? s.data() : nullptr, row.dst ? d.data() : nullptr, row.n), row.expected)
                << "class " << cls << " row " << r;
            for (int i = 0; i < 4 && row.expected != tv::ok; ++i)
                EXPECT_EQ (d.bits (i), guardPattern) << "class " << cls << " row " << r;
        }
    }
}
