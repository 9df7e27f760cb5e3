/*
 * Builds real FFT plans and compares header, table positions, table contents and work sizes with
 * values derived here, mostly down to the bits of the floats. Classes 0 and 1 are checked by
 * direct formulas and listed examples; classes 2 to 4 go through QuadPlanModel, which walks the
 * expected layout and hands its words to a callback that reads the built plan. Expected sines come
 * from referenceSineSource and are looked up by readSource. Guarded buffers bound what init may
 * write, and further tests cover refused arguments, rebuilding in place, threads and plans run by
 * another class.
 */
#include "FftTestSupport.h"

#include "vector/fft/RealFftQuarterSine.h"

#include "vector/fft/RealFft.h"
#include "vector/ProcessorClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
using namespace tmvtest::fft;

// Moves bit i to bit bits-1-i: with three bits, 6 (110) becomes 3 (011). With zero bits the loop
// does not run and the result is 0, which the index table of m = 2 relies on.
unsigned reversed (unsigned x, int bits)
{
    unsigned r = 0;
    for (int i = 0; i < bits; ++i)
        r |= ((x >> i) & 1u) << (bits - 1 - i);
    return r;
}

// Measured from the aligned plan start, so an expected offset holds however the caller's block was
// aligned.
std::ptrdiff_t offsetIn (const RealFftSpec* spec, const void* table)
{
    return static_cast<const std::uint8_t*> (table) - reinterpret_cast<const std::uint8_t*> (spec);
}

// The quarter-wave sine table a plan carries, computed here in double precision: up to order 10
// a fixed table of 257 entries of a 1024-point wave, above that sin up to an eighth of the wave and
// cos of the mirrored angle for the rest, each rounded once to float.
std::vector<float> referenceSineSource (int order)
{
    std::vector<float> values;
    if (order <= 10)
    {
        for (int j = 0; j <= 256; ++j)
            values.push_back (static_cast<float> (std::sin (2.0 * M_PI * j / 1024.0)));
        // The two ends are set outright, so the exact 0 and 1 do not depend on how the library
        // rounds its argument or result.
        values[0] = 0.0f;
        values[256] = 1.0f;
        return values;
    }
    const int n = 1 << order;
    const double step = 2.0 * M_PI / n;
    // Order 11 gives n = 2048: entries 0 to 256 are sines, entries 257 to 512 are cosines of 512 -
    // k steps, and the vector ends with n/4 + 1 = 513 values. Sine and mirrored cosine can differ
    // in the last bit, so the point of change has to match the builder's.
    for (int j = 0; j <= n / 8; ++j)
        values.push_back (static_cast<float> (std::sin (step * j)));
    for (int k = n / 8 + 1; k <= n / 4; ++k)
        values.push_back (static_cast<float> (std::cos (step * (n / 4 - k))));
    return values;
}

/** cos and sin of 2 pi k / length read from a quarter-wave source by the quadrant rules. */
std::pair<float, float> readSource (const std::vector<float>& values, long long k, long long length)
{
    // The wave length is recovered from the vector itself: 257 entries mean a quarter of 256 steps
    // and a full wave of 1024. That is why no order is passed along with the values.
    const long long quarter = static_cast<long long> (values.size()) - 1;
    const long long full = 4 * quarter;
    // The division must be exact, so length has to be a power of two no longer than the source's
    // wave. Index 5 of a 64-point wave becomes step 80 of 1024.
    const long long t = (k % length) * (full / length);
    // A step on a quadrant boundary counts as the end of the lower quadrant. Step 768 of 1024
    // gives quadrant 2 and r = 256, so the cosine is -values[0], a negative zero, and the sine is
    // -1. Bit comparisons see that sign, so moving the boundary would change expected values.
    const long long quadrant = t == 0 ? 0 : (t - 1) / quarter;
    const long long r = t - quadrant * quarter;
    const float sinR = values[static_cast<std::size_t> (r)];
    const float cosR = values[static_cast<std::size_t> (quarter - r)];
    switch (quadrant)
    {
        case 0: return { cosR, sinR };
        case 1: return { -sinR, cosR };
        case 2: return { -cosR, -sinR };
        default: return { sinR, -cosR };
    }
}

TEST (RealFftPlan, QuarterSineTableHoldsRoundedSines)
{
    for (int j = 0; j <= 256; ++j)
        EXPECT_EQ (bitsOf (tmv::vector::fft::quarterSineTable[j]), bitsOf (static_cast<float> (std::sin (2.0 * M_PI * j / 1024.0))))
            << "index " << j;
    // These literals do not come from the sine function, so they pin the two ends and the
    // 45-degree entry independently of the loop above.
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[0], 0.0f);
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[128], 0.70710677f);
    EXPECT_EQ (tmv::vector::fft::quarterSineTable[256], 1.0f);
}

TEST (RealFftPlan, ComputedSineSourceAndItsEnd)
{
    // The orders start at 11 because up to order 10 the fixed quarter table is used and nothing is
    // computed.
    for (int order : { 11, 12, 13, 16 })
    {
        const int n = 1 << order;
        // A table of n/4 + 1 floats takes n + 4 bytes, which rounds up to n + 64 for these orders,
        // exactly the size of the buffer. Order 11 writes 2052 bytes and its builder returns the
        // position at 2112.
        GuardedBuffer buffer (static_cast<std::size_t> (n + 64), 0);
        for (auto builder : { class0::realFftBuildSineTable, class1::realFftBuildSineTable })
        {
            auto* end = builder (order, buffer.bytes());
            const auto expected = referenceSineSource (order);
            for (int j = 0; j <= n / 4; ++j)
                ASSERT_EQ (bitsOf (buffer.floats()[j]), bitsOf (expected[static_cast<std::size_t> (j)])) << "order " << order << " index " << j;
            const auto written = static_cast<std::size_t> (4 * (n / 4 + 1));
            EXPECT_EQ (static_cast<std::size_t> (end - buffer.bytes()), (written + 63) / 64 * 64) << "order " << order;
            EXPECT_TRUE (buffer.intact()) << "order " << order;
        }
    }
}

struct TableExample
{
    const char* name;
    // The leading words of a table are enough; the test compares as many as are listed here.
    std::vector<std::int32_t> expected;
    std::function<std::uint8_t* (std::uint8_t*)> build;
};

TEST (RealFftPlan, BitReverseTablesMatchTheExamples)
{
    // For m = 5 the indices have three bits: 1 swaps with 4 and 3 with 6, giving 4, 16, 12, 24.
    // After the zero come the indices that reverse to themselves, 7, 5 and 2, times four and from
    // the largest down. The two-level table starts with four coarse entries, a reversed two-bit
    // index shifted left by 6, followed by the pairs of a ten-bit reversal: 1 with 512, 2 with
    // 256, 3 with 768.
    const TableExample examples[] = {
        { "pairs m=5", { 4, 16, 12, 24, 0, 28, 20, 8, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (5, p); } },
        { "pairs m=2", { 0, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (2, p); } },
        { "pairs m=3", { 0, 4, 0 }, [] (std::uint8_t* p) { return class0::realFftBuildBitReversePairs (3, p); } },
        { "two-level m=14 G=6", { 0, 128, 64, 192, 4, 2048, 8, 1024, 12, 3072 },
          [] (std::uint8_t* p) { return class1::realFftBuildTwoLevelBitReverse (14, 6, p); } },
    };
    for (const auto& example : examples)
    {
        GuardedBuffer buffer (8192, 0);
        example.build (buffer.bytes());
        const auto* table = reinterpret_cast<const std::int32_t*> (buffer.bytes());
        for (std::size_t i = 0; i < example.expected.size(); ++i)
            EXPECT_EQ (table[i], example.expected[i]) << example.name << " index " << i;
        EXPECT_TRUE (buffer.intact()) << example.name;
    }

    GuardedBuffer small (64, 0);
    // With m = 1 no index bits are left once two are taken off, and the builder hands back the
    // pointer it was given.
    EXPECT_EQ (class0::realFftBuildBitReversePairs (1, small.bytes()), small.bytes());
    EXPECT_TRUE (small.intact());
}

TEST (RealFftPlan, PairAndIndexTablesDescribeTheBitReversal)
{
    for (int m = 2; m <= 14; ++m)
    {
        const int q = m - 2;
        const int count = 1 << q;
        // The buffer ends right after the last entry, not at the rounded end the builder returns,
        // so a write into the padding shows up as a damaged guard. For m = 5 that is 36 bytes
        // against a returned offset of 64.
        GuardedBuffer pairs (static_cast<std::size_t> (4 * (count + 1)), 0);
        auto* end = class0::realFftBuildBitReversePairs (m, pairs.bytes());
        EXPECT_EQ (end - pairs.bytes(), (4 * (count + 1) + 63) / 64 * 64) << "m " << m;
        const auto* table = reinterpret_cast<const std::int32_t*> (pairs.bytes());

        std::vector<std::int32_t> expectedPairs;
        // Filled by inserting at the front, which turns the ascending walk over k into the
        // descending order in which the table stores these indices.
        std::vector<std::int32_t> expectedSelf;
        // Index 0 is left out: its entry would be 0, the value that closes each of the two lists.
        for (int k = 1; k < count; ++k)
        {
            const int r = static_cast<int> (reversed (static_cast<unsigned> (k), q));
            if (k < r)
            {
                expectedPairs.push_back (4 * k);
                expectedPairs.push_back (4 * r);
            }
            else if (k == r)
                expectedSelf.insert (expectedSelf.begin(), 4 * k);
        }
        std::vector<std::int32_t> expected = expectedPairs;
        expected.push_back (0);
        expected.insert (expected.end(), expectedSelf.begin(), expectedSelf.end());
        expected.push_back (0);
        // Each k from 1 to count - 1 is either one half of a pair or in the self list, which makes
        // count - 1 words, and the two zeros bring it to count + 1. For m = 5 that is 4 + 3 + 2 =
        // 9.
        ASSERT_EQ (expected.size(), static_cast<std::size_t> (count + 1)) << "m " << m;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (table[i], expected[i]) << "pairs m " << m << " index " << i;
        EXPECT_TRUE (pairs.intact()) << "m " << m;

        GuardedBuffer index (static_cast<std::size_t> (4 * (count + 1)), 0);
        class1::realFftBuildBitReverseIndex (m, index.bytes());
        const auto* entries = reinterpret_cast<const std::int32_t*> (index.bytes());
        // Class 1 stores the reversed index of each i, times two, in place of swap pairs: with m =
        // 5 entry 1 is 2 * 4 = 8. One zero follows the last entry.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (entries[i], static_cast<std::int32_t> (2 * reversed (static_cast<unsigned> (i), q))) << "index m " << m << " entry " << i;
        EXPECT_EQ (entries[count], 0) << "m " << m;
        EXPECT_TRUE (index.intact()) << "m " << m;
    }
}

