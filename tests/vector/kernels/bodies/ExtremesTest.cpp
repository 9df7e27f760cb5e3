/*
 * Checks maximum, maximum with index, and combined minimum and maximum for each supported
 * processor class against a plain left-to-right scan. The main sweep fills an array with tie-heavy
 * values, may plant one clear maximum, and compares all three functions with that scan. Further
 * tests use hand-made data for tied maxima, infinities, single elements and an omitted index. The
 * last one checks which status wins when arguments are bad and that the outputs then stay
 * untouched.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
/** The plain rule: s[0] seeds; strictly greater replaces the maximum, strictly smaller the
    minimum; ties keep the first index. */
struct Reference
{
    // The index belongs to the maximum; the position of the minimum is not tracked.
    float min, max;
    int index;
};

Reference reference (const GuardedArray& s, int n)
{
    // Element 0 is read unconditionally, so n must be at least 1.
    Reference r { s.get (0), s.get (0), 0 };
    for (int i = 1; i < n; ++i)
    {
        const float x = s.get (i);
        // For 3, 7, 7, 1 the maximum moves to 7 at index 1; the second 7 is not greater, so the
        // index stays 1.
        if (x > r.max)
            r.max = x, r.index = i;
        if (r.min > x)
            r.min = x;
    }
    return r;
}

/** Values from a small set, so that ties are frequent and land in different lanes and chunks. */
void fillTies (GuardedArray& a, std::uint32_t seed, int levels)
{
    std::mt19937 rng (seed);
    // The bounds are inclusive, hence levels - 1. Three levels give -3.0, -2.5 and -2.0; a
    // thousand reach 496.5, still below the planted 1000. Halves are exact in float and zero comes
    // out as +0, so equal values also have equal bits.
    std::uniform_int_distribution<int> pick (0, levels - 1);
    for (std::size_t i = 0; i < a.size(); ++i)
        a.set (i, static_cast<float> (pick (rng)) * 0.5f - 3.0f);
}

// Runs the three functions on one generated array and returns an empty string or the failure text.
// A negative plantMaxAt means no planted maximum.
std::string runRow (int n, int offset, std::uint32_t seed, int levels, int plantMaxAt)
{
    GuardedArray s (n, offset);
    fillTies (s, seed, levels);
    // Positions derived from n can fall outside a short array: n - 5 is -4 for n = 1. Such rows
    // run with the tie data alone.
    if (plantMaxAt >= 0 && plantMaxAt < n)
        s.set (plantMaxAt, 1000.0f);
    const auto r = reference (s, n);
    float mx = -1.0f, mn = -1.0f, mx2 = -1.0f, mx3 = -1.0f;
    // No element has index -1, so an index that was never written cannot pass.
    std::int32_t k = -1;
    // The calls are chained, so the first bad status skips the rest and no value is compared.
    if (tv::vectorMax (s.data(), n, &mx) != tv::ok || tv::vectorMaxIndex (s.data(), n, &mx2, &k) != tv::ok
        || tv::vectorMinMax (s.data(), n, &mn, &mx3) != tv::ok)
        return "status";
    if (bitsOf (mx) != bitsOf (r.max))
        return "vectorMax " + std::to_string (mx) + ", expected " + std::to_string (r.max);
    if (bitsOf (mx2) != bitsOf (r.max) || k != r.index)
        return "vectorMaxIndex " + std::to_string (mx2) + " at " + std::to_string (k) + ", expected " + std::to_string (r.max) + " at "
               + std::to_string (r.index);
    if (bitsOf (mn) != bitsOf (r.min) || bitsOf (mx3) != bitsOf (r.max))
        return "vectorMinMax " + std::to_string (mn) + ", " + std::to_string (mx3) + ", expected " + std::to_string (r.min) + ", "
               + std::to_string (r.max);
    // These functions only read the array, so damaged guards would mean a stray write.
    return s.guardDamage();
}
} // namespace

TEST (Extremes, EveryClassEqualsThePlainRule)
{
    int failures = 0;
    // The extra lengths lie around 2048 and 4096, including 8 and 9 elements past each, where a
    // block ends and a short remainder follows.
    auto lengths = elementLengths();
    for (int n : { 2047, 2048, 2049, 2056, 2057, 4096, 4104, 4105, 6200 })
        lengths.push_back (n);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 44, 60, 2, 33 })
                for (int levels : { 3, 1000 })
                    for (int plant : { -1, 0, n - 1, n / 2, 3, n - 5 })
                    {
                        // The planted position is not part of the seed, so all plants for one
                        // length, offset and level count work on the same background. Offsets 2
                        // and 33 put the floats off their natural 4-byte alignment.
                        const auto failure = runRow (n, offset, 17u + n * 64u + offset + levels, levels, plant);
                        if (! failure.empty() && ++failures <= 20)
                            ADD_FAILURE() << "class " << cls << " row {n " << n << ", offset " << offset << ", levels " << levels
                                          << ", maximum planted at " << plant << "}: " << failure;
                    }
    }
    EXPECT_EQ (failures, 0);
}

