/*
 * Builds real-FFT plans through the init entries of the classes this processor supports, calls
 * some table builders directly, and compares what they wrote with values worked out here. Expected
 * table words come from a reference sine source, read as a cosine and sine for a fraction of the
 * circle, and are compared as bit patterns, so a difference in the last bit fails. A typical plan
 * test asks for the sizes, supplies memory, calls init and then reads the header, the table
 * offsets or the table words. Guarded buffers and sentinel values reveal writes outside the
 * permitted range. The tests share no state.
 */
#include "RealFftPlanModel.h"

#include "vector/fft/plan/RealFftQuarterSine.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/dispatch/RealFft.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
using namespace tmvtest::fft;
using namespace tmvtest::fft::plan;

// The table covers a quarter circle in steps of 2 pi / 1024, so it needs 257 entries with both
// ends included. An entry must equal the double-precision sine rounded once to float; index 128 is
// pi / 4 and gives 0.70710677.
TEST (RealFftPlan, QuarterSineTableHoldsRoundedSines)
{
    for (int j = 0; j <= 256; ++j)
        EXPECT_EQ (bitsOf (tmv::vector::fft::quarterSineTable[j]), bitsOf (static_cast<float> (std::sin (2.0 * M_PI * j / 1024.0))))
            << "index " << j;
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[0], 0.0f);
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[128], 0.70710677f);
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[256], 1.0f);
}

// Both builders must produce the same quarter wave as the reference and return the end of the
// table rounded up to 64 bytes. For order 11 that is 513 floats, 2052 bytes, so the returned end
// lies 2112 bytes in.
TEST (RealFftPlan, ComputedSineSourceAndItsEnd)
{
    for (int order : { 11, 12, 13, 16 })
    {
        const int n = 1 << order;
        // The floats take n + 4 bytes, and n is a multiple of 64 here, so n + 64 is exactly the
        // rounded size. A builder that runs past its returned end therefore leaves the buffer.
        GuardedBuffer buffer (static_cast<std::size_t> (n + 64), 0);
        for (auto builder : { class0::realFftBuildSineTable, class1::realFftBuildSineTable })
        {
            auto* end = builder (order, buffer.bytes());
            const auto expected = referenceSineSource (order);
            // The bound is inclusive because entry n / 4 holds the sine of pi / 2, the last point
            // of the quarter wave.
            for (int j = 0; j <= n / 4; ++j)
                ASSERT_EQ (bitsOf (buffer.floats()[j]), bitsOf (expected[static_cast<std::size_t> (j)])) << "order " << order << " index " << j;
            const auto written = static_cast<std::size_t> (4 * (n / 4 + 1));
            EXPECT_EQ (static_cast<std::size_t> (end - buffer.bytes()), (written + 63) / 64 * 64) << "order " << order;
            EXPECT_TRUE (buffer.intact()) << "order " << order;
        }
    }
}

// One worked builder call, with its arguments bound into the callable so that builders with
// different parameters run through the same loop.
struct TableExample
{
    const char* name;
    // Leading words of the table, not necessarily its full contents: the two-level row lists 10
    // words of a table that is far longer.
    std::vector<std::int32_t> expected;
    // clang-format off
    std::function<std::uint8_t* (std::uint8_t*)> build;
    // clang-format on
};

// The pair rows follow from reversing m - 2 bits and scaling by 4. For m = 5, three bits give the
// swaps 1-4 and 3-6, stored as 4, 16, 12, 24, then a zero, then the self-reversed 7, 5, 2 as 28,
// 20, 8, then a zero. The two-level row starts with four coarse entries, the 2-bit reversals times
// 64, and continues with 10-bit swaps such as 1-512, stored as 4, 2048.
TEST (RealFftPlan, BitReverseTablesMatchTheExamples)
{
    // clang-format off
    const TableExample examples[] = {
        { "pairs m=5", { 4, 16, 12, 24, 0, 28, 20, 8, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (5, p); } },
        { "pairs m=2", { 0, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (2, p); } },
        { "pairs m=3", { 0, 4, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (3, p); } },
        { "two-level m=14 G=6", { 0, 128, 64, 192, 4, 2048, 8, 1024, 12, 3072 },
          [] (std::uint8_t* p) { return class1::realFftBuildTwoLevelBitReverse (14, 6, p); } },
    };
    // clang-format on
    for (const auto& example : examples)
    {
        // Large enough for the longest example, the two-level table with 4 coarse words and 1025
        // swap slots, 4116 bytes before rounding.
        GuardedBuffer buffer (8192, 0);
        example.build (buffer.bytes());
        const auto* table = reinterpret_cast<const std::int32_t*> (buffer.bytes());
        for (std::size_t i = 0; i < example.expected.size(); ++i)
            EXPECT_EQ (table[i], example.expected[i]) << example.name << " index " << i;
        EXPECT_TRUE (buffer.intact()) << example.name;
    }

    // With m = 1 there are no bits left to reverse, so the builder must hand back its input
    // pointer and leave the buffer alone.
    GuardedBuffer small (64, 0);
    EXPECT_EQ (class0::realFftBuildBitReversePairs (1, small.bytes()), small.bytes());
    EXPECT_TRUE (small.intact());
}