struct HeaderRow
{
    int flag;
    int scaleForward;
    int scaleInverse;
};

TEST (RealFftPlan, HeaderFieldsPerFlag)
{
    // Flag 1 scales the forward direction, 2 the inverse, 4 both and 8 neither. The factor follows
    // from that: 1/n when one direction carries it, 1/sqrt(n) when both do, so that a round trip
    // comes to 1/n again, and 0 for none.
    const HeaderRow rows[] = { { 1, 1, 0 }, { 2, 0, 1 }, { 4, 1, 1 }, { 8, 0, 0 } };
    for (const auto& c : realFftClassesWithKernels())
        for (int order : { 0, 3, 5, 6, 7, 10, 11, 13 })
            for (const auto& row : rows)
            {
                std::int32_t specBytes, initBytes, workBytes;
                ASSERT_EQ (c.getSize (order, row.flag, 0, &specBytes, &initBytes, &workBytes), ok);
                // The block starts out filled with a nonzero byte, so a header field that init
                // leaves unwritten cannot pass as zero or null by luck.
                std::vector<std::uint8_t> memory (static_cast<std::size_t> (specBytes), 0xEE);
                // The extra byte keeps data() from being null at orders whose init size is zero.
                std::vector<std::uint8_t> init (static_cast<std::size_t> (initBytes + 1));
                RealFftSpec* spec = nullptr;
                ASSERT_EQ (c.init (&spec, order, row.flag, -321, memory.data(), init.data()), ok) << c.name << " order " << order;
                const auto n = static_cast<double> (1 << order);
                EXPECT_EQ (spec->kind, 6u);
                EXPECT_EQ (spec->order, order);
                EXPECT_EQ (spec->hint, -321);
                EXPECT_EQ (spec->scaleForward, row.scaleForward) << c.name << " flag " << row.flag;
                EXPECT_EQ (spec->scaleInverse, row.scaleInverse) << c.name << " flag " << row.flag;
                // With flag 4 the root is taken and inverted in double and rounded once to float,
                // since 1/sqrt(n) is inexact at odd orders. 1/n is a power of two and exact either
                // way: order 7 gives 1/128.
                const float expectedScale = row.flag == 8 ? 0.0f
                                            : row.flag == 4 ? static_cast<float> (1.0 / std::sqrt (n))
                                                            : 1.0f / static_cast<float> (n);
                EXPECT_EQ (bitsOf (spec->scale), bitsOf (expectedScale)) << c.name << " order " << order << " flag " << row.flag;
                EXPECT_EQ (spec->reservedWord, 0u);
                // The stored class is the class number plus one, which keeps class 0 distinct from
                // a zeroed byte. The other 15 bytes must be zero.
                for (int b = 0; b < 16; ++b)
                    EXPECT_EQ (spec->reservedBytes[b], b == realFftPlanClassByte ? c.cls + 1 : 0) << c.name << " byte " << b;
                EXPECT_EQ (spec->outerBlockTwiddleTable, nullptr);
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 64, 0u);
                // init rounds the given address up to a multiple of 64, which moves the plan by at
                // most 63 bytes, and specBytes has to cover that shift.
                EXPECT_LT (reinterpret_cast<std::uint8_t*> (spec) - memory.data(), 64);
            }
}

TEST (RealFftPlan, TableOffsetsOfSmallPlans)
{
    const auto& classes = realFftClassesWithKernels();
    {
        BuiltPlan plan (classes[0], 6, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_EQ (plan.spec->bitReverseTable, nullptr);
        EXPECT_EQ (plan.spec->twiddleTable, nullptr);
        // Order 6 has N/4 = 16 pairs of floats in each split table, 128 bytes, so the second table
        // begins 128 bytes after the first.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->forwardPostprocessTable), 192);
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->inversePreprocessTable), 192 + 128);
    }
    {
        BuiltPlan plan (classes[0], 7, 2);
        ASSERT_EQ (plan.status, ok);
        // The chain of offsets at order 7: 17 index words from 144 end at 212, rounded to 256;
        // twiddles for j = 0 to 16 take 17 * 3 pairs, 408 bytes, and end at 664, rounded to 704.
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
        // Class 1 fills 32 bytes fewer than the 8 * 64 set aside for its twiddles, and the split
        // table starts at the end of that space, at 768.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->forwardPostprocessTable), 256 + 8 * 64 - 32 + 32);
        EXPECT_EQ (plan.spec->workBytes, 8 * 64);
    }
    for (const auto& c : classes)
        for (int order = 0; order <= 22; ++order)
        {
            BuiltPlan plan (c, order, 2);
            ASSERT_EQ (plan.status, ok) << c.name << " order " << order;
            // These tables must begin at multiples of 64 from the plan start. bitReverseTable is
            // not among them, since it starts at offset 144.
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
            EXPECT_EQ (plan.spec->firstFactorTwiddles[2], nullptr);
            EXPECT_EQ (plan.spec->columnTwiddles[2], nullptr);
            if (c.cls == 1)
            {
                EXPECT_EQ (plan.spec->firstFactorTwiddles[0], nullptr);
            }
        }
}

TEST (RealFftPlan, BlockedPlansHaveTheirShape)
{
    const auto& classes = realFftClassesWithKernels();
    if (const auto* classOne = realFftClassOf (1))
    {
        BuiltPlan plan (*classOne, 18, 2);
        ASSERT_EQ (plan.status, ok);
        // Complex order 17 is not transformed whole here: the plan keeps twiddles for a
        // sub-transform of 2^13 points, and the work size is eight bytes for each of them, 8 *
        // 8192.
        EXPECT_EQ (plan.spec->workBytes, 65536);
        EXPECT_NE (plan.spec->twiddleTable, nullptr);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (plan.spec->columnTwiddles[1], nullptr);
        // Twiddles of complex order 13 come right behind the index table of complex order 17.
        EXPECT_EQ (offsetIn (plan.spec, plan.spec->twiddleTable), (144 + 4 * ((1 << 15) + 1) + 63) / 64 * 64);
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
        BuiltPlan plan (classes[0], 24, 2);
        ASSERT_EQ (plan.status, ok);
        EXPECT_NE (plan.spec->columnTwiddles[0], nullptr);
        EXPECT_NE (plan.spec->columnTwiddles[1], nullptr);
        EXPECT_NE (plan.spec->firstFactorTwiddles[1], nullptr);
        EXPECT_EQ (plan.spec->workBytes, 32 * 256);
    }
    {
        // Orders 12 and 20 of class 0 take different routes: the first has a block twiddle table,
        // no first-factor table and no work memory; the second has factor and column tables, no
        // block table and 32 * 1024 bytes of work.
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
        EXPECT_EQ (plan.spec->workBytes, 32 * 1024);

        // Column twiddles: for four columns 4i+t and position p, W_K^(rev_s(p) (4i+t)).
        const auto source = referenceSineSource (20);
        // K = 2^19 splits into 2^10 positions and 2^9 columns, so the groups of four columns run
        // from i = 0 to 127. For i = 1, p = 5, t = 2 the reversed position is 640, the exponent is
        // 640 * 6 = 3840, and the pair sits at float index 2 * (4 * 1029 + 2) = 8236.
        const int k = 19, s = 10;
        const float* table = plan.spec->columnTwiddles[0];
        for (int i : { 0, 1, 37, 127 })
            for (int p : { 0, 1, 5, 1000 })
                for (int t = 0; t < 4; ++t)
                {
                    const auto w = readSource (source, static_cast<long long> (reversed (static_cast<unsigned> (p), s)) * (4 * i + t), 1ll << k);
                    const float* entry = table + 2 * (4 * ((1 << s) * i + p) + t);
                    EXPECT_EQ (bitsOf (entry[0]), bitsOf (w.first)) << "i " << i << " p " << p << " t " << t;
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
    const float* record = plan.spec->columnTwiddles[0];
    for (long long start = 0; start < 2 * batch; start += batch)
    {
        struct Pass
        {
            long long before, radix, qCount, rCount;
        };
        // The second pass stores q = 0 and 1 and powers 1 and 2 alone, so a group of four columns
        // takes 3 records in the first pass and 4 in the second. A batch of 32 columns has 8
        // groups and hence 56 records of eight floats.
        const Pass passes[] = { { 1, 4, 1, 3 }, { 4, 4, 2, 2 } };
        for (const auto& pass : passes)
            for (long long q = 0; q < pass.qCount; ++q)
                for (long long g = 0; g < batch / 4; ++g)
                    for (long long r = 1; r <= pass.rCount; ++r)
                    {
                        for (int lane = 0; lane < 4; ++lane)
                        {
                            const long long column = start + 4 * g + lane;
                            // The factor / (before * radix) term brings the exponent to steps of
                            // the full length k: it is 4 in the first pass and 1 in the second.
                            // Column 5 with q = 1 and r = 2 in the second pass gives 2 * (5 +
                            // 8192) = 16394.
                            const long long x = r * (factor / (pass.before * pass.radix)) * (column + rest * q);
                            const auto w = readSource (source, x, k);
                            ASSERT_EQ (bitsOf (record[lane]), bitsOf (w.first)) << "batch " << start << " q " << q << " g " << g << " r " << r;
                            ASSERT_EQ (bitsOf (record[4 + lane]), bitsOf (-w.second)) << "batch " << start << " q " << q << " g " << g << " r " << r;
                        }
                        // record only moves forward, so the nesting of these loops (batch, pass,
                        // q, group, power) is itself the expected storage order.
                        record += 8;
                    }
    }
}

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
        // Order 6 has no twiddle table in class 0, hence the null test. Where there is one, j runs
        // to m/4 inclusive, and each j holds powers 1 to 3 as pairs of cosine and negated sine.
        if (plan.spec->twiddleTable != nullptr)
            for (int j = 0; j <= m / 4; ++j)
                for (int r = 1; r <= 3; ++r)
                {
                    const auto w = readSource (source, r * j, m);
                    EXPECT_EQ (bitsOf (plan.spec->twiddleTable[6 * j + 2 * (r - 1)]), bitsOf (w.first)) << "order " << order << " j " << j;
                    EXPECT_EQ (bitsOf (plan.spec->twiddleTable[6 * j + 2 * (r - 1) + 1]), bitsOf (-w.second)) << "order " << order << " j " << j;
                }
        for (int k = 0; k < n / 4; ++k)
        {
            const auto w = readSource (source, k, n);
            // The forward table holds half the cosine and 0.5 - 0.5 sin, whereas the inverse table
            // keeps the plain cosine and the negated sine. At k = 0 the forward pair is 0.5 and
            // 0.5, and the inverse pair is 1 and a negative zero, whose sign the bit comparison
            // checks.
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[2 * k]), bitsOf (0.5f * w.first)) << "order " << order << " k " << k;
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[2 * k + 1]), bitsOf (static_cast<float> (0.5 - 0.5 * static_cast<double> (w.second))))
                << "order " << order << " k " << k;
            EXPECT_EQ (bitsOf (plan.spec->inversePreprocessTable[2 * k]), bitsOf (w.first)) << "order " << order << " k " << k;
            EXPECT_EQ (bitsOf (plan.spec->inversePreprocessTable[2 * k + 1]), bitsOf (-w.second)) << "order " << order << " k " << k;
        }
    }
}

