#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
constexpr double floatEpsilon = 1.0 / 16777216.0;  // 2^-24
constexpr double doubleEpsilon = 1.0 / 9007199254740992.0;  // 2^-53

void fillModerate (GuardedArray& a, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> moderate (-8.0f, 8.0f);
    std::uniform_int_distribution<int> pick (0, 31);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const int p = pick (rng);
        a.set (i, p == 0 ? 1.0e6f : (p == 1 ? -0.0f : (p == 2 ? 1.0e-40f : moderate (rng))));
    }
}

/** Tolerance, relative to the mean m and the mean magnitude a = sum |x| / n:
    - class 0 rounds the mean once: 2^-24 |m|; classes 1 to 6 round the sum to float first:
      2 x 2^-24 |m|;
    - any order of double additions errs by at most n x 2^-53 x a (and so does the reference);
    - the fast summation (hint 1) adds in float within blocks: at most 2,048 additions per lane
      and 16 to fold, each within 2^-24 of the running magnitude: (2,064 x 2^-24) x a. */
double meanTolerance (ProcessorClass cls, int n, double m, double a, bool fast)
{
    const double rounding = (cls == tv::sse2 ? 1.0 : 2.0) * floatEpsilon * std::fabs (m);
    const double summation = 2.0 * n * doubleEpsilon * a + (fast && cls != tv::sse2 ? 2064.0 * floatEpsilon * a : 0.0);
    return rounding + summation + 1.5e-45;
}
} // namespace

TEST (Mean, EveryClassMatchesScalarReference)
{
    int failures = 0;
    auto lengths = elementLengths();
    for (int n : { 4096, 8193, 40000 })
        lengths.push_back (n);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : { 0, 4, 8, 12, 16, 20, 24, 28, 2 })
                for (int hint : { 2, 0, 1 })
                {
                    GuardedArray s (n, offset);
                    fillModerate (s, 3u + n * 64u + offset);
                    double sum = 0.0, magnitude = 0.0;
                    for (int i = 0; i < n; ++i)
                        sum += s.get (i), magnitude += std::fabs (s.get (i));
                    const double expected = sum / n;
                    float mean = -1.0f;
                    const auto status = tv::vectorMean (s.data(), n, &mean, hint);
                    const double error = std::fabs (static_cast<double> (mean) - expected);
                    if ((status != tv::ok || ! (error <= meanTolerance (cls, n, expected, magnitude / n, hint == 1))) && ++failures <= 20)
                        ADD_FAILURE() << "vectorMean class " << cls << " row {n " << n << ", offset " << offset << ", hint " << hint
                                      << "}: status " << status << ", got " << mean << ", expected " << expected;
                }
    }
    EXPECT_EQ (failures, 0);
}

TEST (Mean, LengthOneIsExact)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int offset : { 0, 4, 8, 2 })
            for (float v : { 0.1f, -3.0e38f, 1.0e-40f, -0.0f })
            {
                GuardedArray s (1, offset);
                s.set (0, v);
                float mean = 7.0f;
                ASSERT_EQ (tv::vectorMean (s.data(), 1, &mean, 2), tv::ok);
                EXPECT_EQ (mean, v) << "class " << cls << " offset " << offset;
            }
    }
}

TEST (Mean, DoubleSumKeepsCancellingTerms)
{
    // A float sum would lose both 1s against 1e8 and give 0.25 or 0.
    const float x[] = { 1.0e8f, 1.0f, -1.0e8f, 1.0f };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        float mean = 0.0f;
        ASSERT_EQ (tv::vectorMean (x, 4, &mean, 2), tv::ok);
        EXPECT_EQ (mean, 0.5f) << "class " << cls;
    }
}

TEST (Mean, ClassesOneToSixRoundTheSumBeforeDividing)
{
    // The sum 1 + 9 x 2^-27 is exact in double in any order. Divided in double it gives
    // 0.33333334; rounded to float first (1 + 2^-23) and then divided it gives 0.33333337.
    const float x[] = { 1.0f, static_cast<float> (9.0 / 134217728.0), 0.0f };
    const double sum = 1.0 + 9.0 / 134217728.0;
    const float divided = static_cast<float> (sum / 3.0);
    const float roundedFirst = static_cast<float> (static_cast<double> (static_cast<float> (sum)) / 3.0);
    ASSERT_NE (divided, roundedFirst);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        float mean = 0.0f;
        ASSERT_EQ (tv::vectorMean (x, 3, &mean, 2), tv::ok);
        EXPECT_EQ (mean, cls == tv::sse2 ? divided : roundedFirst) << "class " << cls;
    }
}

TEST (Mean, SumBeyondTheFloatRangeStillGivesItsMean)
{
    // Three elements of 3e38 sum to 9e38, beyond the float range: rounding that sum to float
    // first would give an infinite mean where the mean itself is 3e38.
    const float big = 3.0e38f;
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 3, 40, 1003 })
            for (float sign : { 1.0f, -1.0f })
            {
                std::vector<float> x (n, sign * big);
                float mean = 0.0f;
                ASSERT_EQ (tv::vectorMean (x.data(), n, &mean, 2), tv::ok);
                EXPECT_EQ (mean, sign * big) << "class " << cls << " n " << n;
            }
    }
}

TEST (Mean, StatusesPointersBeforeLengthsAndNothingWritten)
{
    struct Row
    {
        bool src, out;
        int n;
        tv::VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = { { false, true, 4, tv::nullPointer }, { true, false, 4, tv::nullPointer }, { false, false, 0, tv::nullPointer },
                         { true, false, -1, tv::nullPointer }, { true, true, 0, tv::badLength }, { true, true, -5, tv::badLength } };
    // clang-format on
    const float x[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
            for (int hint : { 1, 2 })
            {
                float mean = 42.0f;
                EXPECT_EQ (tv::vectorMean (rows[r].src ? x : nullptr, rows[r].n, rows[r].out ? &mean : nullptr, hint), rows[r].expected)
                    << "class " << cls << " row " << r << " hint " << hint;
                EXPECT_EQ (mean, 42.0f) << "class " << cls << " row " << r;
            }
    }
}