// Derives both table formats from a plain bit reversal: class 0's list of swaps and class 1's
// direct index. The smallest size, m = 2, reverses zero bits and still has to write its
// terminators.
TEST (RealFftPlan, PairAndIndexTablesDescribeTheBitReversal)
{
    for (int m = 2; m <= 14; ++m)
    {
        // Both tables reverse m - 2 bits, which gives 2^(m - 2) positions.
        const int q = m - 2;
        const int count = 1 << q;
        GuardedBuffer pairs (static_cast<std::size_t> (4 * (count + 1)), 0);
        auto* end = class0::realFftBuildBitReversePairs (m, pairs.bytes());
        // The end is rounded up to 64 bytes: for m = 5 the 9 words take 36 bytes and the end lies
        // at 64.
        EXPECT_EQ (end - pairs.bytes(), (4 * (count + 1) + 63) / 64 * 64) << "m " << m;
        const auto* table = reinterpret_cast<const std::int32_t*> (pairs.bytes());

        std::vector<std::int32_t> expectedPairs;
        // Filled from the front, so the positions that reverse to themselves end up in descending
        // order, as the builder stores them.
        std::vector<std::int32_t> expectedSelf;
        // Position 0 is left out: it reverses to itself, and its value 0 serves as the end mark of
        // both lists.
        for (int k = 1; k < count; ++k)
        {
            const int r = static_cast<int> (reversed (static_cast<unsigned> (k), q));
            // Taking just k < r lists a swap once. Listing 4-1 as well as 1-4 would exchange the
            // two back again.
            if (k < r)
            {
                expectedPairs.push_back (4 * k);
                expectedPairs.push_back (4 * r);
            }
            else if (k == r)
                expectedSelf.insert (expectedSelf.begin(), 4 * k);
        }
        // Layout: swaps, zero, self-reversed positions, zero. A reader finds the end of either
        // list by its zero, so no counts are stored.
        std::vector<std::int32_t> expected = expectedPairs;
        expected.push_back (0);
        expected.insert (expected.end(), expectedSelf.begin(), expectedSelf.end());
        expected.push_back (0);
        // Swaps and self-reversed positions together use up the count - 1 nonzero positions, and
        // the two zeros bring the total to count + 1.
        ASSERT_EQ (expected.size(), static_cast<std::size_t> (count + 1)) << "m " << m;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (table[i], expected[i]) << "pairs m " << m << " index " << i;
        EXPECT_TRUE (pairs.intact()) << "m " << m;

        // The index format needs the same number of words: one per position plus a closing zero.
        GuardedBuffer index (static_cast<std::size_t> (4 * (count + 1)), 0);
        class1::realFftBuildBitReverseIndex (m, index.bytes());
        const auto* entries = reinterpret_cast<const std::int32_t*> (index.bytes());
        // Entry i is twice the reversed position, in natural order of i. For m = 5, entry 1 is 2 *
        // 4 = 8.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (entries[i], static_cast<std::int32_t> (2 * reversed (static_cast<unsigned> (i), q))) << "index m " << m << " entry " << i;
        EXPECT_EQ (entries[count], 0) << "m " << m;
        EXPECT_TRUE (index.intact()) << "m " << m;
    }
}

// Expected direction switches for one flag value. The test derives the scale factor itself from
// the flag and the order.
struct HeaderRow
{
    int flag;
    int scaleForward;
    int scaleInverse;
};