TEST (RealFftPlan, Class1WholeTransformTwiddleRecords)
{
    // Spans of the passes after the first, by complex order.
    const std::vector<std::vector<int>> spans = { {}, {}, {}, {}, {}, {}, { 16, 64 }, { 32, 128 }, { 16, 64, 256 }, { 16, 128, 512 },
                                                  { 32, 256, 1024 } };
    // Both lists are indexed by complex order and belong together: a span is the previous one
    // times its radix, starting from the first pass's 4. At order 10 that is 4 * 8 = 32, 32 * 8 =
    // 256 and 256 * 4 = 1024.
    const std::vector<std::vector<int>> radices = { {}, {}, {}, {}, {}, {}, { 4, 4 }, { 8, 4 }, { 4, 4, 4 }, { 4, 8, 4 }, { 8, 8, 4 } };
    for (int k = 6; k <= 10; ++k)
    {
        GuardedBuffer buffer (static_cast<std::size_t> (8 << k), 0);
        const float* table = buffer.floats();
        auto* end = class1::realFftBuildTwiddleTable (k, tmv::vector::fft::quarterSineTable, 10, buffer.bytes());
        const auto source = referenceSineSource (10);
        std::size_t position = 0;
        for (std::size_t pass = 0; pass < spans[static_cast<std::size_t> (k)].size(); ++pass)
        {
            const int span = spans[static_cast<std::size_t> (k)][pass];
            const int radix = radices[static_cast<std::size_t> (k)][pass];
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
        // A pass stores (span - span/radix) / 4 records, so the sum telescopes to (2^k - 4) / 4
        // records of 32 bytes. For k = 6 that is 3 + 12 = 15 records, 480 bytes, while the end the
        // builder returns covers 512.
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
    // The lanes of a group hold the angles in the order 2, 1, 4, 3, so angle 0 is not stored and
    // the last group reaches n/4. A group is eight floats: four first values, then four second
    // ones.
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
            EXPECT_EQ (bitsOf (plan.spec->forwardPostprocessTable[8 + 6]), 0u);
        }
    }
}

TEST (RealFftPlan, TwoLevelSplitTables)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        if (c.cls > 1)
            continue; // classes 2-4: Classes2To4TablesMatchTheirLayoutBitForBit
        // At order 19 the split tables no longer list each angle. 1024 fine pairs, 2048 floats,
        // are followed by 2^19 / 4096 = 128 coarse pairs at multiples of 1024, and an angle
        // between them is the sum of one coarse and one fine angle.
        BuiltPlan plan (c, 19, 2);
        ASSERT_EQ (plan.status, ok);
        const auto source = referenceSineSource (19);
        const long long n = 1 << 19;
        const float* coarse = plan.spec->inversePreprocessTable + 2048;
        for (long long cIndex : { 0ll, 1ll, 57ll, n / 4096 - 1 })
        {
            const auto w = readSource (source, 1024 * cIndex, n);
            EXPECT_EQ (bitsOf (coarse[2 * cIndex]), bitsOf (w.first)) << c.name << " coarse " << cIndex;
            EXPECT_EQ (bitsOf (coarse[2 * cIndex + 1]), bitsOf (-w.second)) << c.name << " coarse " << cIndex;
        }
        // In two-level form both directions hold the same plain cosines and negated sines; the
        // forward table lacks the halves it has in one-level form.
        for (long long i = 0; i < 2048 + 2 * (n / 4096); ++i)
            ASSERT_EQ (bitsOf (plan.spec->forwardPostprocessTable[i]), bitsOf (plan.spec->inversePreprocessTable[i])) << c.name << " index " << i;
    }
}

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
                // Orders 21 to 24 run with one of the four offset pairs, the smaller orders with
                // all of them.
                if (order > 20 && offset.spec != 63)
                    continue;
                std::int32_t specBytes, initBytes, workBytes;
                ASSERT_EQ (c.getSize (order, 4, 0, &specBytes, &initBytes, &workBytes), ok);
                GuardedBuffer specMemory (static_cast<std::size_t> (specBytes), offset.spec);
                GuardedBuffer initMemory (static_cast<std::size_t> (initBytes), offset.init);
                RealFftSpec* spec = nullptr;
                // An order that needs no init memory must accept null for it.
                ASSERT_EQ (c.init (&spec, order, 4, 0, specMemory.bytes(), initBytes > 0 ? initMemory.bytes() : nullptr), ok)
                    << c.name << " order " << order;
                EXPECT_TRUE (specMemory.intact()) << c.name << " order " << order << " offset " << offset.spec;
                EXPECT_TRUE (initMemory.intact()) << c.name << " order " << order << " offset " << offset.init;
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec) % 64, 0u);
                EXPECT_LT (reinterpret_cast<std::uint8_t*> (spec) - specMemory.bytes(), 64);
                EXPECT_GE (reinterpret_cast<std::uint8_t*> (spec) - specMemory.bytes(), 0);
                if (workBytes > 0)
                {
                    // The size query has to report at least 64 bytes more than the plan records.
                    // Where no work memory is needed, both figures are zero.
                    EXPECT_LE (spec->workBytes + 64, workBytes) << c.name << " order " << order;
                }
                else
                {
                    EXPECT_EQ (spec->workBytes, 0) << c.name << " order " << order;
                }
            }
}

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

TEST (RealFftPlan, InitStatusesAndWhatAFailureLeaves)
{
    // The rows fix the sequence of the argument tests: output pointer, order, plan memory, flag,
    // init memory. The first row is wrong in all five and reports the null pointer; order 10 with
    // null memory and flag 3 reports the pointer, not the flag. The two ok rows show that a null
    // init buffer is accepted when the order needs none.
    const InitStatusRow rows[] = {
        { 0, true, -1, true, 3, true, nullPointer },   { 1, false, -1, true, 3, true, badFftOrder },
        { 0, false, 31, false, 2, false, badFftOrder }, { 0, false, 29, false, 2, false, badFftOrder },
        { 1, false, 30, false, 2, false, badFftOrder }, { 1, false, 10, true, 3, true, nullPointer },
        { 0, false, 10, false, 3, true, badFftFlag },   { 1, false, 11, false, 0, true, badFftFlag },
        { 0, false, 11, false, 2, true, nullPointer },  { 1, false, 15, false, 4, true, nullPointer },
        { 1, false, 10, false, 2, true, ok },           { 0, false, 5, false, 1, true, ok },
    };
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto* entries = realFftClassOf (row.cls);
        if (entries == nullptr)
            continue; // a class this processor lacks
        const auto& c = *entries;
        std::vector<std::uint8_t> memory (1 << 20, 0x5A);
        std::vector<std::uint8_t> init (1 << 18);
        // Gives spec a known value before the call, so that a write to it shows as a change. It is
        // compared, never dereferenced.
        RealFftSpec* sentinel = reinterpret_cast<RealFftSpec*> (memory.data() + 7);
        RealFftSpec* spec = sentinel;
        const auto status = c.init (row.nullOut ? nullptr : &spec, row.order, row.flag, 99, row.nullMemory ? nullptr : memory.data(),
                                    row.nullInit ? nullptr : init.data());
        EXPECT_EQ (status, row.expected) << "row " << i;
        if (status == ok)
            continue;
        EXPECT_EQ (spec, sentinel) << "row " << i << ": the output pointer was written on failure";
        // After a failure spec does not lead to the header, so its place is worked out here with
        // the same rounding up to 64 bytes that init applies.
        auto* header = reinterpret_cast<RealFftSpec*> ((reinterpret_cast<std::uintptr_t> (memory.data()) + 63) & ~std::uintptr_t { 63 });
        // These two failures are found once the header has been started. It then holds the order
        // and hint but kind 0, and that is what makes all three transforms answer specMismatch for
        // the half-built plan.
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
            // The other failures must come before any write. 256 bytes cover up to 63 bytes of
            // rounding plus the header, since the first table starts at offset 144.
            for (std::size_t b = 0; b < 256; ++b)
                ASSERT_EQ (memory[b], 0x5A) << "row " << i << ": memory was written before the argument tests passed";
        }
    }
}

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
        // The second build has a smaller order, so the block sized for order 12 is large enough.
        // Fields of the first plan must not survive it: scaleInverse was 1 under flag 2, and class
        // 0 had a block twiddle table at order 12.
        ASSERT_EQ (c.init (&spec, 8, 8, 5, memory.data(), nullptr), ok);
        EXPECT_EQ (spec->order, 8);
        EXPECT_EQ (spec->scaleInverse, 0);
        EXPECT_EQ (spec->blockTwiddleTable, nullptr) << c.name;
        EXPECT_EQ (spec->hint, 5);
    }
}

// Plans of classes 2-4. Each row drives the class's own realFftInit directly: the builders are
// plain code, so a class this processor lacks is still checked. The expected plan is derived here
// from the layout rules (table order, pass plans, nesting of the column tables) with the test's own
// sine source; only the bytes the rules say are written are compared.

