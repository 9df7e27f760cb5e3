// Real FFT of classes 5 and 6: the plans, their sizes, offsets and headers, and every table value
// against the value recomputed from the sine source, at small and large orders. Each class is checked
// on its own, and against the other where the two must build the same bytes.

#include "vector/fft/RealFftAvxTestSupport.h"

#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftQuarterSine.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using namespace tmvtest::fft;
using namespace tmvtest::fft::avx;
using Complex = std::complex<double>;

// Checks literal sizes at orders 7 and 8, where the layout changes, then derives the offsets for
// orders 5 to 19. Order 7 adds up as 192 bytes before the split tables, two tables of 256 bytes
// and 64 spare bytes, 768 in all.
TEST (RealFftAvxPlans, SizesOffsetsAndHeader)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        std::int32_t specBytes, initBytes, workBytes;
        ASSERT_EQ (c.entries.getSize (7, 2, 0, &specBytes, &initBytes, &workBytes), ok);
        EXPECT_EQ (specBytes, 768);
        EXPECT_EQ (initBytes, 0);
        EXPECT_EQ (workBytes, 0);
        ASSERT_EQ (c.entries.getSize (8, 2, 0, &specBytes, &initBytes, &workBytes), ok);
        EXPECT_EQ (specBytes, 2560);
        EXPECT_EQ (initBytes, 0);
        // Order 8 is the first with a work buffer: 8 bytes for each of 128 complex points make
        // 1024, and the size reported here is 64 more than the workBytes kept in the plan.
        EXPECT_EQ (workBytes, 1088);

        for (int order = 5; order <= 19; ++order)
        {
            Plan plan (c, order, 2);
            const auto* spec = plan.spec;
            ASSERT_NE (spec, nullptr);
            // n is the real length and m that of the half-size complex transform, on which the
            // index, twiddle and work sizes depend.
            const std::ptrdiff_t n = std::ptrdiff_t { 1 } << order;
            const std::ptrdiff_t m = n / 2;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            EXPECT_EQ (spec->kind, realFftPlanKind) << row;
            EXPECT_EQ (spec->scale, 1.0f / static_cast<float> (n)) << row;
            EXPECT_EQ (spec->blockTwiddleTable, nullptr) << row;
            EXPECT_EQ (spec->firstFactorTwiddles[0], nullptr) << row;
            // Bytes of one split table. Up to order 18 it holds n / 4 pairs of floats, which is 2
            // * n bytes. Order 19 holds 1024 fine and n / 4096 = 128 coarse pairs instead, 9216
            // bytes in place of 1048576.
            const std::ptrdiff_t split = order <= 18 ? 2 * n : up64 (8 * (1024 + n / 4096));
            if (order <= 7)
            {
                EXPECT_EQ (spec->workBytes, 0) << row;
                EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), 192) << row;
            }
            else
            {
                // From order 8 the index and twiddle tables come before the split tables. At order
                // 8 the index has 33 entries, 144 + 132 = 276, so the twiddles start at 320, the
                // forward table at 320 + 1024 = 1344 and the inverse table at 1856.
                EXPECT_EQ (spec->workBytes, 8 * m) << row;
                EXPECT_EQ (offsetOf (spec, spec->bitReverseTable), 144) << row;
                EXPECT_EQ (offsetOf (spec, spec->twiddleTable), up64 (144 + 4 * (m / 4 + 1))) << row;
                EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), offsetOf (spec, spec->twiddleTable) + 8 * m) << row;
            }
            EXPECT_EQ (offsetOf (spec, spec->inversePreprocessTable), offsetOf (spec, spec->forwardPostprocessTable) + split) << row;
            // The last table must end at least 64 bytes before the end of the buffer, because
            // moving the plan up to a 64-byte boundary can use up to 63 bytes. At order 7 both
            // sides are 704.
            EXPECT_LE (offsetOf (spec, spec->inversePreprocessTable) + split, plan.specBytes - 64) << row;
        }
    }
}