// Flag 1 scales the forward transform, 2 the inverse, 4 both and 8 neither. The orders include
// small plans without twiddle tables as well as ones that need an init buffer.
TEST (RealFftPlan, HeaderFieldsPerFlag)
{
    const HeaderRow rows[] = { { 1, 1, 0 }, { 2, 0, 1 }, { 4, 1, 1 }, { 8, 0, 0 } };
    for (const auto& c : realFftClassesWithKernels())
        for (int order : { 0, 3, 5, 6, 7, 10, 11, 13 })
            for (const auto& row : rows)
            {
                std::int32_t specBytes, initBytes, workBytes;
                ASSERT_EQ (c.getSize (order, row.flag, 0, &specBytes, &initBytes, &workBytes), ok);
                // The fill is nonzero, so a header field that init forgot to write does not pass
                // as zero or as a null pointer.
                std::vector<std::uint8_t> memory (static_cast<std::size_t> (specBytes), 0xEE);
                // The extra byte keeps the vector from being empty when no init memory is needed;
                // data() of an empty vector may be null.
                std::vector<std::uint8_t> init (static_cast<std::size_t> (initBytes + 1));
                RealFftSpec* spec = nullptr;
                ASSERT_EQ (c.init (&spec, order, row.flag, -321, memory.data(), init.data()), ok) << c.name << " order " << order;
                const auto n = static_cast<double> (1 << order);
                EXPECT_EQ (spec->kind, 6u);
                EXPECT_EQ (spec->order, order);
                EXPECT_EQ (spec->hint, -321);
                EXPECT_EQ (spec->scaleForward, row.scaleForward) << c.name << " flag " << row.flag;
                EXPECT_EQ (spec->scaleInverse, row.scaleInverse) << c.name << " flag " << row.flag;
                // Scaling both directions splits 1 / n into two factors of 1 / sqrt (n), rounded
                // from double. The plain 1 / n is exact in float because n is a power of two.
                const float expectedScale = row.flag == 8   ? 0.0f
                                            : row.flag == 4 ? static_cast<float> (1.0 / std::sqrt (n))
                                                            : 1.0f / static_cast<float> (n);
                EXPECT_EQ (bitsOf (spec->scale), bitsOf (expectedScale)) << c.name << " order " << order << " flag " << row.flag;
                EXPECT_EQ (spec->reservedWord, 0u);
                // One reserved byte carries the class number plus one, so a zeroed header matches
                // no class. The remaining bytes have to be zero.
                for (int b = 0; b < 16; ++b)
                    EXPECT_EQ (spec->reservedBytes[b], b == realFftPlanClassByte ? c.cls + 1 : 0) << c.name << " byte " << b;
                EXPECT_EQ (spec->outerBlockTwiddleTable, nullptr);
                // Init moves the header up to the next 64-byte boundary inside the caller's block,
                // which costs at most 63 bytes.
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 64, 0u);
                EXPECT_LT (reinterpret_cast<std::uint8_t*> (spec) - memory.data(), 64);
            }
}

// Fixed offsets pin the layout of small plans: bit-reversal words at 144, then twiddles, then the
// forward and inverse split tables. A change in a table's size or rounding moves the tables behind
// it.
TEST (RealFftPlan, TableOffsetsOfSmallPlans)
{
    const auto& classes = realFftClassesWithKernels();
    {
        // At order 6 there is no bit-reversal or twiddle table. The forward split table holds n /
        // 4 = 16 pairs of floats, 128 bytes, which puts the inverse table at 320.
        BuiltPlan plan (classes[0], 6, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (plan.spec->bitReverseTable, nullptr);
        EXPECT_EQ (plan.spec->twiddleTable, nullptr);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->forwardPostprocessTable), 192);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->inversePreprocessTable), 192 + 128);
    }
    {
        // Order 7 has 17 index words from 144 to 212, so the twiddles start at 256. Those are 17
        // rows of 6 floats, 408 bytes, ending at 664, which rounds up to 704.
        BuiltPlan plan (classes[0], 7, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->bitReverseTable), 144);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->twiddleTable), 256);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->forwardPostprocessTable), 704);
        EXPECT_EQ (plan.spec->bitReverseTable[16], 0);
        EXPECT_EQ (plan.spec->workBytes, 0);
    }
    if (const auto* classOne = realFftClassOf (1))
    {
        BuiltPlan plan (*classOne, 7, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->bitReverseTable), 144);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->twiddleTable), 256);
        // Class 1's twiddle records fill 512 - 32 bytes, and rounding up adds the 32 again, which
        // gives 768.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->forwardPostprocessTable), 256 + 8 * 64 - 32 + 32);
        EXPECT_EQ (plan.spec->workBytes, 8 * 64);
    }
    // The bit-reversal table is missing from the list below because it starts at offset 144, which
    // is not a multiple of 64.
    for (const auto& c : classes)
        for (int order = 0; order <= 22; ++order)
        {
            BuiltPlan plan (c, order, 2);
            ASSERT_EQ (plan.status, ok) << c.name << " order " << order;
            const void* tables[] = { plan.spec->twiddleTable, plan.spec->blockTwiddleTable, plan.spec->forwardPostprocessTable,
                                     plan.spec->inversePreprocessTable, plan.spec->firstFactorTwiddles[0],
                                     plan.spec->columnTwiddles[0], plan.spec->firstFactorTwiddles[1], plan.spec->columnTwiddles[1] };
            for (const void* table : tables)
            {
                if (table != nullptr)
                {
                    EXPECT_EQ (offsetIn (plan.spec, table) % 64, 0) << c.name << " order " << order;
                }
            }
            // Up to order 22 at most two decomposition levels are in use, so the third slot has to
            // stay null.
            EXPECT_EQ (plan.spec->firstFactorTwiddles[2], nullptr);
            EXPECT_EQ (plan.spec->columnTwiddles[2], nullptr);
            if (c.cls == 1)
            {
                EXPECT_EQ (plan.spec->firstFactorTwiddles[0], nullptr);
            }
        }
}