using InitFn = VectorStatus (*) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
using GetSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;

/** Shape of one class's plans, as its layout rules give it (complex orders m, real orders n). */
struct QuadShape
{
    int cls;
    const char* name;
    GetSizeFn getSize;
    InitFn init;
    // Up to this real order one twiddle table serves the whole complex transform; above it the
    // transform is split into levels with column tables.
    int lastInCacheOrder;     // n
    int twoLevelSplitOrder;   // n
    // From this complex order on, the index table consists of coarse entries and a swap table;
    // below it there is one entry per index.
    int twoLevelIndexFrom;    // m
    // Half the index bits of a block: 6 means blocks of 2^12 points, whose swap table reverses 12
    // - 2 = 10 bits.
    int groupBits;
    int leafLimit;            // m of the largest in-cache sub-transform
    int workFloor;            // bytes from the two-level index on
    // True packs split entries in groups of four, first values before second ones; false stores
    // each entry as an adjacent pair.
    bool quadSplitSplitTables;
    int splitFrom6;           // first m with Y = 6 (0: never)
    int splitFrom8;           // first m with Y = 8
    int blockFrom14;          // first m with B = 14
};

// Class 3 at complex order 19, for example, splits off 6 bits, works in blocks of 14 bits and
// leaves 13 bits, within its leaf limit of 15. Classes 2 and 4 differ in a single figure, the
// order from which split tables are two-level, and the test that compares their plans builds on
// that.
const QuadShape quadShapes[] = {
    { 2, "class2", class2::realFftGetSize, class2::realFftInit, 18, 19, 19, 6, 17, 65536, false, 0, 20, 20 },
    { 3, "class3", class3::realFftGetSize, class3::realFftInit, 16, 18, 17, 5, 15, 16384, true, 19, 21, 19 },
    { 4, "class4", class4::realFftGetSize, class4::realFftInit, 18, 21, 19, 6, 17, 65536, false, 0, 20, 20 },
};

// cls must be 2, 3 or 4; the index is not checked.
const QuadShape& quadShape (int cls) { return quadShapes[cls - 2]; }

int splitBitsOf (const QuadShape& shape, int m)
{
    // The larger threshold is tested first, since an order that reaches it passes the smaller one
    // too. Class 3 gives 4 at m = 18, 6 at 19 and 20, and 8 from 21.
    if (m >= shape.splitFrom8)
        return 8;
    if (shape.splitFrom6 != 0 && m >= shape.splitFrom6)
        return 6;
    return 4;
}

int blockBitsOf (const QuadShape& shape, int m) { return m >= shape.blockFrom14 ? 14 : 10; }

std::int64_t roundUp64 (std::int64_t x) { return (x + 63) / 64 * 64; }

/** What the layout rules place where: table offsets from the plan start, work bytes. */
struct ExpectedPlan
{
    // -1 stands for a table the plan does not have. offsetOrNone returns the same value for a null
    // pointer, so presence and position are compared in one step.
    std::int64_t bitReverse = -1;
    std::int64_t twiddles = -1;
    std::int64_t forwardSplit = -1;
    std::int64_t inverseSplit = -1;
    std::int64_t columns[3] = { -1, -1, -1 };
    std::int64_t end = 0;
    int workBytes = 0;
};

/** Walks the expected plan of one class and order, reporting every written 32-bit word. */
class QuadPlanModel
{
public:
    using Visit = std::function<void (std::int64_t offset, std::uint32_t bits)>;

    // An empty visitor turns the walk into a pure size calculation: no sine source is built, yet
    // offsets and work bytes still come out. The initialiser of source reads the member visit, so
    // visit has to stay declared before source.
    QuadPlanModel (const QuadShape& s, int n, Visit v) : shape (s), order (n), visit (std::move (v)),
          source (visit ? referenceSineSource (n) : std::vector<float>())
    {
    }

    ExpectedPlan walk()
    {
        ExpectedPlan e;
        // Orders up to 4 carry no tables: the offsets stay -1 and the work size stays 0.
        if (order <= 4)
            return e;
        const int m = order - 1;
        std::int64_t position = 0;
        if (order <= 6)
            position = 192;
        else if (order <= shape.lastInCacheOrder)
        {
            // Order 7 as an example: 17 index words from 144 end at 212 and round to 256, twiddles
            // take 8 * 64 = 512 bytes up to 768, and the forward split table of 32 pairs ends at
            // 1024. Work is 512 bytes.
            e.bitReverse = 144;
            e.twiddles = index (m, 144);
            position = twiddles (m, e.twiddles);
            e.workBytes = 8 << m;
        }
        else
        {
            e.bitReverse = 144;
            // The form of the index table and the splitting of the transform have separate
            // thresholds. Order 17 of class 3 is m = 16, below 17, so it still has the one-level
            // index although its transform is already split.
            position = m < shape.twoLevelIndexFrom ? index (m, 144) : twoLevelIndex (m, 144);
            position = level (m, 0, position, e);
            // level assigns workBytes, so the minimum can only be applied after it returns.
            if (m >= shape.twoLevelIndexFrom && e.workBytes < shape.workFloor)
                e.workBytes = shape.workFloor;
        }
        e.forwardSplit = position;
        e.inverseSplit = split (position, true);
        e.end = split (e.inverseSplit, false);
        return e;
    }

private:
    // Held by reference, so the shape has to outlive the model, as the entries of quadShapes do.
    const QuadShape& shape;
    int order;
    Visit visit;
    std::vector<float> source;

    // A negative zero compares equal to 0.0f and is replaced by a positive one. readSource and the
    // negated sine can both yield -0, while the plans of these classes are expected to hold +0
    // there, and a bit comparison would tell the two apart.
    static float plusZero (float v) { return v == 0.0f ? 0.0f : v; }
    void word (std::int64_t offset, float v)
    {
        if (visit)
            visit (offset, bitsOf (plusZero (v)));
    }
    void word (std::int64_t offset, std::int32_t v)
    {
        if (visit)
            visit (offset, static_cast<std::uint32_t> (v));
    }