TEST (Extremes, FirstIndexOfTiedMaxima)
{
    struct Row
    {
        const char* name;
        // Each row needs first < second < n, because the test expects first as the answer.
        int n, first, second;  // the tied maximum sits at both positions
    };
    // clang-format off
    const Row rows[] = {
        { "adjacent", 4, 1, 2 },         { "different lanes", 40, 5, 30 },    { "different chunks", 5000, 100, 2500 },
        { "set-aside tail", 4104, 4100, 4102 }, { "chunk and tail", 4104, 2000, 4103 }, { "first and last", 35, 0, 34 },
        { "masked first step", 100, 1, 7 },  { "masked last step", 101, 96, 100 },
    };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& row : rows)
            for (int offset : { 0, 4, 8, 12, 20, 28 })
            {
                GuardedArray s (row.n, offset);
                // The background repeats 0 to 12, so the two 77s are the only maxima.
                for (int i = 0; i < row.n; ++i)
                    s.set (i, static_cast<float> (i % 13));
                // In the "different chunks" row, for example, 77 stands at 100 and 2500 and the
                // result must be 100, whichever part of the kernel finds each one.
                s.set (row.first, 77.0f);
                s.set (row.second, 77.0f);
                float m = 0.0f;
                std::int32_t k = -1;
                ASSERT_EQ (tv::vectorMaxIndex (s.data(), row.n, &m, &k), tv::ok);
                EXPECT_EQ (m, 77.0f) << "class " << cls << " row " << row.name << " offset " << offset;
                EXPECT_EQ (k, row.first) << "class " << cls << " row " << row.name << " offset " << offset;
            }
        // The same rule on a plain four-element array, too short for long vector steps.
        const float small[] = { 3.0f, 7.0f, 7.0f, 1.0f };
        float m = 0.0f;
        std::int32_t k = -1;
        ASSERT_EQ (tv::vectorMaxIndex (small, 4, &m, &k), tv::ok);
        EXPECT_EQ (m, 7.0f) << "class " << cls;
        EXPECT_EQ (k, 1) << "class " << cls;
    }
}

TEST (Extremes, InfinitiesAndSingleElement)
{
    // Infinities expose a wrong starting value: a search for the maximum that began at the lowest
    // finite float would miss an array of -inf, and one for the minimum that began at the largest
    // would miss +inf. All elements tie, so the index must be 0.
    const float inf = std::numeric_limits<float>::infinity();
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 1, 7, 8, 9, 33, 34, 100, 4104 })
            for (float v : { -inf, inf })
            {
                std::vector<float> s (n, v);
                float mx = 0.0f, mn = 0.0f, mx2 = 0.0f;
                std::int32_t k = -1;
                ASSERT_EQ (tv::vectorMaxIndex (s.data(), n, &mx, &k), tv::ok);
                ASSERT_EQ (tv::vectorMinMax (s.data(), n, &mn, &mx2), tv::ok);
                EXPECT_EQ (mx, v) << "class " << cls << " n " << n;
                EXPECT_EQ (k, 0) << "class " << cls << " n " << n;
                EXPECT_EQ (mn, v) << "class " << cls << " n " << n;
                EXPECT_EQ (mx2, v) << "class " << cls << " n " << n;
            }
        // A negative single value shows that the result is seeded from the data and not from zero,
        // which would win as the maximum.
        const float one[] = { -2.5f };
        float mn = 0.0f, mx = 0.0f;
        std::int32_t k = -1;
        ASSERT_EQ (tv::vectorMinMax (one, 1, &mn, &mx), tv::ok);
        ASSERT_EQ (tv::vectorMaxIndex (one, 1, &mx, &k), tv::ok);
        EXPECT_EQ (mn, -2.5f);
        EXPECT_EQ (mx, -2.5f);
        EXPECT_EQ (k, 0);
    }
}

TEST (Extremes, NullIndexWritesOnlyTheMaximum)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        std::vector<float> s (50);
        // 7 and 50 share no factor, so the values are 0 to 49 in mixed order, each once, with 49
        // at i = 7.
        for (int i = 0; i < 50; ++i)
            s[i] = static_cast<float> ((i * 7) % 50);
        float m = 0.0f;
        // The index pointer is optional, unlike the pointer for the maximum.
        EXPECT_EQ (tv::vectorMaxIndex (s.data(), 50, &m, nullptr), tv::ok) << "class " << cls;
        EXPECT_EQ (m, 49.0f) << "class " << cls;
        // A null index must not be reported as nullPointer here either: the bad length decides.
        EXPECT_EQ (tv::vectorMaxIndex (s.data(), 0, &m, nullptr), tv::badLength) << "class " << cls;
    }
}

TEST (Extremes, StatusesPointersBeforeLengthsAndNothingWritten)
{
    const float x[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 4, 0, -1 })
        {
            // Distinct marker values, none of them present in x, reveal a write to any output.
            float a = 42.0f, b = 43.0f;
            std::int32_t k = 44;
            const auto lengthStatus = n > 0 ? tv::ok : tv::badLength;
            EXPECT_EQ (tv::vectorMax (nullptr, n, &a), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMax (x, n, nullptr), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMaxIndex (nullptr, n, &a, &k), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMaxIndex (x, n, nullptr, &k), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMinMax (nullptr, n, &a, &b), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMinMax (x, n, nullptr, &b), tv::nullPointer) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorMinMax (x, n, &a, nullptr), tv::nullPointer) << "class " << cls << " n " << n;
            // Checked before the length calls, so this covers the valid output passed beside a
            // null one, such as b when the minimum pointer is null.
            EXPECT_EQ (a, 42.0f);
            EXPECT_EQ (b, 43.0f);
            EXPECT_EQ (k, 44);
            // With n = 4 and valid pointers the calls would succeed and write, so only the lengths
            // 0 and -1 are tried here.
            if (n <= 0)
            {
                EXPECT_EQ (tv::vectorMax (x, n, &a), lengthStatus) << "class " << cls << " n " << n;
                EXPECT_EQ (tv::vectorMaxIndex (x, n, &a, &k), lengthStatus) << "class " << cls << " n " << n;
                EXPECT_EQ (tv::vectorMinMax (x, n, &a, &b), lengthStatus) << "class " << cls << " n " << n;
                EXPECT_EQ (a, 42.0f);
                EXPECT_EQ (b, 43.0f);
                EXPECT_EQ (k, 44);
            }
        }
    }
}