TEST (RealFftAvxPlans, EveryTableValueIsTheSineSourceEntry)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 5; order <= 19; ++order)
        {
            // Canary fill: the last 8 floats of the twiddle area are never written.
            Plan plan (c, order, 8, 0, 0xFF);
            const auto* spec = plan.spec;
            int sineOrder = 0;
            const auto s = sineSource (order, sineOrder);
            const long long n = 1ll << order;
            const long long m = n / 2;
            const int l = order - 1;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);

            if (order >= 8)
            {
                const auto* index = spec->bitReverseTable;
                for (long long i = 0; i < m / 4; ++i)
                {
                    // An entry is the reversal of i over l - 2 bits, doubled. At order 8 l is 7,
                    // so five bits are reversed: i = 1 gives 16 and the entry 32. One zero entry
                    // follows the last index.
                    long long r = 0;
                    for (int b = 0; b < l - 2; ++b)
                        r |= ((i >> b) & 1) << (l - 3 - b);
                    ASSERT_EQ (index[i], 2 * r) << row << " index " << i;
                }
                ASSERT_EQ (index[m / 4], 0) << row;

                const float* tw = spec->twiddleTable;
                // The position walks through the table as it is laid out: by pass, by group of
                // columns, then by power p, with the cosines of a group before its negated sines.
                // A pass of span 4 has just four columns, so its groups are four wide.
                long long at = 0;
                for (const auto& [off, radix] : passPlan (l))
                {
                    const long long span = 1ll << off;
                    const long long lanes = span == 4 ? 4 : 8;
                    for (long long k0 = 0; k0 < span; k0 += lanes)
                        for (long long p = 1; p < radix; ++p)
                        {
                            for (long long lane = 0; lane < lanes; ++lane)
                            {
                                const auto w = cosSin (s, sineOrder, p * (k0 + lane), radix * span);
                                ASSERT_EQ (tw[at + lane], w.first) << row << " float " << at + lane;
                                ASSERT_EQ (tw[at + lanes + lane], -w.second) << row << " float " << at + lanes + lane;
                            }
                            at += 2 * lanes;
                        }
                }
                // A pass takes 2 * span * (radix - 1) floats. With the span growing from 4 to m by
                // the radix of each pass, the sum is 2 * (m - 4), which is 248 of 256 floats at
                // order 8.
                EXPECT_EQ (at, 2 * m - 8) << row;
                // The 0xFF fill reads as a NaN, which is unequal even to itself, so the canary is
                // compared by its bits.
                for (long long i = at; i < 2 * m; ++i)
                    EXPECT_EQ (bitsOf (tw[i]), 0xFFFFFFFFu) << row << " float " << i << " must stay unwritten";
            }

            const float* forward = spec->forwardPostprocessTable;
            const float* inverse = spec->inversePreprocessTable;
            // The source holds a quarter wave of sines, so a cosine is read from the mirrored end.
            // With order 8, sineOrder 10 and k = 16 the index is (64 - 16) << 2 = 192. Both
            // lookups need k between 0 and n / 4 to stay inside the quarter wave.
            const auto cosOf = [&] (long long k) { return s[static_cast<std::size_t> ((n / 4 - k) << (sineOrder - order))]; };
            const auto sinOf = [&] (long long k) { return s[static_cast<std::size_t> (k << (sineOrder - order))]; };
            const long long pairs = order <= 18 ? n / 4 : 1024;
            for (long long j = 0; j < pairs; ++j)
            {
                // Neighbouring pairs are stored swapped and k starts at 1: j = 0, 1, 2, 3 gives k
                // = 2, 1, 4, 3. The highest k therefore sits at j = pairs - 2, not in the final
                // slot.
                const long long k = (j ^ 1) + 1;
                if (order <= 18)
                {
                    ASSERT_EQ (forward[2 * j], 0.5f * cosOf (k)) << row << " pair " << j;
                    // The term is computed in double and rounded to float once. Float arithmetic
                    // throughout could change the last bit, and the comparison is exact.
                    ASSERT_EQ (forward[2 * j + 1], static_cast<float> (0.5 - 0.5 * static_cast<double> (sinOf (k)))) << row << " pair " << j;
                }
                else
                {
                    ASSERT_EQ (forward[2 * j], cosOf (k)) << row << " pair " << j;
                    ASSERT_EQ (forward[2 * j + 1], -sinOf (k)) << row << " pair " << j;
                }
                ASSERT_EQ (inverse[2 * j], cosOf (k)) << row << " pair " << j;
                ASSERT_EQ (inverse[2 * j + 1], -sinOf (k)) << row << " pair " << j;
            }
            if (order <= 18)
            {
                // The last pair is k = N/4: (0, 0) forward, (0, -1) inverse.
                EXPECT_EQ (forward[2 * (pairs - 2)], 0.0f) << row;
                EXPECT_EQ (forward[2 * (pairs - 2) + 1], 0.0f) << row;
                EXPECT_EQ (inverse[2 * (pairs - 2) + 1], -1.0f) << row;
            }
            else
            {
                // Coarse pairs step by 1024 and fine ones run from 1 to 1024, so a k from 1 to n /
                // 4 is the sum of one of each: 5000 = 4 * 1024 + 904. The coarse pairs start at
                // float 2048, behind the 1024 fine pairs.
                for (long long cIndex = 0; cIndex < n / 4096; ++cIndex)
                {
                    ASSERT_EQ (forward[2048 + 2 * cIndex], cosOf (1024 * cIndex)) << row << " coarse " << cIndex;
                    ASSERT_EQ (forward[2048 + 2 * cIndex + 1], -sinOf (1024 * cIndex)) << row << " coarse " << cIndex;
                }
                EXPECT_EQ (std::memcmp (forward, inverse, static_cast<std::size_t> (8 * (1024 + n / 4096))), 0) << row;
            }
        }
    }
}