    /** Four cosines then four negated sines of p (first + lane) / span, lanes 0-3, at offset. */
    void record (std::int64_t offset, long long p, long long first, long long span)
    {
        if (! visit)
            return;
        // Lane l reads angle p * (first + l), so p = 2 and first = 4 cover the angles 8, 10, 12
        // and 14. The sines lie 16 bytes behind their cosines.
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto w = readSource (source, p * (first + lane), span);
            word (offset + 4 * lane, w.first);
            word (offset + 16 + 4 * lane, -w.second);
        }
    }

    std::int64_t index (int m, std::int64_t at)
    {
        // For m = 6 there are 16 entries, and entry 1 is 2 * 8 = 16. With the closing zero the
        // table takes 68 bytes before rounding.
        const int count = 1 << (m - 2);
        for (int i = 0; i < count; ++i)
            word (at + 4 * i, static_cast<std::int32_t> (2 * reversed (static_cast<unsigned> (i), m - 2)));
        word (at + 4 * count, std::int32_t { 0 });
        return roundUp64 (at + 4 * (count + 1));
    }

    std::int64_t twoLevelIndex (int m, std::int64_t at)
    {
        const int s = shape.groupBits;
        // The index splits into m - 2s coarse bits and 2s bits inside a block. With m = 17 and s =
        // 5 there are 2^7 = 128 coarse entries, and entry 1 is 64 shifted left by 5, which is
        // 2048.
        const int coarse = 1 << (m - 2 * s);
        for (int i = 0; i < coarse; ++i)
            word (at + 4 * i, static_cast<std::int32_t> (reversed (static_cast<unsigned> (i), m - 2 * s) << s));
        const int q = 2 * s - 2;
        const int count = 1 << q;
        const std::int64_t swap = at + 4 * coarse;
        // Pairs fill the swap table from the front and indices equal to their own reversal fill it
        // from the back, which leaves one slot for the zero between them. With s = 5 there are 120
        // pairs in slots 0 to 239 and 15 such indices in slots 255 down to 241, so both cursors
        // stop at 240.
        int front = 0, back = count - 1;
        for (int k = 1; k < count; ++k)
        {
            const int r = static_cast<int> (reversed (static_cast<unsigned> (k), q));
            if (k < r)
            {
                word (swap + 4 * front++, std::int32_t { 4 * k });
                word (swap + 4 * front++, std::int32_t { 4 * r });
            }
            else if (k == r)
                word (swap + 4 * back--, std::int32_t { 4 * k });
        }
        EXPECT_EQ (front, back) << "one slot between the pairs and the palindromes";
        word (swap + 4 * front, std::int32_t { 0 });
        word (swap + 4 * count, std::int32_t { 0 });
        return roundUp64 (swap + 4 * (count + 1));
    }

    std::int64_t twiddles (int m, std::int64_t at)
    {
        if (m <= 3)
            return at;
        std::int64_t offset = at;
        // The first pass has span 4 and no twiddles, so two of the m bits count as done. Radix 8
        // is taken when the remaining bits divide by three: m = 7 leaves 5 and takes radix 4 to
        // span 16, then has 3 left and takes radix 8 to span 128.
        int done = 2;
        long long span = 4;
        while (done < m)
        {
            const int radix = (m - done) % 3 != 0 ? 4 : 8;
            const int bits = radix == 4 ? 2 : 3;
            span <<= bits;
            done += bits;
            for (long long j0 = 0; j0 < span / radix; j0 += 4)
                for (long long p = 1; p < radix; ++p, offset += 32)
                    record (offset, p, j0, span);
        }
        // The records fill all but the last 32 bytes of the space: m = 7 writes 3 + 28 = 31
        // records, 992 of 1024 bytes. The visitor never hears of that tail, so its contents in a
        // plan are not compared.
        EXPECT_EQ (offset, at + (8ll << m) - 32) << "twiddles of m " << m;
        return at + (8ll << m);
    }

    std::int64_t columnTable (int m, std::int64_t at)
    {
        // y is the number of bits the column passes take and d what is left for the inner
        // transform. Class 2 at m = 18 has y = 4 and d = 14: 16384 columns of 16 points, handled
        // in batches of 2^(10-4) = 64.
        const int y = splitBitsOf (shape, m);
        const int d = m - y;
        const long long a = 1ll << d;
        const long long columns = 1ll << (blockBitsOf (shape, m) - y);
        struct Pass
        {
            int radix;
            long long span, before;
            bool last;
        };
        std::vector<Pass> passes;
        long long before = 1;
        for (int j = d; j < m;)
        {
            // Remainders of 2, 4 and 6 bits go in radix-4 passes, others take radix 8 first. So 4
            // bits give two radix-4 passes, 6 bits give three, and 8 bits give two of radix 8 and
            // one of radix 4. The last pass is radix 4 in each case.
            const int left = m - j;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const int bits = radix == 4 ? 2 : 3;
            passes.push_back ({ radix, 1ll << (j + bits), before, j + bits == m });
            before *= radix;
            j += bits;
        }
        std::int64_t offset = at;
        for (long long c0 = 0; c0 < a; c0 += columns)
            for (const auto& pass : passes)
            {
                // The last pass stores half of its k values and powers 1 and 2 alone. With y = 4 a
                // group of four columns therefore takes 1 * 3 + 2 * 2 = 7 records.
                const long long kCount = pass.last ? pass.before / 2 : pass.before;
                const long long powers = pass.last ? 2 : pass.radix - 1;
                for (long long k = 0; k < kCount; ++k)
                    for (long long l = 0; l < columns / 4; ++l)
                        for (long long p = 1; p <= powers; ++p, offset += 32)
                            record (offset, p, c0 + 4 * l + k * a, pass.span);
            }
        // The tail of the space may stay unused: class 2 at m = 18 writes 256 batches of 16
        // groups, 28672 records or 917504 of 1048576 bytes. The next table starts after the full
        // space, not after the last record.
        EXPECT_LE (offset - at, 8ll << (m - 1)) << "column table of m " << m << " fits its reservation";
        return at + (8ll << (m - 1));
    }

    std::int64_t level (int m, int depth, std::int64_t at, ExpectedPlan& e)
    {
        const int d = m - splitBitsOf (shape, m);
        std::int64_t position = at;
        // An inner transform within the leaf limit gets plain twiddles; a larger one is split
        // again one depth further. Class 3 at m = 24 leaves 16 bits, over its limit of 15, so it
        // recurses, and m = 16 then leaves 12.
        if (d <= shape.leafLimit)
        {
            e.twiddles = at;
            position = twiddles (d, at);
            e.workBytes = 8 << d;
        }
        else
            position = level (d, depth + 1, at, e);
        // The column table goes behind everything the inner levels placed, so the deepest level
        // lies first in memory although its index is the highest. The work size is raised after
        // the recursion because the leaf assigns it outright.
        e.columns[depth] = position;
        e.workBytes = std::max (e.workBytes, 8 << blockBitsOf (shape, m));
        return columnTable (m, position);
    }

    /** Entry e (0-based) of a split table whose angle is k: pairs or groups of four by class. */
    void splitEntry (std::int64_t at, long long e, float re, float im)
    {
        // Entry 6 lies at bytes 40 and 56 when grouped by four, and at bytes 48 and 52 as a pair.
        if (shape.quadSplitSplitTables)
        {
            word (at + 32 * (e / 4) + 4 * (e % 4), re);
            word (at + 32 * (e / 4) + 16 + 4 * (e % 4), im);
        }
        else
        {
            word (at + 8 * e, re);
            word (at + 8 * e + 4, im);
        }
    }

    std::int64_t split (std::int64_t at, bool forward)
    {
        const long long n = 1ll << order;
        // A one-level table holds the angles 1 to n/4; the two-level form has 1024 fine entries
        // and n/4096 coarse ones. At order 19 that is 1152 pairs instead of 131072.
        const bool twoLevel = order >= shape.twoLevelSplitOrder;
        const long long entries = twoLevel ? 1024 : n / 4;
        for (long long e = 0; visit && e < entries; ++e)
        {
            // Neighbours are swapped: e = 0, 1, 2, 3 gives the angles 2, 1, 4, 3. Angle 0 is not
            // stored, and the largest angle sits in the last even entry.
            const long long k = e % 2 == 0 ? e + 2 : e;
            const auto w = readSource (source, k, n);
            if (forward && ! twoLevel)
                splitEntry (at, e, 0.5f * w.first, static_cast<float> (0.5 - 0.5 * static_cast<double> (w.second)));
            else
                splitEntry (at, e, w.first, -w.second);
        }
        if (! twoLevel)
            return roundUp64 (at + 8 * entries);
        // Coarse entries are plain pairs in all three classes, even where the fine part is grouped
        // by four. They start 8192 bytes in, behind the 1024 fine entries.
        for (long long c = 0; visit && c < n / 4096; ++c)
        {
            const auto w = readSource (source, 1024 * c, n);
            word (at + 8192 + 8 * c, w.first);
            word (at + 8192 + 8 * c + 4, -w.second);
        }
        return roundUp64 (at + 8 * (1024 + n / 4096));
    }
};

/** A plan of one class built into a block of exactly specBytes at a misalignment, with an init
    buffer of exactly initBytes; both inside guards. */
struct GuardedPlan
{
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    // Created after the size query, because each block has exactly the reported size and a write
    // past it then hits a guard.
    std::unique_ptr<GuardedBuffer> memory, init;
    RealFftSpec* spec = nullptr;
    VectorStatus status = ok;

    GuardedPlan (const QuadShape& shape, int order, int flag, std::size_t offset, std::size_t initOffset = 0)
    {
        status = shape.getSize (order, flag, 0, &specBytes, &initBytes, &workBytes);
        // On a failed query the buffers and spec stay null, so a caller must check status before
        // using the plan.
        if (status != ok)
            return;
        memory = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (specBytes), offset);
        init = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (initBytes), initOffset);
        status = shape.init (&spec, order, flag, 0, memory->bytes(), initBytes > 0 ? init->bytes() : nullptr);
    }

    const std::uint8_t* base() const { return reinterpret_cast<const std::uint8_t*> (spec); }
    std::uint32_t wordAt (std::int64_t offset) const
    {
        std::uint32_t bits;
        // Copying the bytes reads index words and floats alike, without going through a pointer of
        // the wrong type.
        std::memcpy (&bits, base() + offset, 4);
        return bits;
    }
};

std::int64_t offsetOrNone (const RealFftSpec* spec, const void* table) { return table == nullptr ? -1 : offsetIn (spec, table); }

struct QuadRow
{
    int cls;
    int order;
    int flag;
    std::size_t offset;
};

std::string nameOf (const QuadRow& row)
{
    return "class " + std::to_string (row.cls) + " order " + std::to_string (row.order) + " flag " + std::to_string (row.flag)
           + " offset " + std::to_string (row.offset);
}

/** Compares a built plan with its model: every written word, every table pointer, workBytes. */
void expectPlanMatchesModel (const QuadRow& row, const GuardedPlan& plan)
{
    const auto& shape = quadShape (row.cls);
    long long mismatches = 0;
    std::string first;
    QuadPlanModel model (shape, row.order, [&] (std::int64_t offset, std::uint32_t bits) {
        // Keeps the first difference and goes on counting the rest, so a broken table yields one
        // message with a position instead of one for each word.
        const auto actual = plan.wordAt (offset);
        if (actual != bits && mismatches++ == 0)
            first = "byte " + std::to_string (offset) + ": " + std::to_string (actual) + " instead of " + std::to_string (bits);
    });
    const auto e = model.walk();
    EXPECT_EQ (mismatches, 0) << nameOf (row) << ", first at " << first;
    // Rounding the start up to 64 uses up part of specBytes, so the tables must fit in what
    // remains behind the plan start, not merely in the whole block.
    EXPECT_LE (e.end, static_cast<std::int64_t> (plan.specBytes) - (reinterpret_cast<std::uint8_t*> (plan.spec) - plan.memory->bytes()))
        << nameOf (row) << ": the size query reserves the tables";
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->bitReverseTable), e.bitReverse) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->twiddleTable), e.twiddles) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->forwardPostprocessTable), e.forwardSplit) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->inversePreprocessTable), e.inverseSplit) << nameOf (row);
    for (int depth = 0; depth < 3; ++depth)
    {
        EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->columnTwiddles[depth]), e.columns[depth]) << nameOf (row) << " depth " << depth;
        EXPECT_EQ (plan.spec->firstFactorTwiddles[depth], nullptr) << nameOf (row);
    }
    EXPECT_EQ (plan.spec->blockTwiddleTable, nullptr) << nameOf (row);
    EXPECT_EQ (plan.spec->outerBlockTwiddleTable, nullptr) << nameOf (row);
    EXPECT_EQ (plan.spec->workBytes, e.workBytes) << nameOf (row);
    // The plan records the bare work size; the query reports 64 bytes more, or zero when no work
    // memory is needed.
    EXPECT_EQ (plan.workBytes, e.workBytes > 0 ? e.workBytes + 64 : 0) << nameOf (row) << ": size query and plan agree";
}

TEST (RealFftPlan, Classes2To4TablesMatchTheirLayoutBitForBit)
{
    std::vector<QuadRow> rows;
    // 17 is odd, so the 25 orders of a class all get different offsets. Class 2 at order 3 uses
    // (51 + 2) % 64 = 53 for the plan and 63 - 53 = 10 for the init buffer.
    for (int cls = 2; cls <= 4; ++cls)
        for (int order = 0; order <= 24 && order <= fftOrderCap(); ++order)
            rows.push_back ({ cls, order, 2, static_cast<std::size_t> ((order * 17 + cls) % 64) });
    for (const auto& row : rows)
    {
        GuardedPlan plan (quadShape (row.cls), row.order, row.flag, row.offset, 63 - row.offset);
        ASSERT_EQ (plan.status, ok) << nameOf (row);
        expectPlanMatchesModel (row, plan);
        EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
        EXPECT_TRUE (plan.init->intact()) << nameOf (row);
    }
}