// Larger orders are split into columns, and which table pointers are set shows the split chosen.
// The orders here cover plans with a block table, with one level of columns and with two.
TEST (RealFftPlan, BlockedPlansHaveTheirShape)
{
    const auto& classes = realFftClassesWithKernels();
    if (const auto* classOne = realFftClassOf (1))
    {
        BuiltPlan plan (*classOne, 18, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (plan.spec->workBytes, 65536);
        EXPECT_NE (plan.spec->twiddleTable, nullptr);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (plan.spec->columnTwiddles[1], nullptr);
        // Twiddles of complex order 13 come right behind the index table of complex order 17.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->twiddleTable), (144 + 4 * ((1 << 15) + 1) + 63) / 64 * 64);
        // The index ends at 144 + 4 * 32769 = 131220 and rounds up to 131264. Twiddles for 8192
        // points at 8 bytes follow, so the column twiddles start at 196800.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->columnTwiddles[0]), offsetIn (plan.spec, plan.spec->twiddleTable) + 8 * 8192);
    }
    if (const auto* classOne = realFftClassOf (1))
    {
        BuiltPlan plan (*classOne, 22, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (plan.spec->columnTwiddles[1], nullptr);
        EXPECT_GE (plan.spec->workBytes, 65536);
    }
    {
        // Order 24 is split twice, so the second level has its own column and first-factor
        // twiddles.
        BuiltPlan plan (classes[0], 24, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_NE (plan.spec->columnTwiddles[1], nullptr);
        EXPECT_NE (plan.spec->firstFactorTwiddles[1], nullptr);
        EXPECT_EQ (plan.spec->workBytes, 32 * 256);
    }
    {
        // Order 12 relies on the block twiddle table and has no first-factor split, while order 20
        // below has the split and no block table.
        BuiltPlan plan (classes[0], 12, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_NE (plan.spec->blockTwiddleTable, nullptr);
        EXPECT_EQ (plan.spec->firstFactorTwiddles[0], nullptr);
        EXPECT_EQ (plan.spec->workBytes, 0);
    }
    {
        BuiltPlan plan (classes[0], 20, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_NE (plan.spec->firstFactorTwiddles[0], nullptr);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (plan.spec->blockTwiddleTable, nullptr);
        // This equals four columns of 1024 complex floats at 8 bytes each.
        EXPECT_EQ (plan.spec->workBytes, 32 * 1024);

        // Column twiddles: for four columns 4i+t and position p, W_K^(rev_s(p) (4i+t)).
        const auto source = referenceSineSource (20);
        // The complex order is k = 19. Of these bits, s = 10 select the position within a column
        // and the other 9 the column, so i runs to 127 in groups of four columns.
        const int k = 19, s = 10;
        const float* table = plan.spec->columnTwiddles[0];
        for (int i : { 0, 1, 37, 127 })
            for (int p : { 0, 1, 5, 1000 })
                for (int t = 0; t < 4; ++t)
                {
                    // The position is bit-reversed before it multiplies the column number. For i =
                    // 1, p = 1, t = 2 the angle is 512 * 6 = 3072 parts of 2^19, stored at float 2
                    // * (4 * 1025 + 2) = 8204.
                    const auto w = readSource (source, static_cast<long long> (reversed (static_cast<unsigned> (p), s)) * (4 * i + t), 1ll << k);
                    const float* entry = table + 2 * (4 * ((1 << s) * i + p) + t);
                    EXPECT_EQ (bitsOf (entry[0]), bitsOf (w.first)) << "i " << i << " p " << p << " t " << t;
                    // Sines are stored negated, so an entry is the conjugate of the point read
                    // from the source.
                    EXPECT_EQ (bitsOf (entry[1]), bitsOf (-w.second)) << "i " << i << " p " << p << " t " << t;
                }
    }
}

TEST (RealFftPlan, Class1ColumnTwiddlesOfTheFirstBatches)
{
    // Order 18: complex order 17 splits into a first factor of 16 points (two radix-4 column passes)
    // and a remainder of 8192 columns, gathered 32 columns per batch.
    const auto* classOne = realFftClassOf (1);
    if (classOne == nullptr)
        GTEST_SKIP() << "class 1 not supported here";
    const auto& c = *classOne;
    BuiltPlan plan (c, 18, 2);
    ASSERT_EQ (plan.status, ok);
    const auto source = referenceSineSource (18);
    const long long k = 1ll << 17, factor = 16, rest = 8192, batch = 32;
    // Moves on by one record for each step of the nested loops below, so their order is the
    // storage order. Swapping two loops would compare the wrong angles.
    const float* record = plan.spec->columnTwiddles[0];
    for (long long start = 0; start < 2 * batch; start += batch)
    {
        // One column pass: the product of the radices before it, its own radix, and how many
        // values of q and r have records. The second pass stores q = 0 and 1 with r = 1 and 2.
        struct Pass
        {
            long long before, radix, qCount, rCount;
        };
        const Pass passes[] = { { 1, 4, 1, 3 }, { 4, 4, 2, 2 } };
        for (const auto& pass : passes)
            for (long long q = 0; q < pass.qCount; ++q)
                for (long long g = 0; g < batch / 4; ++g)
                    for (long long r = 1; r <= pass.rCount; ++r)
                    {
                        for (int lane = 0; lane < 4; ++lane)
                        {
                            const long long column = start + 4 * g + lane;
                            // The step shrinks as the passes advance: 16 / 4 = 4 in the first, 16
                            // / 16 = 1 in the second. In the second pass, column 38 with q = 1 and
                            // r = 2 gives 2 * (38 + 8192) = 16460 parts of 2^17.
                            const long long x = r * (factor / (pass.before * pass.radix)) * (column + rest * q);
                            const auto w = readSource (source, x, k);
                            ASSERT_EQ (bitsOf (record[lane]), bitsOf (w.first)) << "batch " << start << " q " << q << " g " << g << " r " << r;
                            ASSERT_EQ (bitsOf (record[4 + lane]), bitsOf (-w.second)) << "batch " << start << " q " << q << " g " << g << " r " << r;
                        }
                        // A record is four cosines followed by four negated sines, one per column
                        // of the group. One batch takes 24 records in the first pass and 32 in the
                        // second.
                        record += 8;
                    }
    }
}

// Class 0 stores plain (cosine, sine) pairs in ascending order of angle, unlike class 1's groups
// of four lanes.
TEST (RealFftPlan, Class0TwiddleAndSplitTablesBitForBit)
{
    const auto& c = realFftClassesWithKernels()[0];
    for (int order : { 6, 7, 9, 10, 11 })
    {
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        const auto source = referenceSineSource (order);
        const int n = 1 << order;
        const int m = n / 2;
        // Order 6 has no twiddle table. Otherwise row j holds the powers 1, 2 and 3 as three
        // pairs: for order 7, j = 5 and r = 2 give the angle 10 / 64 at floats 32 and 33.
        if (plan.spec->twiddleTable != nullptr)
            for (int j = 0; j <= m / 4; ++j)
                for (int r = 1; r <= 3; ++r)
                {
                    const auto w = readSource (source, r * j, m);
                    EXPECT_EQ (bitsOf (plan.spec->twiddleTable[6 * j + 2 * (r - 1)]), bitsOf (w.first)) << "order " << order << " j " << j;
                    EXPECT_EQ (bitsOf (plan.spec->twiddleTable[6 * j + 2 * (r - 1) + 1]), bitsOf (-w.second)) << "order " << order << " j " << j;
                }
        // The forward table holds half the cosine and 0.5 - 0.5 * sine, while the inverse table
        // holds the cosine and the negated sine unscaled. Both start at k = 0.
        for (int k = 0; k < n / 4; ++k)
        {
            const auto w = readSource (source, k, n);
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[2 * k]), bitsOf (0.5f * w.first)) << "order " << order << " k " << k;
            // Worked out in double and rounded once. Doing the subtraction in float from a
            // separately rounded product could differ in the last bit.
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[2 * k + 1]), bitsOf (static_cast<float> (0.5 - 0.5 * static_cast<double> (w.second))))
                << "order " << order << " k " << k;
            EXPECT_EQ (bitsOf (plan.spec->inversePreprocessTable[2 * k]), bitsOf (w.first)) << "order " << order << " k " << k;
            EXPECT_EQ (bitsOf (plan.spec->inversePreprocessTable[2 * k + 1]), bitsOf (-w.second)) << "order " << order << " k " << k;
        }
    }
}

// Class 1 lays its twiddles out pass by pass, in the order the transform meets them, with four
// neighbouring angles to a record.
TEST (RealFftPlan, Class1WholeTransformTwiddleRecords)
{
    // Spans of the passes after the first, by complex order.
    // clang-format off
    const std::vector<std::vector<int>> spans = { {}, {}, {}, {}, {}, {}, { 16, 64 }, { 32, 128 }, { 16, 64, 256 }, { 16, 128, 512 },
                                                  { 32, 256, 1024 } };
    // clang-format on
    const std::vector<std::vector<int>> radices = { {}, {}, {}, {}, {}, {}, { 4, 4 }, { 8, 4 }, { 4, 4, 4 }, { 4, 8, 4 }, { 8, 8, 4 } };
    // The leading empty rows let k index both lists directly. A pass's span divided by its radix
    // is the span of the pass before it, or 4 for the first pass listed.
    for (int k = 6; k <= 10; ++k)
    {
        GuardedBuffer buffer (static_cast<std::size_t> (8 << k), 0);
        const float* table = buffer.floats();
        // One source of order 10 serves these sizes because the spans divide 1024.
        auto* end = class1::realFftBuildTwiddleTable (k, tmv::vector::fft::quarterSineTable, 10, buffer.bytes());
        const auto source = referenceSineSource (10);
        std::size_t position = 0;
        for (std::size_t pass = 0; pass < spans[static_cast<std::size_t> (k)].size(); ++pass)
        {
            const int span = spans[static_cast<std::size_t> (k)][pass];
            const int radix = radices[static_cast<std::size_t> (k)][pass];
            // Four consecutive j share a record, and the radix - 1 powers of that group lie next
            // to each other before the next group begins.
            for (int j0 = 0; j0 < span / radix; j0 += 4)
                for (int r = 1; r < radix; ++r)
                {
                    for (int lane = 0; lane < 4; ++lane)
                    {
                        const auto w = readSource (source, static_cast<long long> (r) * (j0 + lane), span);
                        ASSERT_EQ (bitsOf (table[position + static_cast<std::size_t> (lane)]), bitsOf (w.first)) << "k " << k << " span " << span;
                        ASSERT_EQ (bitsOf (table[position + 4 + static_cast<std::size_t> (lane)]), bitsOf (-w.second)) << "k " << k << " span " << span;
                    }
                    position += 8;
                }
        }
        // A pass uses 2 * (span - span / radix) floats, and the sum telescopes to 2 * (2^k - 4).
        // For k = 6 that is 120 floats, or 480 bytes, 32 short of the returned end.
        EXPECT_EQ (position * 4, static_cast<std::size_t> ((8 << k) - 32)) << "k " << k;
        EXPECT_EQ (end - buffer.bytes(), 8 << k) << "k " << k;
        EXPECT_TRUE (buffer.intact()) << "k " << k;
    }
    std::vector<float> table6 (8 << 6);
    class1::realFftBuildTwiddleTable (6, tmv::vector::fft::quarterSineTable, 10, reinterpret_cast<std::uint8_t*> (table6.data()));
    EXPECT_EQ (bitsOf (table6[0]), bitsOf (1.0f)) << "first record starts with cos 0";
}

TEST (RealFftPlan, Class1SplitTablesInLaneOrder)
{
    const auto* classOne = realFftClassOf (1);
    if (classOne == nullptr)
        GTEST_SKIP() << "class 1 not supported here";
    const auto& c = *classOne;
    // Angles run from 1 to n / 4 instead of from 0, with neighbours exchanged: group 0 holds k =
    // 2, 1, 4, 3 and group 1 holds 6, 5, 8, 7.
    const int laneOffset[4] = { 2, 1, 4, 3 };
    for (int order : { 5, 6, 7, 10, 12 })
    {
        BuiltPlan plan (c, order, 2);
        ASSERT_EQ (plan.status, ok);
        const auto source = referenceSineSource (order);
        const int n = 1 << order;
        for (int g = 0; g < n / 16; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                const int k = 4 * g + laneOffset[lane];
                const auto w = readSource (source, k, n);
                // A group takes 8 floats: the first values of its four angles, then their second
                // values.
                const float* fwd = plan.spec->forwardPostprocessTable + 8 * g;
                const float* inv = plan.spec->inversePreprocessTable + 8 * g;
                EXPECT_EQ (bitsOf (fwd[lane]), bitsOf (0.5f * w.first)) << "order " << order << " k " << k;
                EXPECT_EQ (bitsOf (fwd[4 + lane]), bitsOf (static_cast<float> (0.5 - 0.5 * static_cast<double> (w.second)))) << "order " << order << " k " << k;
                EXPECT_EQ (bitsOf (inv[lane]), bitsOf (w.first)) << "order " << order << " k " << k;
                EXPECT_EQ (bitsOf (inv[4 + lane]), bitsOf (-w.second)) << "order " << order << " k " << k;
            }
        if (order == 5)
        {
            // Element k = N/4 = 8 is the third lane of the second group: A = 0 and B = 0 exactly.
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[8 + 2]), 0u);
            // The sine is 1 at a quarter circle, so this value is 0.5 - 0.5 * 1. Comparing the
            // bits with zero also rules out a negative zero.
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[8 + 6]), 0u);
        }
    }
}

