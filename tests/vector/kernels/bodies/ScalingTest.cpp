/*
 * Checks the vector library's multiply-by-constant, add-product and square entry points, for each
 * supported processor class, against scalar references that must agree bit for bit, NaN results
 * excepted. The broad tests pass lists of lengths, offsets and constants to runTable, which runs
 * runRow on each combination, out of place and in place. runRow computes its expected bits through
 * referenceBits, makes the library call through call, and hands back an empty string on success.
 * The remaining tests use hand-picked values for copies, zero fills, special values, rounding and
 * status codes.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
// Any NaN matches any other NaN, whatever its sign or payload. All else is compared by bits, so -0
// does not match +0.
bool sameResult (std::uint32_t got, std::uint32_t expected)
{
    return got == expected || (std::isnan (floatOf (got)) && std::isnan (floatOf (expected)));
}

// clang-format off
enum class Entry { multiplyConstant, addProductConstant, square };
// Indexed by the Entry value cast to int, so the names must keep the order of the enumerators:
// square is 2 and takes the third name.
const char* entryNames[] = { "vectorMultiplyConstant", "vectorAddProductConstant", "vectorSquare" };
// clang-format on

std::uint32_t referenceBits (Entry entry, ProcessorClass cls, float s, float c, float sd)
{
    switch (entry)
    {
        case Entry::multiplyConstant:
            if (c == 1.0f)
                return bitsOf (s);
            // True for -0 as well, so either zero expects +0 in each element, even where the
            // source is NaN, infinite or negative.
            if (c == 0.0f)
                return 0u;
            // The product of two 24-bit significands fits in a double's 53 bits, so it is exact
            // there and the cast is the only rounding.
            return bitsOf (static_cast<float> (static_cast<double> (s) * c));
        case Entry::addProductConstant:
            // The fused form rounds once, after the addition; the other classes round the product
            // to float and then the sum.
            if (cls == tv::avx2)
                return bitsOf (std::fmaf (s, c, sd));
            return bitsOf (static_cast<float> (static_cast<double> (sd) + static_cast<float> (static_cast<double> (s) * c)));
        case Entry::square:
            return bitsOf (static_cast<float> (static_cast<double> (s) * s));
    }
    return 0;
}

// Gives the three entry points one signature for the tables. Square has no constant, so c is
// ignored there.
tv::VectorStatus call (Entry entry, const float* s, float c, float* d, int n)
{
    switch (entry)
    {
        case Entry::multiplyConstant: return tv::vectorMultiplyConstant (s, c, d, n);
        case Entry::addProductConstant: return tv::vectorAddProductConstant (s, c, d, n);
        case Entry::square: return tv::vectorSquare (s, d, n);
    }
    return tv::ok;
}

// Returns an empty string on success, otherwise a description of the first failure: a bad status,
// then a wrong element, then damage around the output.
std::string runRow (Entry entry, ProcessorClass cls, int n, int dstOffset, int srcOffset, float c, bool inPlace)
{
    GuardedArray s (n, inPlace ? dstOffset : srcOffset), d (n, dstOffset);
    // The seeds depend on length and offsets but not on the class or the constant, so each class
    // is asked for the same row.
    fillRandom (s, 300u + n * 64u + dstOffset);
    fillRandom (d, 500u + n * 64u + srcOffset);
    GuardedArray& out = inPlace ? s : d;
    std::vector<std::uint32_t> expected (n);
    // The expected bits must be taken before the call, which overwrites the destination and, in
    // place, the source too. In place, out is s, so the accumulation expects s x c + s.
    for (int i = 0; i < n; ++i)
        expected[i] = referenceBits (entry, cls, s.get (i), c, out.get (i));
    const auto status = call (entry, s.data(), c, out.data(), n);
    if (status != tv::ok)
        return "status " + std::to_string (status);
    for (int i = 0; i < n; ++i)
        if (! sameResult (out.bits (i), expected[i]))
            return "index " + std::to_string (i) + ": got " + hexBits (out.bits (i)) + ", expected " + hexBits (expected[i]);
    return out.guardDamage();
}

void runTable (const std::vector<Entry>& entries, const std::vector<int>& lengths, const std::vector<int>& offsets,
               const std::vector<float>& constants)
{
    int failures = 0;
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (auto entry : entries)
            for (int n : lengths)
                for (int offset : offsets)
                    for (float c : constants)
                        for (bool inPlace : { false, true })
                        {
                            // Gives source and destination different alignments: destination
                            // offset 0 pairs with 12, and 4 with 40. The mask keeps the source on
                            // a 4-byte boundary even when the destination is not: 2 gives 26, then
                            // 24.
                            const int srcOffset = (offset * 7 + 12) % 64 & ~3;
                            const auto failure = runRow (entry, cls, n, offset, srcOffset, c, inPlace);
                            // The count rises for each failing row, but only the first 20 are
                            // printed; the final check still shows the total.
                            if (! failure.empty() && ++failures <= 20)
                                ADD_FAILURE() << entryNames[static_cast<int> (entry)] << " class " << cls << " row {n " << n
                                              << ", dst offset " << offset << ", src offset " << srcOffset << ", c " << c
                                              << (inPlace ? ", in place" : "") << "}: " << failure;
                        }
    }
    EXPECT_EQ (failures, 0);
}
} // namespace

TEST (Scaling, EveryClassMatchesScalarReference)
{
    runTable ({ Entry::multiplyConstant, Entry::addProductConstant }, elementLengths(), elementOffsets(),
              { 0.7f, -3.25f, 1.0f, 0.0f, -0.0f, 1.0e-30f });
    // Square ignores the constant, so one value is enough; more would only repeat the same rows.
    runTable ({ Entry::square }, elementLengths(), elementOffsets(), { 0.0f });
}

TEST (Scaling, LargeEveryClassMatchesScalarReference)
{
    // Just above 4,096 (prefetching squares), 131,080 (streaming products), 524,288 (streaming squares).
    runTable ({ Entry::multiplyConstant, Entry::addProductConstant, Entry::square }, { 4097, 4110, 131083, 131100, 524291 },
              { 0, 4, 16, 28, 2 }, { 0.37f });
}

TEST (Scaling, MultiplyConstantOneCopiesAndZeroFills)
{
    const int n = 67;
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        GuardedArray s (n, 4);
        fillRandom (s, 77);
        // Multiplying would not do for a constant of 1: this is a signalling NaN, and arithmetic
        // would quiet it to 0x7fe12345.
        s.setBits (3, 0x7fa12345u);  // NaN payloads and signs of zero survive a constant of 1
        s.setBits (4, 0xffc00001u);
        s.set (5, -0.0f);
        s.set (6, std::numeric_limits<float>::infinity());
        for (float c : { 1.0f, 0.0f, -0.0f })
        {
            GuardedArray d (n, 8);
            ASSERT_EQ (tv::vectorMultiplyConstant (s.data(), c, d.data(), n), tv::ok) << "class " << cls << " c " << c;
            // Compared as bits because a NaN never equals itself as a float, and -0 would pass for
            // +0.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (d.bits (i), c == 1.0f ? s.bits (i) : 0u) << "class " << cls << " c " << c << " index " << i;
            EXPECT_EQ (d.guardDamage(), "") << "class " << cls;
        }
        GuardedArray copy (n, 4);
        for (int i = 0; i < n; ++i)
            copy.setBits (i, s.bits (i));
        ASSERT_EQ (tv::vectorMultiplyConstant (copy.data(), 1.0f, copy.data(), n), tv::ok);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (copy.bits (i), s.bits (i)) << "class " << cls << " in place, index " << i;

        // A NaN constant equals neither 1 nor 0, so it must take neither the copy nor the zero
        // fill.
        GuardedArray d (n, 0);
        ASSERT_EQ (tv::vectorMultiplyConstant (s.data(), std::numeric_limits<float>::quiet_NaN(), d.data(), n), tv::ok);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (std::isnan (d.get (i))) << "class " << cls << " NaN constant, index " << i;
    }
}

TEST (Scaling, AccumulationSpecialValues)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        const int n = 40;
        std::vector<float> s (n, 2.0f), sd (n, 1.0f);
        s[5] = std::numeric_limits<float>::infinity();
        s[33] = std::numeric_limits<float>::quiet_NaN();
        // A constant of 0 may not be treated as leaving the destination alone: infinity x 0 and
        // NaN x 0 are NaN, while 2 x 0 + 1 stays 1.
        ASSERT_EQ (tv::vectorAddProductConstant (s.data(), 0.0f, sd.data(), n), tv::ok);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (std::isnan (sd[i]), i == 5 || i == 33) << "class " << cls << " c 0, index " << i;
        std::vector<float> acc (n, 1.0f);
        ASSERT_EQ (tv::vectorAddProductConstant (s.data(), 1.0f, acc.data(), n), tv::ok);
        EXPECT_EQ (acc[0], 3.0f) << "class " << cls;
        EXPECT_EQ (acc[39], 3.0f) << "class " << cls;
    }
}

TEST (Scaling, AccumulationRoundsOnceOnlyInClass6)
{
    // 1 + 2^-12 squared needs 25 bits: the fused and the rounded-product results differ.
    const float x = 1.0f + 1.0f / 4096.0f, sd0 = -1.0f;
    // The exact square is 1 + 2^-11 + 2^-24. Fused, subtracting 1 leaves 2^-11 + 2^-24; rounding
    // the product first is a tie that goes to even, drops the 2^-24 and leaves 2^-11.
    const float fused = std::fmaf (x, x, sd0);
    const float twice = sd0 + static_cast<float> (static_cast<double> (x) * x);
    ASSERT_NE (bitsOf (fused), bitsOf (twice));
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // Each index must round the same way at each length, so leftover elements may not be
        // computed differently from those in full vectors.
        for (int n : { 1, 8, 16, 40, 100 })
        {
            std::vector<float> s (n, x), sd (n, sd0);
            ASSERT_EQ (tv::vectorAddProductConstant (s.data(), x, sd.data(), n), tv::ok);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (bitsOf (sd[i]), bitsOf (cls == tv::avx2 ? fused : twice)) << "class " << cls << " n " << n << " index " << i;
        }
    }
}

TEST (Scaling, SquareOfNegativeZeroAndNaN)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 1, 7, 33, 100 })
        {
            std::vector<float> s (n, -0.0f), d (n, 5.0f);
            s[n - 1] = std::numeric_limits<float>::quiet_NaN();
            ASSERT_EQ (tv::vectorSquare (s.data(), d.data(), n), tv::ok);
            // The square of -0 is +0, which only a bit comparison can tell from -0. The last
            // element holds the NaN and is checked apart; for n = 1 this loop does not run.
            for (int i = 0; i + 1 < n; ++i)
                ASSERT_EQ (bitsOf (d[i]), 0u) << "class " << cls << " n " << n << " index " << i;
            EXPECT_TRUE (std::isnan (d[n - 1])) << "class " << cls << " n " << n;
        }
    }
}

// Rows with both a null pointer and a bad length expect nullPointer, which fixes the order of the
// checks. Constants 0 and 1 appear with bad lengths so that the fill and copy cases must validate
// too.
TEST (Scaling, StatusesPointersBeforeLengthsAndNothingWritten)
{
    struct Row
    {
        bool src, dst;
        int n;
        float c;
        tv::VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = {
        { false, true, 4, 0.0f, tv::nullPointer }, { false, true, 0, 1.0f, tv::nullPointer },
        { true, false, -1, 2.0f, tv::nullPointer }, { true, true, 0, 0.0f, tv::badLength },
        { true, true, -1, 1.0f, tv::badLength }, { true, true, 0, 3.0f, tv::badLength },
    };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (auto entry : { Entry::multiplyConstant, Entry::addProductConstant, Entry::square })
            for (std::size_t r = 0; r < std::size (rows); ++r)
            {
                // Fresh arrays for each row keep a write in one row from showing up in another.
                GuardedArray s (4, 0), d (4, 0);
                const auto& row = rows[r];
                EXPECT_EQ (call (entry, row.src ? s.data() : nullptr, row.c, row.dst ? d.data() : nullptr, row.n), row.expected)
                    << entryNames[static_cast<int> (entry)] << " class " << cls << " row " << r;
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ (d.bits (i), guardPattern) << entryNames[static_cast<int> (entry)] << " class " << cls << " row " << r;
            }
    }
}