TEST (RealFftAvxPlans, SmallestIndexAndTwiddleTable)
{
    // Twice the 5-bit reversal of 0 to 9, written as literals so that this check does not rest on
    // the formula of the test above.
    const std::int32_t expectedIndex[] = { 0, 32, 16, 48, 8, 40, 24, 56, 4, 36 };
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        Plan plan (c, 8, 2, 0, 0xFF);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (plan.spec->bitReverseTable[i], expectedIndex[i]) << c.entries.name << " entry " << i;
        EXPECT_EQ (plan.spec->bitReverseTable[31], 62) << c.entries.name;
        EXPECT_EQ (plan.spec->bitReverseTable[32], 0) << c.entries.name;
        int written = 0;
        // Counts the floats that no longer hold the fill. The table has 2 * 128 floats and its
        // last 8 stay untouched, hence 248.
        for (int i = 0; i < 256; ++i)
            written += bitsOf (plan.spec->twiddleTable[i]) != 0xFFFFFFFFu ? 1 : 0;
        EXPECT_EQ (written, 248) << c.entries.name;
    }
}

TEST (RealFftAvxPlans, BothClassesBuildTheSameBytes)
{
    if (! runs (avxClasses[0]) || ! runs (avxClasses[1]))
        GTEST_SKIP() << "needs both classes";
    for (int order : { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 24 })
        for (int flag : { 1, 4 })
        {
            if (order > fftOrderCap())
                continue;
            // Both plans get the same fill, so gaps that neither class writes compare equal, while
            // a gap written by one class can show up as a difference.
            Plan five (avxClasses[0], order, flag, 16, 0x5A);
            Plan six (avxClasses[1], order, flag, 16, 0x5A);
            const std::string row = "order " + std::to_string (order) + " flag " + std::to_string (flag);
            ASSERT_EQ (five.specBytes, six.specBytes) << row;
            // Header fields before the pointers (but the mark of the building class), then each
            // pointer as an offset, then every table byte.
            std::uint8_t headerFive[48], headerSix[48];
            std::memcpy (headerFive, five.spec, 48);
            std::memcpy (headerSix, six.spec, 48);
            constexpr auto markAt = offsetof (RealFftSpec, reservedBytes) + realFftPlanClassByte;
            EXPECT_EQ (headerFive[markAt], realFftPlanClassMark (avxClasses[0].entries.cls)) << row;
            EXPECT_EQ (headerSix[markAt], realFftPlanClassMark (avxClasses[1].entries.cls)) << row;
            // The class marks have just been checked, so they are cleared to let the rest of the
            // header be compared as one block.
            headerFive[markAt] = headerSix[markAt] = 0;
            EXPECT_EQ (std::memcmp (headerFive, headerSix, 48), 0) << row;
            // Twelve 8-byte pointers fill bytes 48 to 143, right before the first possible table
            // at 144. Their addresses depend on the buffer, so they are compared as distances from
            // the plan start, with -1 standing for null.
            const auto* a = reinterpret_cast<const std::uint8_t* const*> (planStart (five.spec) + 48);
            const auto* b = reinterpret_cast<const std::uint8_t* const*> (planStart (six.spec) + 48);
            for (int p = 0; p < 12; ++p)
                EXPECT_EQ (a[p] == nullptr ? -1 : a[p] - planStart (five.spec), b[p] == nullptr ? -1 : b[p] - planStart (six.spec))
                    << row << " pointer " << p;
            const std::size_t tables = static_cast<std::size_t> (five.specBytes) - 64 - 16 - realFftHeaderBytes;
            EXPECT_EQ (std::memcmp (planStart (five.spec) + realFftHeaderBytes, planStart (six.spec) + realFftHeaderBytes, tables), 0) << row;
        }
}