// From a certain size on, a split table is stored as 1024 fine pairs followed by coarse pairs 1024
// angles apart, instead of one pair per angle. At order 19 this needs 1024 + 128 pairs in place of
// 131072.
TEST (RealFftPlan, TwoLevelSplitTables)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        if (c.cls > 1)
            continue; // classes 2-4: Classes2To4TablesMatchTheirLayoutBitForBit
        BuiltPlan plan (c, 19, 2);
        ASSERT_EQ (plan.status, ok);
        const auto source = referenceSineSource (19);
        const long long n = 1 << 19;
        const float* coarse = plan.spec->inversePreprocessTable + 2048;
        // Checks the first two, one inner and the last coarse entry. Entry 57 stands for the angle
        // 1024 * 57 = 58368 parts of 2^19.
        for (long long cIndex : { 0ll, 1ll, 57ll, n / 4096 - 1 })
        {
            const auto w = readSource (source, 1024 * cIndex, n);
            EXPECT_EQ (bitsOf (coarse[2 * cIndex]), bitsOf (w.first)) << c.name << " coarse " << cIndex;
            EXPECT_EQ (bitsOf (coarse[2 * cIndex + 1]), bitsOf (-w.second)) << c.name << " coarse " << cIndex;
        }
        // In two-level form the forward table is not pre-scaled, so both directions must hold
        // identical words.
        for (long long i = 0; i < 2048 + 2 * (n / 4096); ++i)
            ASSERT_EQ (bitsOf (plan.spec->forwardPostprocessTable[i]), bitsOf (plan.spec->inversePreprocessTable[i])) << c.name << " index " << i;
    }
}