TEST (RealFftPlan, Classes2To4HeaderPerFlag)
{
    struct FlagRow
    {
        int flag, scaleForward, scaleInverse;
    };
    const FlagRow flags[] = { { 1, 1, 0 }, { 2, 0, 1 }, { 4, 1, 1 }, { 8, 0, 0 } };
    for (int cls = 2; cls <= 4; ++cls)
        for (int order : { 0, 4, 5, 7, 11, 16, 17, 19 })
            for (const auto& f : flags)
            {
                const QuadRow row { cls, order, f.flag, 0 };
                if (order > fftOrderCap())
                    continue;
                GuardedPlan plan (quadShape (cls), order, f.flag, 0);
                ASSERT_EQ (plan.status, ok) << nameOf (row);
                const auto* spec = plan.spec;
                EXPECT_EQ (spec->kind, 6u) << nameOf (row);
                EXPECT_EQ (spec->order, order) << nameOf (row);
                EXPECT_EQ (spec->scaleForward, f.scaleForward) << nameOf (row);
                EXPECT_EQ (spec->scaleInverse, f.scaleInverse) << nameOf (row);
                const double n = static_cast<double> (1 << order);
                const float scale = f.flag == 8 ? 0.0f : f.flag == 4 ? static_cast<float> (1.0 / std::sqrt (n)) : 1.0f / static_cast<float> (n);
                EXPECT_EQ (bitsOf (spec->scale), bitsOf (scale)) << nameOf (row);
                EXPECT_EQ (spec->reservedWord, 0u) << nameOf (row);
                for (int b = 0; b < 16; ++b)
                    EXPECT_EQ (spec->reservedBytes[b], b == realFftPlanClassByte ? cls + 1 : 0) << nameOf (row) << " byte " << b;
                // Eight bytes for each of the 2^(order-1) complex points come to 4 << order, 512
                // at order 7. The figure holds for plans transformed whole; the split orders have
                // a test of their own.
                const int inCache = order <= 6 ? 0 : 4 << order;
                if (order <= quadShape (cls).lastInCacheOrder)
                {
                    EXPECT_EQ (spec->workBytes, inCache) << nameOf (row);
                }
            }
}

TEST (RealFftPlan, Classes2To4WorkBytesOfTheBlockedOrders)
{
    // Orders 19 .. 29; class 3 from order 17.
    const int classes2And4[] = { 131072, 262144, 131072, 131072, 131072, 262144, 524288, 1048576, 131072, 262144, 131072 };
    // The figures in both lists are the larger of the leaf, 8 << d, and the block, 8 << B. Class 2
    // at order 20 has d = 15 and needs 262144; at order 21 the split rises to 8 bits, d drops to
    // 12, and the 14-bit block decides with 131072.
    const int class3[] = { 32768, 65536, 131072, 131072, 131072, 131072, 131072, 262144, 131072, 131072, 131072, 131072, 131072 };
    for (int cls = 2; cls <= 4; ++cls)
    {
        const int first = cls == 3 ? 17 : 19;
        for (int order = first; order <= 29; ++order)
        {
            const int expected = cls == 3 ? class3[order - first] : classes2And4[order - first];
            // The model derives the same figure from the decomposition rules without building.
            ExpectedPlan e;
            // The model is asked up to order 24; above that the size query is still compared with
            // the listed figure.
            if (order <= 24)
            {
                QuadPlanModel model (quadShape (cls), order, nullptr);
                e = model.walk();
                EXPECT_EQ (e.workBytes, expected) << "class " << cls << " order " << order;
            }
            std::int32_t specBytes, initBytes, workBytes;
            ASSERT_EQ (quadShape (cls).getSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok);
            EXPECT_EQ (workBytes, expected + 64) << "class " << cls << " order " << order;
        }
    }
}