TEST (RealFftAvxPlans, NothingWrittenOutsideThePlanAtAnyMisalignment)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 5, 7, 8, 13, 19, 20, 23, 24 })
        {
            if (order > fftOrderCap())
                continue;
            std::int32_t specBytes, initBytes, workBytes;
            ASSERT_EQ (c.entries.getSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok);
            // Orders below 19 try all 64 offsets, order 19 tries 0, 21, 42 and 63, and orders from
            // 20 try 0 and 40. This limits how often the large tables are built.
            const int step = order >= 20 ? 40 : (order == 19 ? 21 : 1);
            for (std::size_t offset = 0; offset < 64; offset += static_cast<std::size_t> (step))
            {
                GuardedBuffer spec (static_cast<std::size_t> (specBytes), offset);
                // The factor 5 moves the init buffer through other misalignments than the plan:
                // offset 1 goes with 5 and offset 13 with 1.
                GuardedBuffer init (static_cast<std::size_t> (initBytes), (offset * 5) % 64);
                RealFftSpec* plan = nullptr;
                // When the reported init size is 0 a null pointer is passed, so init has to
                // succeed without that buffer.
                ASSERT_EQ (c.entries.init (&plan, order, 2, 0, spec.bytes(), initBytes > 0 ? init.bytes() : nullptr), ok);
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan) % 64, 0u);
                EXPECT_TRUE (spec.intact() && init.intact()) << c.entries.name << " order " << order << " offset " << offset;
            }
        }
    }
}

// ---- large-order tables (orders 20 and above) ----