// Placement of the plan block and the init block within their guarded buffers, to exercise
// misaligned caller memory.
struct CanaryOffsets
{
    std::size_t spec;
    std::size_t init;
};

TEST (RealFftPlan, InitWritesNothingBeyondTheReportedSizes)
{
    const CanaryOffsets offsets[] = { { 0, 0 }, { 4, 60 }, { 13, 1 }, { 63, 32 } };
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= 24; ++order)
            for (const auto& offset : offsets)
            {
                // Plans grow with the order, so above order 20 a single placement is tried.
                if (order > 20 && offset.spec != 63)
                    continue;
                std::int32_t specBytes, initBytes, workBytes;
                ASSERT_EQ (c.getSize (order, 4, 0, &specBytes, &initBytes, &workBytes), ok);
                GuardedBuffer specMemory (static_cast<std::size_t> (specBytes), offset.spec);
                GuardedBuffer initMemory (static_cast<std::size_t> (initBytes), offset.init);
                RealFftSpec* spec = nullptr;
                // A null init buffer is passed just when the reported init size is zero, which
                // init has to accept.
                ASSERT_EQ (c.init (&spec, order, 4, 0, specMemory.bytes(), initBytes > 0 ? initMemory.bytes() : nullptr), ok)
                    << c.name << " order " << order;
                EXPECT_TRUE (specMemory.intact()) << c.name << " order " << order << " offset " << offset.spec;
                EXPECT_TRUE (initMemory.intact()) << c.name << " order " << order << " offset " << offset.init;
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 64, 0u);
                EXPECT_LT (reinterpret_cast<std::uint8_t*> (spec) - specMemory.bytes(), 64);
                EXPECT_GE (reinterpret_cast<std::uint8_t*> (spec) - specMemory.bytes(), 0);
                if (workBytes > 0)
                {
                    // The reported work size must leave at least 64 bytes over what the plan
                    // records for itself.
                    EXPECT_LE (spec->workBytes + 64, workBytes) << c.name << " order " << order;
                }
                else
                {
                    EXPECT_EQ (spec->workBytes, 0) << c.name << " order " << order;
                }
            }
}

