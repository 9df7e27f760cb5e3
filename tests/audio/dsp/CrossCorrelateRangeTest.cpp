/*
 * Compares crossCorrelateRange with a plain double-precision sum over a window of lags, from a
 * single sample to lengths meant for its FFT path. A second test correlates noise with a shifted
 * copy of itself and looks for the peak at the shift. The last one passes bad arguments and
 * expects an error status with the output left as it was.
 */
#include "audio/dsp/CrossCorrelateRange.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
using tmvtest::noise;

/** Plain reference in double: source 2 counts as 0 outside its length. */
std::vector<double> reference (const std::vector<float>& a, const std::vector<float>& b, int m, int lowestLag)
{
    std::vector<double> c ((size_t) m, 0.0);
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < (int) a.size(); ++j)
        {
            // Output k holds lag lowestLag + k, which pairs a[j] with b[j + lag]. With lowestLag =
            // -4 and k = 0, j = 3 gives index -1 and adds nothing, while j = 4 reads b[0].
            const int index = j + lowestLag + k;
            if (index >= 0 && index < (int) b.size())
                c[(size_t) k] += (double) a[(size_t) j] * (double) b[(size_t) index];
        }
    return c;
}
} // namespace

TEST (CrossCorrelateRange, MatchesAPlainSumOnBothPaths)
{
    // clang-format off
    struct Row { const char* name; int length1, length2, m, lowestLag; };
    // In the third row the lags run from -25 to 24, but 16 samples overlap only from -15 to 15, so
    // outputs 0 to 9 and 41 to 49 must be 0.
    const Row rows[] = {
        { "one lag, one sample", 1, 1, 1, 0 },
        { "short direct, negative lags", 37, 41, 9, -4 },
        { "lags beyond both ends give 0", 16, 16, 50, -25 },
        { "unequal lengths", 300, 120, 40, -100 },
        { "long enough for the FFT path", 2000, 2000, 1000, -300 },
        { "detector's shape at a low rate", 3000, 3000, 640, -240 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto a = noise (row.length1, 11);
        const auto b = noise (row.length2, 12);
        // Four extra NaN slots follow the m results; a write past the end would replace one of
        // them with a number.
        std::vector<float> c ((size_t) row.m + 4, std::nanf (""));

        const auto status = crossCorrelateRange (c.data(), row.m, row.lowestLag, a.data(), row.length1, b.data(), row.length2);
        ASSERT_EQ (status, vector::ok);

        const auto expected = reference (a, b, row.m, row.lowestLag);
        // Starting at 1 keeps the tolerance above zero even when the expected sums are all tiny or
        // 0.
        double peak = 1.0;
        for (auto x : expected)
            peak = juce::jmax (peak, std::abs (x));

        // Error relative to the magnitude of the sums (the FFT path spreads rounding over all lags).
        const double tolerance = 1.0e-5 * peak * std::sqrt ((double) juce::jmax (row.length1, row.length2));
        for (int k = 0; k < row.m; ++k)
            ASSERT_NEAR (c[(size_t) k], expected[(size_t) k], tolerance) << "lag index " << k;
        for (int k = row.m; k < row.m + 4; ++k)
            ASSERT_TRUE (std::isnan (c[(size_t) k])) << "guard " << k << " written";
    }
}

TEST (CrossCorrelateRange, DelayedCopyPeaksAtItsDelay)
{
    // clang-format off
    struct Row { int n, delay, m, lowestLag; };
    // The expected peak index is delay - lowestLag: 27, 198 and 120 for the three rows.
    const Row rows[] = { { 500, 7, 40, -20 }, { 4000, 48, 400, -150 }, { 4000, -30, 400, -150 } };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.delay);
        const auto a = noise (row.n, 3);
        std::vector<float> b ((size_t) row.n, 0.0f);
        // Samples shifted in from outside a stay 0: a delay of 48 leaves the first 48 of b silent,
        // and -30 leaves the last 30 silent.
        for (int i = 0; i < row.n; ++i)
            if (i - row.delay >= 0 && i - row.delay < row.n)
                b[(size_t) i] = a[(size_t) (i - row.delay)];

        std::vector<float> c ((size_t) row.m);
        ASSERT_EQ (crossCorrelateRange (c.data(), row.m, row.lowestLag, a.data(), row.n, b.data(), row.n), vector::ok);

        int best = 0;
        for (int k = 1; k < row.m; ++k)
            if (c[(size_t) k] > c[(size_t) best])
                best = k;
        EXPECT_EQ (best + row.lowestLag, row.delay);
    }
}

TEST (CrossCorrelateRange, BadArgumentsAreReturnedAndWriteNothing)
{
    const auto a = noise (16, 1);
    // clang-format off
    struct Row { const char* name; const float* source; int length, m; vector::VectorStatus expected; };
    const Row rows[] = {
        { "null source", nullptr, 16, 4, vector::nullPointer },
        { "zero length", a.data(), 0, 4, vector::badLength },
        { "zero lags", a.data(), 16, 0, vector::badLength },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The fill value is neither 0 nor a likely result, so even a call that merely cleared the
        // output would be noticed.
        std::vector<float> c (4, 7.0f);
        EXPECT_EQ (crossCorrelateRange (c.data(), row.m, 0, row.source, row.length, a.data(), 16), row.expected);
        for (auto x : c)
            EXPECT_EQ (x, 7.0f);
    }
}