TEST (RealFftPlan, Classes2To4OffsetsOfTheListedOrders)
{
    for (int cls = 2; cls <= 4; ++cls)
    {
        const QuadRow row5 { cls, 5, 2, 0 };
        GuardedPlan p5 (quadShape (cls), 5, 2, 0);
        ASSERT_EQ (p5.status, ok);
        EXPECT_EQ (offsetIn (p5.spec, p5.spec->forwardPostprocessTable), 192) << nameOf (row5);
        EXPECT_EQ (offsetIn (p5.spec, p5.spec->inversePreprocessTable), 256) << nameOf (row5);
        // k = 8 = N/4 is entry 6 (order 2, 1, 4, 3, 6, 5, 8, 7): pair 6, or group 1 lane 2.
        const int re = cls == 3 ? 8 + 2 : 12, im = cls == 3 ? 8 + 6 : 13;
        // At a quarter wave the sine is 1, so the forward values 0.5 cos and 0.5 - 0.5 sin are
        // both zero, and the bit comparison demands positive zeros. The inverse pair is 0 and -1.
        EXPECT_EQ (bitsOf (p5.spec->forwardPostprocessTable[re]), 0u) << nameOf (row5);
        EXPECT_EQ (bitsOf (p5.spec->forwardPostprocessTable[im]), 0u) << nameOf (row5);
        EXPECT_EQ (bitsOf (p5.spec->inversePreprocessTable[re]), 0u) << nameOf (row5);
        EXPECT_EQ (p5.spec->inversePreprocessTable[im], -1.0f) << nameOf (row5);
        EXPECT_EQ (p5.spec->workBytes, 0);

        GuardedPlan p7 (quadShape (cls), 7, 2, 0);
        ASSERT_EQ (p7.status, ok);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->bitReverseTable), 144);
        EXPECT_EQ (p7.spec->bitReverseTable[16], 0);
        EXPECT_EQ (p7.spec->bitReverseTable[1], 16);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->twiddleTable), 256);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->forwardPostprocessTable), 768);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->inversePreprocessTable), 1024);
        EXPECT_EQ (p7.spec->workBytes, 512);
    }
    // The plans from here on go up to order 21.
    if (fftOrderCap() < 21)
        return;
    // The inverse table lies directly behind the forward one, so the distance between them is the
    // size of one table.
    const auto splitBytes = [] (const GuardedPlan& p) {
        return offsetIn (p.spec, p.spec->inversePreprocessTable) - offsetIn (p.spec, p.spec->forwardPostprocessTable);
    };
    {
        GuardedPlan p18 (quadShape (2), 18, 2, 0), p19 (quadShape (2), 19, 2, 0);
        // N/4 = 65536 pairs for the angles k = 1 .. N/4, as the split step of order 18 reads them.
        EXPECT_EQ (splitBytes (p18), 8 * 65536);
        EXPECT_EQ (splitBytes (p19), 8 * (1024 + 128));
        EXPECT_EQ (p18.spec->columnTwiddles[0], nullptr);
        // Order 18 is the last that class 2 transforms whole, so the work memory covers all 2^17
        // points: 8 * 131072 bytes, eight times what order 19 needs.
        EXPECT_EQ (p18.spec->workBytes, 1048576);
        EXPECT_NE (p19.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (offsetIn (p19.spec, p19.spec->twiddleTable), roundUp64 (144 + 4 * 65537));
    }
    {
        GuardedPlan p16 (quadShape (3), 16, 2, 0), p17 (quadShape (3), 17, 2, 0), p18 (quadShape (3), 18, 2, 0);
        EXPECT_EQ (p16.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (offsetIn (p16.spec, p16.spec->twiddleTable), roundUp64 (144 + 4 * 8193));
        // Order 17: one-level index of m 16, then the leaf of inner order 12 (split 4).
        EXPECT_EQ (offsetIn (p17.spec, p17.spec->twiddleTable), roundUp64 (144 + 4 * 16385));
        EXPECT_EQ (offsetIn (p17.spec, p17.spec->columnTwiddles[0]), offsetIn (p17.spec, p17.spec->twiddleTable) + 8 * 4096);
        EXPECT_EQ (splitBytes (p17), 8 * 32768);
        // Order 18: two-level index of 2^(17-10) coarse entries and a 257-slot swap table.
        EXPECT_EQ (offsetIn (p18.spec, p18.spec->twiddleTable), roundUp64 (144 + 4 * (128 + 257)));
        EXPECT_EQ (p18.spec->bitReverseTable[1], 64 * 32);
        EXPECT_EQ (splitBytes (p18), 8 * (1024 + 64));
    }
    {
        GuardedPlan p20 (quadShape (4), 20, 2, 0), p21 (quadShape (4), 21, 2, 0);
        EXPECT_EQ (splitBytes (p20), 8 * (1 << 18));
        EXPECT_EQ (splitBytes (p21), 8 * (1024 + 512));
        // m = 19 with 6 group bits leaves 7 coarse bits, so index 1 reverses to 64 and is shifted
        // left by 6. Class 3 above shifts the same 64 by 5.
        EXPECT_EQ (p20.spec->bitReverseTable[1], 64 * 64);
        for (int i = 0; i < 2 * (1024 + 512); ++i)
            ASSERT_EQ (bitsOf (p21.spec->forwardPostprocessTable[i]), bitsOf (p21.spec->inversePreprocessTable[i])) << "index " << i;
    }
}

TEST (RealFftPlan, Classes2To4SwapTablesOfTheirBlocks)
{
    struct SwapRow
    {
        int cls;
        int m;
        int groupBits;
        int pairs, palindromes;
    };
    // A 4096-point block (10-bit reversal, 1025 slots), and class 3's 1024-point block (8 bits, 257).
    const SwapRow rows[] = { { 2, 19, 6, 496, 31 }, { 4, 21, 6, 496, 31 }, { 3, 17, 5, 120, 15 }, { 3, 20, 5, 120, 15 } };
    // The counts in the rows follow from the bit width q: 2^(q/2) indices equal their own
    // reversal, which without 0 is 31 of 1024 or 15 of 256. The rest pair up: (1024 - 32) / 2 =
    // 496 and (256 - 16) / 2 = 120.
    for (const auto& row : rows)
    {
        const auto build = row.cls == 2 ? class2::realFftBuildTwoLevelBitReverse
                           : row.cls == 3 ? class3::realFftBuildTwoLevelBitReverse
                                          : class4::realFftBuildTwoLevelBitReverse;
        const int coarse = 1 << (row.m - 2 * row.groupBits);
        const int slots = (1 << (2 * row.groupBits - 2)) + 1;
        GuardedBuffer buffer (static_cast<std::size_t> (roundUp64 (4 * (coarse + slots))), 0);
        auto* end = build (row.m, row.groupBits, buffer.bytes());
        const std::string name = "class " + std::to_string (row.cls) + " m " + std::to_string (row.m);
        EXPECT_EQ (end - buffer.bytes(), roundUp64 (4 * (coarse + slots))) << name;
        EXPECT_TRUE (buffer.intact()) << name;
        const auto* table = reinterpret_cast<const std::int32_t*> (buffer.bytes());
        // Marking each reversed value once shows that the coarse part is a permutation of 0 to
        // coarse - 1: coarse values in range with none repeated leave none out.
        std::vector<bool> seen (static_cast<std::size_t> (coarse), false);
        for (int i = 0; i < coarse; ++i)
        {
            ASSERT_EQ (table[i] % (1 << row.groupBits), 0) << name << " coarse " << i;
            const int r = table[i] >> row.groupBits;
            ASSERT_TRUE (r >= 0 && r < coarse && ! seen[static_cast<std::size_t> (r)]) << name << " coarse " << i;
            seen[static_cast<std::size_t> (r)] = true;
        }
        const auto* swap = table + coarse;
        const int q = 2 * row.groupBits - 2;
        // Requiring k < r means that a pair is listed in one direction; listed both ways, it would
        // be swapped and then swapped back.
        for (int i = 0; i < row.pairs; ++i)
        {
            const int k = swap[2 * i] / 4, r = swap[2 * i + 1] / 4;
            ASSERT_LT (k, r) << name << " pair " << i;
            ASSERT_EQ (static_cast<int> (reversed (static_cast<unsigned> (k), q)), r) << name << " pair " << i;
        }
        EXPECT_EQ (swap[2 * row.pairs], 0) << name;
        for (int i = 2 * row.pairs + 1; i < slots - 1; ++i)
        {
            const int k = swap[i] / 4;
            ASSERT_GT (k, 0) << name << " slot " << i;
            ASSERT_EQ (static_cast<int> (reversed (static_cast<unsigned> (k), q)), k) << name << " slot " << i;
            // The first index after the zero has no predecessor of its kind, so the descending
            // order is checked from the second one on.
            if (i > 2 * row.pairs + 1)
            {
                ASSERT_GT (swap[i - 1], swap[i]) << name << ": palindromes from the back, smallest last";
            }
        }
        EXPECT_EQ (slots - 2 - 2 * row.pairs, row.palindromes) << name;
        EXPECT_EQ (swap[slots - 1], 0) << name;
    }
}

/** Visits the words both plans must hold: the class-2 model's written words. */
void expectPlansAgree (const QuadRow& row, const GuardedPlan& a, const GuardedPlan& b, const QuadShape& modelShape)
{
    long long mismatches = 0;
    std::string first;
    // The model's value is ignored and its offsets alone are used: they tell which words carry
    // data. Gaps between tables, whose bytes may differ from block to block, thus stay out of the
    // comparison.
    QuadPlanModel model (modelShape, row.order, [&] (std::int64_t offset, std::uint32_t) {
        if (a.wordAt (offset) != b.wordAt (offset) && mismatches++ == 0)
            first = "byte " + std::to_string (offset);
    });
    model.walk();
    EXPECT_EQ (mismatches, 0) << nameOf (row) << ", first at " << first;
    // Addresses differ between the two blocks, so tables are compared by their offset from each
    // plan's own start.
    const void* tablesA[] = { a.spec->bitReverseTable, a.spec->twiddleTable, a.spec->forwardPostprocessTable, a.spec->inversePreprocessTable,
                              a.spec->columnTwiddles[0], a.spec->columnTwiddles[1], a.spec->columnTwiddles[2] };
    const void* tablesB[] = { b.spec->bitReverseTable, b.spec->twiddleTable, b.spec->forwardPostprocessTable, b.spec->inversePreprocessTable,
                              b.spec->columnTwiddles[0], b.spec->columnTwiddles[1], b.spec->columnTwiddles[2] };
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ (offsetOrNone (a.spec, tablesA[t]), offsetOrNone (b.spec, tablesB[t])) << nameOf (row) << " table " << t;
    EXPECT_EQ (a.spec->workBytes, b.spec->workBytes) << nameOf (row);
    EXPECT_EQ (bitsOf (a.spec->scale), bitsOf (b.spec->scale)) << nameOf (row);
}

TEST (RealFftPlan, Class2AndClass4PlansAgreeWhereTheirShapesDo)
{
    for (int order = 0; order <= 24 && order <= fftOrderCap(); ++order)
    {
        const QuadRow row { 4, order, 4, 0 };
        GuardedPlan two (quadShape (2), order, 4, 0), four (quadShape (4), order, 4, 0);
        ASSERT_EQ (two.status, ok);
        ASSERT_EQ (four.status, ok);
        // At order 19 class 2 stores 1152 pairs in a split table and class 4 stores 131072, so a
        // word-by-word comparison would set unrelated entries against each other. The sizes are
        // required to differ instead.
        if (order == 19 || order == 20)
        {
            // Class 2's split tables are two-level from order 19, class 4's from 21.
            EXPECT_NE (offsetIn (two.spec, two.spec->inversePreprocessTable) - offsetIn (two.spec, two.spec->forwardPostprocessTable),
                       offsetIn (four.spec, four.spec->inversePreprocessTable) - offsetIn (four.spec, four.spec->forwardPostprocessTable));
            continue;
        }
        expectPlansAgree (row, two, four, quadShape (2));
    }
}

/** (re, im) of split-table entry e, decoded from its class's layout. */
std::pair<float, float> splitEntryOf (const float* table, long long e, bool quadSplit)
{
    // Entry 6 is read from floats 10 and 14 in the grouped layout and from floats 12 and 13 as a
    // pair, the counterpart of splitEntry in the model.
    if (quadSplit)
        return { table[8 * (e / 4) + e % 4], table[8 * (e / 4) + 4 + e % 4] };
    return { table[2 * e], table[2 * e + 1] };
}

TEST (RealFftPlan, Class3TablesDecodeToTheClass2AndClass1Values)
{
    const auto* classOne = realFftClassOf (1);
    if (classOne == nullptr)
        GTEST_SKIP() << "class 1 not supported here";
    const auto& class1Plans = *classOne;
    for (int order = 5; order <= 24 && order <= fftOrderCap(); ++order)
    {
        const QuadRow row { 3, order, 2, 0 };
        GuardedPlan two (quadShape (2), order, 2, 0), three (quadShape (3), order, 2, 0);
        BuiltPlan one (class1Plans, order, 2);
        ASSERT_EQ (one.status, ok);
        const long long n = 1ll << order;
        // The first two limits repeat twoLevelSplitOrder of quadShapes, and 19 is the one for
        // class 1; they have to change together.
        const bool twoLevel2 = order >= 19, twoLevel3 = order >= 18, twoLevel1 = order >= 19;
        for (int direction = 0; direction < 2; ++direction)
        {
            const float* t2 = direction == 0 ? two.spec->forwardPostprocessTable : two.spec->inversePreprocessTable;
            const float* t3 = direction == 0 ? three.spec->forwardPostprocessTable : three.spec->inversePreprocessTable;
            const float* t1 = direction == 0 ? one.spec->forwardPostprocessTable : one.spec->inversePreprocessTable;
            // Where both are one-level, or both two-level, every entry; at class 3's first two-level
            // order the fine part against class 2's inverse one-level entries of the same angles.
            const bool comparable = twoLevel2 == twoLevel3 || direction == 1;
            // At order 18 class 3 is two-level and class 2 is not. Class 2's forward table then
            // holds halved values with no counterpart in class 3, but its inverse table holds
            // plain ones, and its first 1024 entries are the angles of class 3's fine part.
            const long long entries = twoLevel3 ? 1024 : n / 4;
            for (long long e = 0; comparable && e < entries; ++e)
            {
                const auto a = splitEntryOf (t2, e, false);
                const auto b = splitEntryOf (t3, e, true);
                ASSERT_EQ (bitsOf (a.first), bitsOf (b.first)) << nameOf (row) << " direction " << direction << " entry " << e;
                ASSERT_EQ (bitsOf (a.second), bitsOf (b.second)) << nameOf (row) << " direction " << direction << " entry " << e;
            }
            if (twoLevel2 && twoLevel3)
                for (long long c = 0; c < n / 4096; ++c)
                {
                    ASSERT_EQ (bitsOf (t2[2048 + 2 * c]), bitsOf (t3[2048 + 2 * c])) << nameOf (row) << " coarse " << c;
                    ASSERT_EQ (bitsOf (t2[2049 + 2 * c]), bitsOf (t3[2049 + 2 * c])) << nameOf (row) << " coarse " << c;
                }
            // Class 1 stores the same angles in class 3's layout (its zeros may be negative).
            if (twoLevel1 == twoLevel2)
                for (long long e = 0; e < (twoLevel2 ? 1024 : n / 4); ++e)
                {
                    const auto a = splitEntryOf (t2, e, false);
                    const auto b = splitEntryOf (t1, e, true);
                    ASSERT_TRUE (a.first == b.first && a.second == b.second) << nameOf (row) << " class 1, entry " << e;
                }
        }
        // At these orders both classes transform the complex length whole, so their twiddle tables
        // depend on m alone and must be equal. The last 32 bytes of the space are not written by
        // the builder and are left out.
        if (order >= 7 && order <= 16)
        {
            const std::int64_t bytes = 8ll << (order - 1);
            EXPECT_EQ (std::memcmp (two.spec->twiddleTable, three.spec->twiddleTable, static_cast<std::size_t> (bytes - 32)), 0) << nameOf (row);
        }
    }
}

TEST (RealFftPlan, Classes2To4PlacementReinitAndThreads)
{
    std::vector<QuadRow> rows;
    // Orders up to 12 go through all 64 offsets; the larger ones step by 21 and use 0, 21, 42 and
    // 63.
    for (int cls = 2; cls <= 4; ++cls)
        for (int order : { 4, 5, 7, 11, 12, 17, 19, 20 })
            for (std::size_t offset = 0; offset < 64; offset += order <= 12 ? 1 : 21)
                if (order <= fftOrderCap())
                    rows.push_back ({ cls, order, 1, offset });
    for (const auto& row : rows)
    {
        GuardedPlan plan (quadShape (row.cls), row.order, row.flag, row.offset, (row.offset * 7) % 64);
        ASSERT_EQ (plan.status, ok) << nameOf (row);
        EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
        EXPECT_TRUE (plan.init->intact()) << nameOf (row);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan.spec) % 64, 0u) << nameOf (row);
        EXPECT_LT (reinterpret_cast<std::uint8_t*> (plan.spec) - plan.memory->bytes(), 64) << nameOf (row);
    }

    for (int cls = 2; cls <= 4; ++cls)
    {
        // Where the cap allows it, order 17 is the first split order of class 3 and is still
        // transformed whole by classes 2 and 4, so both kinds of plan get rebuilt.
        const int order = std::min (17, fftOrderCap());
        const QuadRow row { cls, order, 2, 0 };
        GuardedPlan first (quadShape (cls), order, 2, 5);
        ASSERT_EQ (first.status, ok);
        // Rebuild into the same block after another order was built there.
        GuardedPlan again (quadShape (cls), order, 2, 5);
        RealFftSpec* other = nullptr;
        std::vector<std::uint8_t> init (static_cast<std::size_t> (again.initBytes));
        // Order 9 with flag 8 leaves a zero scale and shorter tables in the block. The build after
        // it must replace all of that, since expectPlansAgree compares the scale as well as words
        // and offsets.
        ASSERT_EQ (quadShape (cls).init (&other, 9, 8, 0, again.memory->bytes(), init.data()), ok);
        ASSERT_EQ (quadShape (cls).init (&again.spec, order, 2, 0, again.memory->bytes(), init.data()), ok);
        expectPlansAgree (row, first, again, quadShape (cls));

        // Two plans built at once on two threads.
        GuardedPlan a (quadShape (cls), order, 8, 0), b (quadShape (cls), order, 8, 0);
        RealFftSpec* specA = nullptr;
        RealFftSpec* specB = nullptr;
        std::vector<std::uint8_t> initA (static_cast<std::size_t> (a.initBytes)), initB (static_cast<std::size_t> (b.initBytes));
        // Each thread has its own block, init buffer and output pointer, so the two calls share
        // nothing that is written here. A builder that kept mutable static state could show up as
        // a difference.
        std::thread ta ([&] { quadShape (cls).init (&specA, order, 2, 0, a.memory->bytes(), initA.data()); });
        std::thread tb ([&] { quadShape (cls).init (&specB, order, 2, 0, b.memory->bytes(), initB.data()); });
        ta.join();
        tb.join();
        // The pointers are written by the threads and may be read only after both joins. The plans
        // take them over because the comparisons reach the tables through plan.spec.
        a.spec = specA;
        b.spec = specB;
        expectPlanMatchesModel (row, a);
        expectPlansAgree (row, a, b, quadShape (cls));
    }
}