// One init call with selected arguments made invalid, and the status it must return.
struct InitStatusRow
{
    int cls;
    bool nullOut;
    int order;
    bool nullMemory;
    int flag;
    bool nullInit;
    VectorStatus expected;
};

// Several rows break more than one rule at once, which fixes the order of the tests: output
// pointer, order, plan memory, flag, init buffer. An order of 10 with a null init buffer succeeds,
// while order 11 needs one.
TEST (RealFftPlan, InitStatusesAndWhatAFailureLeaves)
{
    // clang-format off
    const InitStatusRow rows[] = {
        { 0, true, -1, true, 3, true, nullPointer },   { 1, false, -1, true, 3, true, badFftOrder },
        { 0, false, 31, false, 2, false, badFftOrder }, { 0, false, 29, false, 2, false, badFftOrder },
        { 1, false, 30, false, 2, false, badFftOrder }, { 1, false, 10, true, 3, true, nullPointer },
        { 0, false, 10, false, 3, true, badFftFlag },   { 1, false, 11, false, 0, true, badFftFlag },
        { 0, false, 11, false, 2, true, nullPointer },  { 1, false, 15, false, 4, true, nullPointer },
        { 1, false, 10, false, 2, true, ok },           { 0, false, 5, false, 1, true, ok },
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto* entries = realFftClassOf (row.cls);
        if (entries == nullptr)
            continue; // a class this processor lacks
        const auto& c = *entries;
        std::vector<std::uint8_t> memory (1 << 20, 0x5A);
        std::vector<std::uint8_t> init (1 << 18);
        // Seven bytes into the block cannot be a 64-byte boundary, so init could not return this
        // address itself. The pointer is compared but not dereferenced.
        RealFftSpec* sentinel = reinterpret_cast<RealFftSpec*> (memory.data() + 7);
        RealFftSpec* spec = sentinel;
        const auto status = c.init (row.nullOut ? nullptr : &spec, row.order, row.flag, 99, row.nullMemory ? nullptr : memory.data(),
                                    row.nullInit ? nullptr : init.data());
        EXPECT_EQ (status, row.expected) << "row " << i;
        if (status == ok)
            continue;
        EXPECT_EQ (spec, sentinel) << "row " << i << ": the output pointer was written on failure";
        // Repeats init's rounding to find where the header would lie, since a failed call returns
        // no pointer to it.
        auto* header = reinterpret_cast<RealFftSpec*> ((reinterpret_cast<std::uintptr_t> (memory.data()) + 63) & ~std::uintptr_t { 63 });
        // These failures come after the plan memory was accepted, so the header has been started:
        // order and hint are in place, but kind stays 0 and the transforms refuse it.
        if (status == badFftFlag || (status == nullPointer && ! row.nullOut && ! row.nullMemory))
        {
            EXPECT_EQ (header->kind, 0u) << "row " << i << ": a failed init left a plan the transforms accept";
            EXPECT_EQ (header->order, row.order) << "row " << i;
            EXPECT_EQ (header->hint, 99) << "row " << i;
            std::vector<float> data (4096, 1.0f);
            EXPECT_EQ (c.forward (data.data(), data.data(), header, nullptr), specMismatch) << "row " << i;
            EXPECT_EQ (c.inverse (data.data(), data.data(), header, nullptr), specMismatch) << "row " << i;
            EXPECT_EQ (c.inverseFromSymmetric (data.data(), data.data(), header, nullptr), specMismatch) << "row " << i;
        }
        else
        {
            // Failures found before that point must leave the block with its fill byte.
            for (std::size_t b = 0; b < 256; ++b)
                ASSERT_EQ (memory[b], 0x5A) << "row " << i << ": memory was written before the argument tests passed";
        }
    }
}

// Builds order 12 and then order 8 into the same memory. Pointers, flags and hint of the larger
// plan must not survive, above all the block twiddle pointer, which a transform could follow into
// overwritten memory.
TEST (RealFftPlan, ReinitialisingBuildsAFreshPlan)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        std::int32_t specBytes, initBytes, workBytes;
        ASSERT_EQ (c.getSize (12, 2, 0, &specBytes, &initBytes, &workBytes), ok);
        std::vector<std::uint8_t> memory (static_cast<std::size_t> (specBytes));
        std::vector<std::uint8_t> init (static_cast<std::size_t> (initBytes));
        RealFftSpec* spec = nullptr;
        ASSERT_EQ (c.init (&spec, 12, 2, 0, memory.data(), init.data()), ok);
        ASSERT_EQ (c.init (&spec, 8, 8, 5, memory.data(), nullptr), ok);
        EXPECT_EQ (spec->order, 8);
        EXPECT_EQ (spec->scaleInverse, 0);
        EXPECT_EQ (spec->blockTwiddleTable, nullptr) << c.name;
        EXPECT_EQ (spec->hint, 5);
    }
}
} // namespace