long long reverseLow (long long i, int bits)
{
    // Bits at and above the given width are dropped, and a width of 0 gives 0. Over 10 bits, 1
    // becomes 512 and 3 becomes 768.
    long long r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

/** Compares the column records of one level with cos and -sin of 2 pi p x / C recomputed pass by
    pass: C = 2^j r for the pass that starts at bit j; x = column + R i; the last radix-4 pass has
    only the first half of the i and the powers 1 and 2. Returns the records compared. */
long long expectColumnRecords (const float* table, int levelOrder, int splitBits, const std::vector<float>& s,
                               int sineOrder, const std::string& row)
{
    // The records lie in strips of 64 columns, and a strip holds the records of all its passes
    // before the next strip starts. One record is 16 floats: 8 cosines, then 8 negated sines.
    const int restBits = levelOrder - splitBits;
    const long long rowLength = 1ll << restBits;
    long long at = 0;
    for (long long strip = 0; strip < rowLength; strip += 64)
    {
        long long combined = 1;
        for (int j = restBits; j < levelOrder;)
        {
            const int left = levelOrder - j;
            // The radix follows from the bits still to do, so that the last pass is radix 4: 4
            // bits run as 4, 4 and 8 bits as 8, 8, 4. For 4 bits a strip has 1 * 8 * 3 = 24
            // records and then 2 * 8 * 2 = 32, together 56.
            const long long radix = (left == 2 || left == 4 || left == 6) ? 4 : 8;
            const bool last = left == 2;
            const long long length = (1ll << j) * radix;
            for (long long i = 0; i < (last ? combined / 2 : combined); ++i)
                for (long long block = 0; block < 8; ++block)
                    for (long long p = 1; p <= (last ? 2 : radix - 1); ++p)
                    {
                        for (int lane = 0; lane < 8; ++lane)
                        {
                            const long long x = strip + 8 * block + lane + rowLength * i;
                            // Whole turns do not change the angle, so the product is reduced to
                            // one turn before the lookup.
                            const auto w = cosSin (s, sineOrder, (p * x) % length, length);
                            if (bitsOf (table[16 * at + lane]) != bitsOf (w.first) || bitsOf (table[16 * at + 8 + lane]) != bitsOf (-w.second))
                            {
                                // A fatal ASSERT needs a void function, so the first mismatch is
                                // reported this way. The early return also leaves the record count
                                // short of what the caller expects.
                                ADD_FAILURE() << row << ": strip " << strip / 64 << " pass at bit " << j << " i " << i << " block "
                                              << block << " power " << p << " lane " << lane;
                                return at;
                            }
                        }
                        ++at;
                    }
            combined *= radix;
            j += radix == 4 ? 2 : 3;
        }
    }
    return at;
}

// Orders 20-24: the two-level bit-reverse table at 144, the row twiddle table behind it (the
// whole-transform table of the row order), the column records of every strip, the split tables
// behind the level's reservation of 8 bytes per other point, and the work buffer of one row.
TEST (RealFftAvxLargePlans, TablesOfOrders20To24)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 20; order <= 24; ++order)
        {
            const int m = order - 1;
            // Up to m = 22 the level is split into 16 rows, above that into 256. Orders 20 to 23
            // therefore have row orders 15 to 18, and order 24 goes back to 15.
            const int splitBits = m <= 22 ? 4 : 8;
            const int rowOrder = m - splitBits;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            Plan plan (c, order, 8, 0, 0xFF);
            const auto* spec = plan.spec;
            ASSERT_NE (spec, nullptr) << row;
            int sineOrder = 0;
            const auto s = sineSource (order, sineOrder);

            EXPECT_EQ (offsetOf (spec, spec->bitReverseTable), 144) << row;
            // The first level reverses m - 12 bits and the swap list behind it ten more. At order
            // 20 there are 128 coarse entries.
            const long long coarse = 1ll << (m - 12);
            const auto* t = spec->bitReverseTable;
            for (long long i = 0; i < coarse; ++i)
                ASSERT_EQ (t[i], 64 * reverseLow (i, m - 12)) << row << " coarse " << i;
            const auto* swaps = t + coarse;
            // Pairs fill the list from the front and self-reversed values from the back. Of the
            // 1023 values of k, 31 equal their reversal and the rest form 496 pairs, so the pairs
            // end before 992, the single values start at 993, and zeros follow both runs. k = 1 is
            // stored as 4 and 2048 at the front, k = 48 as 192 at entry 1023.
            long long front = 0, palindromes = 0;
            for (long long k = 1; k < 1024; ++k)
            {
                const long long r = reverseLow (k, 10);
                if (k < r)
                {
                    ASSERT_EQ (swaps[front], 4 * k) << row << " pair " << k;
                    ASSERT_EQ (swaps[front + 1], 4 * r) << row << " pair " << k;
                    front += 2;
                }
                else if (k == r)
                {
                    ASSERT_EQ (swaps[1023 - palindromes], 4 * k) << row << " self-reversed " << k;
                    ++palindromes;
                }
            }
            EXPECT_EQ (front, 992) << row;
            EXPECT_EQ (swaps[front], 0) << row;
            EXPECT_EQ (swaps[1024], 0) << row;

            // The list has 1025 entries with its closing zero. At order 20 the sum is 144 + 512 +
            // 4100 = 4756, rounded up to 4800.
            const std::ptrdiff_t rowTable = up64 (144 + 4 * coarse + 4 * 1025);
            if (order == 20)
            {
                EXPECT_EQ (rowTable, 4800);
            }
            EXPECT_EQ (offsetOf (spec, spec->twiddleTable), rowTable) << row;
            // Both plans leave the same last 8 floats of the table unwritten.
            Plan rowPlan (c, rowOrder + 1, 8, 0, 0xFF);
            // A real plan of order rowOrder + 1 has a complex transform of 2^rowOrder points, the
            // length of one row here, so the two tables must match byte for byte.
            EXPECT_EQ (std::memcmp (spec->twiddleTable, rowPlan.spec->twiddleTable, std::size_t { 8 } << rowOrder), 0) << row;

            const std::ptrdiff_t columns = rowTable + (std::ptrdiff_t { 8 } << rowOrder);
            EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[0]), columns) << row;
            EXPECT_EQ (spec->columnTwiddles[1], nullptr) << row;
            const long long records = expectColumnRecords (spec->columnTwiddles[0], m, splitBits, s, sineOrder, row);
            // Per strip, 16 rows need 56 records and 256 rows need 56 + 448 + 512 = 1016.
            EXPECT_EQ (records, (1ll << rowOrder) / 64 * (splitBits == 4 ? 56 : 1016)) << row;
            // The reservation is larger than the records: at order 20, 512 * 56 records of 64
            // bytes take 1835008 of 2097152 bytes. The offset must therefore come from the
            // reservation and not from the record count.
            EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), columns + (std::ptrdiff_t { 8 } << (m - 1))) << row;
            EXPECT_EQ (spec->workBytes, 8 << rowOrder) << row;
            EXPECT_EQ (plan.workBytes, (8 << rowOrder) + 64) << row;
        }
    }
}