TEST (RealFftPlan, Classes2To4StatusesInTheirOrderAndWhatAFailureLeaves)
{
    struct Row
    {
        bool nullOut;
        int order;
        bool nullMemory;
        int flag;
        bool nullInit;
        VectorStatus expected;
    };
    // The sequence of tests is the same as for classes 0 and 1. A bad flag is refused even at
    // order 4, which has no tables, and order 30 lies just above 29, the largest order these
    // classes accept.
    const Row rows[] = {
        { true, -1, true, 3, true, nullPointer },    { false, -1, true, 3, true, badFftOrder },
        { false, 31, false, 2, false, badFftOrder }, { false, 30, false, 2, false, badFftOrder },
        { false, 10, true, 3, true, nullPointer },   { false, 10, false, 3, true, badFftFlag },
        { false, 4, false, 0, true, badFftFlag },    { false, 11, false, 2, true, nullPointer },
        { false, 20, false, 4, true, nullPointer },  { false, 10, false, 2, true, ok },
    };
    for (int cls = 2; cls <= 4; ++cls)
        for (std::size_t i = 0; i < std::size (rows); ++i)
        {
            const auto& row = rows[i];
            const std::string name = "class " + std::to_string (cls) + " row " + std::to_string (i);
            // 64 KiB is far less than a plan of order 20 takes, so the row with that order depends
            // on init refusing the null init buffer before it writes any table.
            std::vector<std::uint8_t> memory (1 << 16, 0x5A);
            std::vector<std::uint8_t> init (1 << 16);
            RealFftSpec* sentinel = reinterpret_cast<RealFftSpec*> (memory.data() + 7);
            RealFftSpec* spec = sentinel;
            const auto status = quadShape (cls).init (row.nullOut ? nullptr : &spec, row.order, row.flag, 99,
                                                      row.nullMemory ? nullptr : memory.data(), row.nullInit ? nullptr : init.data());
            EXPECT_EQ (status, row.expected) << name;
            if (status == ok)
                continue;
            EXPECT_EQ (spec, sentinel) << name;
            auto* header = reinterpret_cast<RealFftSpec*> ((reinterpret_cast<std::uintptr_t> (memory.data()) + 63) & ~std::uintptr_t { 63 });
            if (status == badFftFlag || (status == nullPointer && ! row.nullOut && ! row.nullMemory))
            {
                EXPECT_EQ (header->kind, 0u) << name << ": a refused call left a plan the transforms accept";
                EXPECT_EQ (header->order, row.order) << name;
                EXPECT_EQ (header->hint, 99) << name;
            }
            else
            {
                for (std::size_t b = 0; b < 256; ++b)
                    ASSERT_EQ (memory[b], 0x5A) << name << ": memory written before the argument tests passed";
            }
        }
}

TEST (RealFftPlan, TransformsRefuseAPlanOfAnotherClass)
{
    using tmv::vector::testing::processorSupports;
    // Indexed by class number. The init functions are called directly, so plans of classes this
    // processor cannot run are built as well, while the transforms come from classes it can run.
    const InitFn inits[] = { class0::realFftInit, class1::realFftInit, class2::realFftInit, class3::realFftInit, class4::realFftInit };
    const auto& withKernels = realFftClassesWithKernels();
    for (int order : { 0, 4, 6, 7, 11, 12 })
        for (int builder = 0; builder < 5; ++builder)
            for (const auto& runner : withKernels)
            {
                const std::string name = "order " + std::to_string (order) + " built by class " + std::to_string (builder) + ", run by "
                                         + runner.name;
                std::vector<std::uint8_t> memory (1 << 20), init (1 << 16);
                RealFftSpec* spec = nullptr;
                ASSERT_EQ (inits[builder] (&spec, order, 2, 0, memory.data(), init.data()), ok) << name;
                const std::size_t n = std::size_t { 1 } << order;
                // n + 2 floats: the symmetric inverse reads bins 0 .. N/2 as pairs.
                const auto x = seededNoise (n + 2, 5);
                // NaN in the output shows whether a refused transform touched it. The check needs
                // isnan because a NaN is unequal even to itself.
                std::vector<float> out (n + 2, std::numeric_limits<float>::quiet_NaN());
                // The class recorded in the header decides. This matters most at orders 0 and 4,
                // where the plans of classes 2 to 4 hold no tables and little else tells them
                // apart.
                const VectorStatus expected = builder == runner.cls ? ok : specMismatch;
                EXPECT_EQ (runner.forward (x.data(), out.data(), spec, nullptr), expected) << name;
                EXPECT_EQ (runner.inverse (x.data(), out.data(), spec, nullptr), expected) << name;
                EXPECT_EQ (runner.inverseFromSymmetric (x.data(), out.data(), spec, nullptr), expected) << name;
                if (expected != ok)
                {
                    for (float v : out)
                        ASSERT_TRUE (std::isnan (v)) << name << ": a refused transform wrote its output";
                }
            }

    // Through the public entries: a plan built under one class, run under each other; every class
    // runs its own code.
    const auto codeOf = [] (int cls) { return tmv::vector::testing::realFftDispatchTarget (static_cast<ProcessorClass> (cls)); };
    // Each class has a target of its own, so codeOf differs for any two of them. The expectation
    // at the end therefore allows the transform only under the class that built the plan.
    const int expectedTargets[numProcessorClasses] = { 0, 1, 2, 3, 4, 5, 6 };
    for (int cls = 0; cls < numProcessorClasses; ++cls)
        EXPECT_EQ (codeOf (cls), expectedTargets[cls]) << "class " << cls;
    for (int built = 0; built < numProcessorClasses; ++built)
        for (int run = 0; run < numProcessorClasses; ++run)
        {
            if (! processorSupports (static_cast<ProcessorClass> (built)) || ! processorSupports (static_cast<ProcessorClass> (run)))
                continue;
            const std::string name = "built under class " + std::to_string (built) + ", run under " + std::to_string (run);
            std::vector<std::uint8_t> memory (1 << 20), init (1 << 16);
            RealFftSpec* spec = nullptr;
            // The forced class is global state that the public entries go by, so it has to be set
            // before init and again before the transform.
            tmv::vector::testing::forceProcessorClass (static_cast<ProcessorClass> (built));
            const auto built_ = tmv::vector::realFftInit (&spec, 9, 2, 0, memory.data(), init.data());
            tmv::vector::testing::forceProcessorClass (static_cast<ProcessorClass> (run));
            const auto x = seededNoise (512, 6);
            std::vector<float> out (512);
            const auto status = tmv::vector::realFftForward (x.data(), out.data(), spec, nullptr);
            // Comes ahead of the assertions: ASSERT_EQ leaves the test on failure, and the class
            // of this round would then stay forced for the tests that follow.
            tmv::vector::testing::forceProcessorClass (sse2);
            ASSERT_EQ (built_, ok) << name;
            EXPECT_EQ (status, codeOf (built) == codeOf (run) ? ok : specMismatch) << name;
        }
}

TEST (RealFftPlan, Classes2To4LargestOrdersOptIn)
{
    const char* value = std::getenv ("TMV_FFT_LARGE_ORDERS");
    // An unset variable and any value other than exactly 1 skip the test.
    if (value == nullptr || std::string (value) != "1")
        GTEST_SKIP() << "orders 25-29 need up to 1.1 GB of plan; set TMV_FFT_LARGE_ORDERS=1";
    // One plan at a time; order 29: 1.1 GB of plan and 0.55 GB of init buffer.
    for (int order = 25; order <= 29; ++order)
        for (int cls = 2; cls <= 4; ++cls)
        {
            const QuadRow row { cls, order, 2, 0 };
            GuardedPlan plan (quadShape (cls), order, 2, 0);
            ASSERT_EQ (plan.status, ok) << nameOf (row);
            expectPlanMatchesModel (row, plan);
            EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
            // Order 27 is the first at which classes 2 and 4 nest two levels: m = 26 less 8 bits
            // leaves 18, above their leaf limit of 17. The inner level is laid out before the
            // outer column table, so index 1 has the lower address.
            if (order == 27 && cls != 3)
            {
                EXPECT_LT (plan.spec->columnTwiddles[1], plan.spec->columnTwiddles[0]) << nameOf (row) << ": the depth-1 level lies first";
            }
        }
}
} // namespace