// The largest recursive order, 28: the depth-1 column records (order 19 in 16 rows) lie before
// those of depth 0, behind the order-15 row table. About 1.4 GB of plan and init buffer.
TEST (RealFftAvxLargePlans, Order28RecursionTablesOptIn)
{
    // An unset variable or a value other than 1 skips the test before a plan is built.
    const char* value = std::getenv ("TMV_FFT_LARGE_ORDERS");
    if (value == nullptr || std::string (value) != "1")
        GTEST_SKIP() << "set TMV_FFT_LARGE_ORDERS=1 to run orders 25-29";
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        Plan plan (c, 28, 8);
        const auto* spec = plan.spec;
        ASSERT_NE (spec, nullptr);
        const std::string row = std::string (c.entries.name) + " order 28";
        int sineOrder = 0;
        // One source serves both levels, because the coarser angles of the 19-bit level are also
        // steps of order 28.
        const auto s = sineSource (28, sineOrder);
        // Here m is 27, so the coarse part has 2^15 entries: 144 + 131072 + 4100 = 135316, rounded
        // up to 135360.
        const std::ptrdiff_t rowTable = up64 (144 + 4 * (1ll << 15) + 4 * 1025);
        EXPECT_EQ (offsetOf (spec, spec->twiddleTable), rowTable) << row;
        // The 27 bits split twice, into 8 + 19 and then 4 + 15. A level reserves 8 bytes for half
        // of its points: 8 << 18 for the 19-bit level and 8 << 26 for the 27-bit one.
        EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[1]), rowTable + (8 << 15)) << row;
        EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[0]), rowTable + (8 << 15) + (8 << 18)) << row;
        EXPECT_EQ (expectColumnRecords (spec->columnTwiddles[1], 19, 4, s, sineOrder, row), 512 * 56) << row;
        EXPECT_EQ (expectColumnRecords (spec->columnTwiddles[0], 27, 8, s, sineOrder, row), (1ll << 19) / 64 * 1016) << row;
        EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), offsetOf (spec, spec->columnTwiddles[0]) + (std::ptrdiff_t { 8 } << 26)) << row;
        // The work buffer holds one row of the innermost level, 2^15 points, so it has the same
        // 262144 bytes as at order 20.
        EXPECT_EQ (spec->workBytes, 8 << 15) << row;
    }
}
} // namespace
