// Real FFT of classes 5 and 6: plan tables against values recomputed from the sine source,
// split steps and scaling against their formulas, and the three entries against FFTW in double
// precision and against class 0. Each class is checked on its own, and against the other where
// the two must agree bit for bit.

#include "FftTestSupport.h"

#include "vector/AlignedAllocation.h"
#include "vector/ProcessorClass.h"
#include "vector/fft/RealFftQuarterSine.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using namespace tmvtest::fft;
using Complex = std::complex<double>;

// Joins the record of public entries with three inner steps of the same class, so a test can run a
// split step or the scaling alone and then the whole transform through the same object.
struct AvxRealFft
{
    RealFftClass entries;
    // The forward split works in place on one buffer. The inverse split has its own source and
    // destination, which may also be the same buffer.
    void (*forwardSplit) (float*, int, int, const float*) noexcept;
    void (*inverseSplit) (const float*, float*, int, int, const float*) noexcept;
    VectorStatus (*scale) (float, float*, std::int32_t) noexcept;
};

// The order matters: the tests that compare the two classes take index 0 as class 5 and index 1 as
// class 6, and the inverse split test stores its results at cls - 5.
const AvxRealFft avxClasses[] = {
    { { 5, "class5", class5::realFftGetSize, class5::realFftInit, class5::realFftForward, class5::realFftInverse,
        class5::realFftInverseFromSymmetric, 19 },
      class5::realFftForwardPostprocess, class5::realFftInversePreprocess, class5::realFftScale },
    { { 6, "class6", class6::realFftGetSize, class6::realFftInit, class6::realFftForward, class6::realFftInverse,
        class6::realFftInverseFromSymmetric, 19 },
      class6::realFftForwardPostprocess, class6::realFftInversePreprocess, class6::realFftScale },
};

bool runs (const AvxRealFft& c)
{
    return tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.entries.cls));
}

// The continue acts on the innermost loop, so this must stand directly in the body of the loop
// over the classes. GTEST_SKIP would return from the whole test and so drop the other class as
// well.
#define SKIP_UNLESS_RUNS(c)                                                                \
    if (! runs (c))                                                                        \
    {                                                                                      \
        std::cout << (c).entries.name << " skipped: not supported by this processor\n";    \
        continue;                                                                          \
    }

const std::uint8_t* planStart (const RealFftSpec* spec) { return reinterpret_cast<const std::uint8_t*> (spec); }

// Turns a pointer stored in the plan into a byte distance from the header, which can be compared
// with the layout formulas and between two plans at different addresses.
std::ptrdiff_t offsetOf (const RealFftSpec* spec, const void* table)
{
    return static_cast<const std::uint8_t*> (table) - planStart (spec);
}

// Rounds up to a multiple of 64 and leaves a multiple as it is: 144 gives 192, 276 gives 320, 9216
// stays 9216.
std::ptrdiff_t up64 (std::ptrdiff_t x) { return (x + 63) & ~std::ptrdiff_t { 63 }; }

/** The sine source of a plan of this order, recomputed: the shared quarter table up to order 10. */
std::vector<float> sineSource (int order, int& sineOrder)
{
    // The shared table has 257 entries, a quarter wave of 1024 points with both ends included.
    // Smaller orders read it with a stride, so sineOrder is 10 for them and not their own order.
    if (order <= 10)
    {
        sineOrder = 10;
        return std::vector<float> (tmv::vector::fft::quarterSineTable, tmv::vector::fft::quarterSineTable + 257);
    }
    sineOrder = order;
    const long long n = 1ll << order;
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double> (n);
    std::vector<float> s (static_cast<std::size_t> (n / 4 + 1));
    // The second half is taken as a cosine of the distance to the quarter point, so neither
    // function sees an angle above pi/4 and the last entry is cos(0), exactly 1. The tests compare
    // these floats for equality, so another way of computing them could fail by one rounding.
    for (long long j = 0; j <= n / 4; ++j)
        s[static_cast<std::size_t> (j)] = static_cast<float> (j <= n / 8 ? std::sin (step * static_cast<double> (j))
                                                                           : std::cos (step * static_cast<double> (n / 4 - j)));
    return s;
}

/** cos and sin of 2 pi t / length from the first quarter wave of the source. */
std::pair<float, float> cosSin (const std::vector<float>& s, int sineOrder, long long t, long long length)
{
    const long long full = 1ll << sineOrder;
    const long long q = full / 4;
    // Maps the angle to an index of the full circle of the source. The length must be a power of
    // two no greater than full, or full / length loses the stride. With sineOrder 10, t = 3 and
    // length = 16 give u = 3 * 64 = 192, so the cosine is s[64] and the sine s[192].
    const long long u = (t % length) * (full / length);
    const auto at = [&] (long long i) { return s[static_cast<std::size_t> (i)]; };
    // The boundaries belong to the earlier quadrant. At u = q this branch gives a cosine of +0,
    // while the next one would give -0, and the column record check compares bits, so the sign of
    // zero counts.
    if (u <= q)
        return { at (q - u), at (u) };
    // Second quadrant: t = 6 of length 16 with sineOrder 10 has u = 384 and q = 256, which gives
    // -s[128] and s[128], the values for 135 degrees.
    if (u <= 2 * q)
        return { -at (u - q), at (2 * q - u) };
    if (u <= 3 * q)
        return { -at (3 * q - u), -at (u - 2 * q) };
    return { at (u - 3 * q), -at (4 * q - u) };
}

/** (log2 span, radix) of the passes after the first, as listed for each complex order. */
std::vector<std::pair<int, int>> passPlan (int m)
{
    // In each plan the spans multiply up from 4 to 2^m: for m = 9, 4 * 4 = 16, 16 * 8 = 128, 128 *
    // 4 = 512. Of the listed orders only 10 differs from what the general rule below would give,
    // as it uses two radix-8 passes.
    switch (m)
    {
        case 7: return { { 2, 4 }, { 4, 8 } };
        case 8: return { { 2, 4 }, { 4, 4 }, { 6, 4 } };
        case 9: return { { 2, 4 }, { 4, 8 }, { 7, 4 } };
        case 10: return { { 2, 4 }, { 4, 8 }, { 7, 8 } };
        case 11: return { { 2, 4 }, { 4, 8 }, { 7, 4 }, { 9, 4 } };
        default: break;
    }
    std::vector<std::pair<int, int>> plan { { 2, 4 } };
    int off = 4;
    // Radix-4 passes advance by two bits, so an odd order needs one radix-8 pass to come out even.
    // For m = 13 the offsets are 2, 4, 7, 9 and 11, and the last pass ends at 13.
    if (m % 2 == 1)
    {
        plan.push_back ({ 4, 8 });
        off = 7;
    }
    for (; off < m; off += 2)
        plan.push_back ({ off, 4 });
    return plan;
}

// Builds a plan in memory it owns. The spec pointer leads into that memory, so it is valid only
// while this object lives, and a copy of the object would still point into the buffer of the
// first.
struct Plan
{
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> init;
    RealFftSpec* spec = nullptr;

    // Checks use EXPECT because the ASSERT macros return from the function, which a constructor
    // does not allow. After a failed init the tests that need it stop on a null spec themselves.
    Plan (const AvxRealFft& c, int order, int flag, std::size_t offset = 0, std::uint8_t fill = 0)
    {
        EXPECT_EQ (c.entries.getSize (order, flag, 0, &specBytes, &initBytes, &workBytes), ok);
        // The fill value stays visible wherever init writes nothing, which lets a test tell
        // written from unwritten table entries. The 64 spare bytes must hold both the shift to a
        // 64-byte boundary and the offset asked for.
        memory.assign (static_cast<std::size_t> (specBytes) + 64, fill);
        auto address = reinterpret_cast<std::uintptr_t> (memory.data());
        // Moves up to the next 64-byte boundary, by 0 if already there, and then away from it by
        // the offset. An offset of 0 thus gives init an aligned start, and 16 a known misalignment
        // that is the same for two plans.
        auto* start = memory.data() + ((64 - address % 64) % 64) + offset;
        init.assign (static_cast<std::size_t> (initBytes) + 1, 0);
        // An order that reports no init bytes is given a null init buffer, so the test also covers
        // that init does without one.
        EXPECT_EQ (c.entries.init (&spec, order, flag, 0, start, initBytes > 0 ? init.data() : nullptr), ok);
    }
};

// Checks the layout without looking at table values: two reported sizes as fixed numbers, then the
// header fields and table offsets of orders 5 to 19 against formulas in the order.
TEST (RealFftAvxPlans, SizesOffsetsAndHeader)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        std::int32_t specBytes, initBytes, workBytes;
        ASSERT_EQ (c.entries.getSize (7, 2, 0, &specBytes, &initBytes, &workBytes), ok);
        // Order 7 by the layout below: the split tables start at 192 and take 2 * 128 bytes each,
        // ending at 704, and 64 bytes of room for alignment make 768.
        EXPECT_EQ (specBytes, 768);
        EXPECT_EQ (initBytes, 0);
        EXPECT_EQ (workBytes, 0);
        ASSERT_EQ (c.entries.getSize (8, 2, 0, &specBytes, &initBytes, &workBytes), ok);
        // Here the tables end at 2368: index at 144, twiddles at 320, split tables at 1344 and
        // 1856. The reported size has more room than that plus 64, which is why the end is checked
        // below as an upper limit and not as an equality.
        EXPECT_EQ (specBytes, 2560);
        EXPECT_EQ (initBytes, 0);
        // The reported size is 8 bytes for each of the 128 complex points, 1024, and 64 bytes for
        // alignment. The header field workBytes holds the 1024 alone.
        EXPECT_EQ (workBytes, 1088);

        for (int order = 5; order <= 19; ++order)
        {
            Plan plan (c, order, 2);
            const auto* spec = plan.spec;
            ASSERT_NE (spec, nullptr);
            const std::ptrdiff_t n = std::ptrdiff_t { 1 } << order;
            const std::ptrdiff_t m = n / 2;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            EXPECT_EQ (spec->kind, realFftPlanKind) << row;
            // The scale is stored as 1/N even though flag 2 puts it to use in the inverse
            // direction only.
            EXPECT_EQ (spec->scale, 1.0f / static_cast<float> (n)) << row;
            EXPECT_EQ (spec->blockTwiddleTable, nullptr) << row;
            EXPECT_EQ (spec->firstFactorTwiddles[0], nullptr) << row;
            // Up to order 18 a split table has N/4 pairs of 8 bytes. At order 19 it becomes 1024
            // fine pairs and N/4096 coarse ones: 8 * (1024 + 128) = 9216 bytes, already a multiple
            // of 64.
            const std::ptrdiff_t split = order <= 18 ? 2 * n : up64 (8 * (1024 + n / 4096));
            if (order <= 7)
            {
                EXPECT_EQ (spec->workBytes, 0) << row;
                // These orders have no index or twiddle table ahead of the split tables, so the
                // first split table sits at 144 rounded up to 64 bytes.
                EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), 192) << row;
            }
            else
            {
                EXPECT_EQ (spec->workBytes, 8 * m) << row;
                EXPECT_EQ (offsetOf (spec, spec->bitReverseTable), 144) << row;
                // The index table has m / 4 entries and one more at its end. For order 8 that is
                // 33 integers, so it ends at 144 + 132 = 276 and the twiddles start at 320.
                EXPECT_EQ (offsetOf (spec, spec->twiddleTable), up64 (144 + 4 * (m / 4 + 1))) << row;
                EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), offsetOf (spec, spec->twiddleTable) + 8 * m) << row;
            }
            EXPECT_EQ (offsetOf (spec, spec->inversePreprocessTable), offsetOf (spec, spec->forwardPostprocessTable) + split) << row;
            // The last 64 bytes of the reported size must stay free, as init may use them to move
            // the plan to a 64-byte boundary.
            EXPECT_LE (offsetOf (spec, spec->inversePreprocessTable) + split, plan.specBytes - 64) << row;
        }
    }
}

// Recomputes each table entry from the sine source and asks for equal floats, with no tolerance. A
// change of rounding, order or layout in the builder shows up as the first differing entry.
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
            // The complex transform has half as many points as the real one, so its order is one
            // lower.
            const int l = order - 1;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);

            if (order >= 8)
            {
                const auto* index = spec->bitReverseTable;
                for (long long i = 0; i < m / 4; ++i)
                {
                    // Reverses l - 2 bits and doubles the result. For order 8 there are 5 bits: i
                    // = 1 reverses to 16, so the entry is 32.
                    long long r = 0;
                    for (int b = 0; b < l - 2; ++b)
                        r |= ((i >> b) & 1) << (l - 3 - b);
                    ASSERT_EQ (index[i], 2 * r) << row << " index " << i;
                }
                ASSERT_EQ (index[m / 4], 0) << row;

                const float* tw = spec->twiddleTable;
                // Position in floats, carried through all passes without a gap, so a pass of the
                // wrong length makes the following ones fail too.
                long long at = 0;
                for (const auto& [off, radix] : passPlan (l))
                {
                    const long long span = 1ll << off;
                    // The first twiddled pass has a span of only 4, so its vectors hold 4 lanes.
                    // Later spans are at least 16 and use 8.
                    const long long lanes = span == 4 ? 4 : 8;
                    for (long long k0 = 0; k0 < span; k0 += lanes)
                        for (long long p = 1; p < radix; ++p)
                        {
                            // For each power the cosines of all lanes come first and the negated
                            // sines of the same lanes after them, so one power takes 2 * lanes
                            // floats. The powers of one group of lanes lie side by side before the
                            // next group begins.
                            for (long long lane = 0; lane < lanes; ++lane)
                            {
                                const auto w = cosSin (s, sineOrder, p * (k0 + lane), radix * span);
                                ASSERT_EQ (tw[at + lane], w.first) << row << " float " << at + lane;
                                ASSERT_EQ (tw[at + lanes + lane], -w.second) << row << " float " << at + lanes + lane;
                            }
                            at += 2 * lanes;
                        }
                }
                // A pass stores span * (radix - 1) complex values, which is the next span minus
                // its own, so the sum over the passes is m - 4 and the floats are 2 * m - 8. Order
                // 8 has 248 of 256.
                EXPECT_EQ (at, 2 * m - 8) << row;
                for (long long i = at; i < 2 * m; ++i)
                    EXPECT_EQ (bitsOf (tw[i]), 0xFFFFFFFFu) << row << " float " << i << " must stay unwritten";
            }

            const float* forward = spec->forwardPostprocessTable;
            const float* inverse = spec->inversePreprocessTable;
            // The shift turns an index of this order into one of the source. For order 8 it is 2,
            // so k = 16 reads s[(64 - 16) * 4] = s[192], the sine of 67.5 degrees, which is the
            // cosine of 22.5.
            const auto cosOf = [&] (long long k) { return s[static_cast<std::size_t> ((n / 4 - k) << (sineOrder - order))]; };
            const auto sinOf = [&] (long long k) { return s[static_cast<std::size_t> (k << (sineOrder - order))]; };
            const long long pairs = order <= 18 ? n / 4 : 1024;
            for (long long j = 0; j < pairs; ++j)
            {
                // Neighbouring pairs are swapped and k starts at 1: j = 0, 1, 2, 3 holds k = 2, 1,
                // 4, 3. The highest k is therefore found at the last pair but one.
                const long long k = (j ^ 1) + 1;
                if (order <= 18)
                {
                    ASSERT_EQ (forward[2 * j], 0.5f * cosOf (k)) << row << " pair " << j;
                    // The subtraction is done in double and rounded once. Doing it in float could
                    // round differently and break the equality.
                    ASSERT_EQ (forward[2 * j + 1], static_cast<float> (0.5 - 0.5 * static_cast<double> (sinOf (k)))) << row << " pair " << j;
                }
                else
                {
                    // With the two-level table the forward pairs are plain cosine and negated
                    // sine, without the halving of the single table, so both directions hold the
                    // same values.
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
                for (long long cIndex = 0; cIndex < n / 4096; ++cIndex)
                {
                    // The coarse pairs start behind 1024 fine pairs, at float 2048, and go up in
                    // steps of 1024 from k = 0. They are in natural order, not swapped like the
                    // fine ones.
                    ASSERT_EQ (forward[2048 + 2 * cIndex], cosOf (1024 * cIndex)) << row << " coarse " << cIndex;
                    ASSERT_EQ (forward[2048 + 2 * cIndex + 1], -sinOf (1024 * cIndex)) << row << " coarse " << cIndex;
                }
                EXPECT_EQ (std::memcmp (forward, inverse, static_cast<std::size_t> (8 * (1024 + n / 4096))), 0) << row;
            }
        }
    }
}

// Pins the smallest order that has these tables to written-out numbers, so an error shared by the
// builder and the recomputation above would still show.
TEST (RealFftAvxPlans, SmallestIndexAndTwiddleTable)
{
    // Five-bit reversal times two: 9 is 01001, reversed 10010 or 18, so the entry is 36.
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
        for (int i = 0; i < 256; ++i)
            written += bitsOf (plan.spec->twiddleTable[i]) != 0xFFFFFFFFu ? 1 : 0;
        // All of the 2 * 128 floats but the last 8 are written. The fill of 0xFF bytes is a NaN
        // pattern, which no sine or cosine value can equal.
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
            // Both plans get the same start offset and the same fill. Bytes that init leaves alone
            // then agree as well, and the whole table area can be compared in one go.
            Plan five (avxClasses[0], order, flag, 16, 0x5A);
            Plan six (avxClasses[1], order, flag, 16, 0x5A);
            const std::string row = "order " + std::to_string (order) + " flag " + std::to_string (flag);
            ASSERT_EQ (five.specBytes, six.specBytes) << row;
            // Header fields before the pointers (but the mark of the building class), then each
            // pointer as an offset, then every table byte.
            std::uint8_t headerFive[48], headerSix[48];
            std::memcpy (headerFive, five.spec, 48);
            std::memcpy (headerSix, six.spec, 48);
            // The mark names the class that built the plan, so it is the one header byte that must
            // differ. It is checked on its own and cleared in both copies before the comparison.
            constexpr auto markAt = offsetof (RealFftSpec, reservedBytes) + realFftPlanClassByte;
            EXPECT_EQ (headerFive[markAt], realFftPlanClassMark (avxClasses[0].entries.cls)) << row;
            EXPECT_EQ (headerSix[markAt], realFftPlanClassMark (avxClasses[1].entries.cls)) << row;
            headerFive[markAt] = headerSix[markAt] = 0;
            EXPECT_EQ (std::memcmp (headerFive, headerSix, 48), 0) << row;
            // The pointers are read as raw addresses from byte 48 on. Twelve of 8 bytes each reach
            // to byte 144, where the bit-reverse table begins.
            const auto* a = reinterpret_cast<const std::uint8_t* const*> (planStart (five.spec) + 48);
            const auto* b = reinterpret_cast<const std::uint8_t* const*> (planStart (six.spec) + 48);
            // Absolute addresses differ between the two buffers, so offsets are compared. A null
            // pointer counts as -1, which no table offset can be, so null on one side only is
            // caught.
            for (int p = 0; p < 12; ++p)
                EXPECT_EQ (a[p] == nullptr ? -1 : a[p] - planStart (five.spec), b[p] == nullptr ? -1 : b[p] - planStart (six.spec))
                    << row << " pointer " << p;
            // Leaves out the 64 bytes of alignment room, the start offset of 16 and the header
            // itself, which keeps the comparison within both buffers.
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
            // Orders up to 13 try all 64 offsets. The larger plans cost more to build, so order 19
            // tries 0, 21, 42 and 63, and orders from 20 on only 0 and 40.
            const int step = order >= 20 ? 40 : (order == 19 ? 21 : 1);
            for (std::size_t offset = 0; offset < 64; offset += static_cast<std::size_t> (step))
            {
                GuardedBuffer spec (static_cast<std::size_t> (specBytes), offset);
                // Multiplying by 5 gives the init buffer a misalignment of its own. As 5 and 64
                // share no factor, a step of 1 still takes it through all 64 offsets.
                GuardedBuffer init (static_cast<std::size_t> (initBytes), (offset * 5) % 64);
                RealFftSpec* plan = nullptr;
                ASSERT_EQ (c.entries.init (&plan, order, 2, 0, spec.bytes(), initBytes > 0 ? init.bytes() : nullptr), ok);
                // Whatever start address it was given, init must return a plan on a 64-byte
                // boundary.
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan) % 64, 0u);
                EXPECT_TRUE (spec.intact() && init.intact()) << c.entries.name << " order " << order << " offset " << offset;
            }
        }
    }
}

// ---- large-order tables (orders 20 and above) ----

long long reverseLow (long long i, int bits)
{
    // Bits above the given count are dropped, and a count of 0 gives 0. With 10 bits, 1 becomes
    // 512.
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
    const int restBits = levelOrder - splitBits;
    const long long rowLength = 1ll << restBits;
    // Counts records, not floats. A record is 16 floats, 8 cosines and then 8 negated sines, hence
    // the factor 16 in the indices below.
    long long at = 0;
    for (long long strip = 0; strip < rowLength; strip += 64)
    {
        // Product of the radices already done, which is also the number of different i in the next
        // pass.
        long long combined = 1;
        for (int j = restBits; j < levelOrder;)
        {
            const int left = levelOrder - j;
            // The passes take 3 bits at a time until an even rest of 6 or less is left, then 2. A
            // split of 8 bits runs as 8, 8, 4 and one of 4 bits as 4, 4, so the last pass is radix
            // 4 in both.
            const long long radix = (left == 2 || left == 4 || left == 6) ? 4 : 8;
            const bool last = left == 2;
            const long long length = (1ll << j) * radix;
            // For a split of 4 bits this gives 1 * 8 * 3 = 24 records and then 2 * 8 * 2 = 32,
            // together 56 for each strip. For 8 bits it gives 56 + 448 + 512 = 1016. The callers
            // check the total with these numbers.
            for (long long i = 0; i < (last ? combined / 2 : combined); ++i)
                for (long long block = 0; block < 8; ++block)
                    for (long long p = 1; p <= (last ? 2 : radix - 1); ++p)
                    {
                        for (int lane = 0; lane < 8; ++lane)
                        {
                            // The position combines the column within the row, made of strip,
                            // block and lane, with the i-th row of the points combined so far.
                            const long long x = strip + 8 * block + lane + rowLength * i;
                            const auto w = cosSin (s, sineOrder, (p * x) % length, length);
                            // Bits are compared, so +0 and -0 count as different here, unlike in a
                            // comparison of float values.
                            if (bitsOf (table[16 * at + lane]) != bitsOf (w.first) || bitsOf (table[16 * at + 8 + lane]) != bitsOf (-w.second))
                            {
                                ADD_FAILURE() << row << ": strip " << strip / 64 << " pass at bit " << j << " i " << i << " block "
                                              << block << " power " << p << " lane " << lane;
                                // Stops at the first mismatch, as a shifted table would otherwise
                                // report nearly every record. The count returned is then too
                                // small, so the check of the total fails in the caller as well.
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
            // Up to complex order 22 the transform is cut into 16 rows, above that into 256.
            // Orders 20 and 24 therefore both end up with rows of order 15, and order 23 has the
            // longest, of order 18.
            const int splitBits = m <= 22 ? 4 : 8;
            const int rowOrder = m - splitBits;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            Plan plan (c, order, 8, 0, 0xFF);
            const auto* spec = plan.spec;
            ASSERT_NE (spec, nullptr) << row;
            int sineOrder = 0;
            const auto s = sineSource (order, sineOrder);

            EXPECT_EQ (offsetOf (spec, spec->bitReverseTable), 144) << row;
            // The coarse part has 2^(m - 12) entries, 128 for order 20. There entry 1 is 64 * 64 =
            // 4096, since 1 reversed in 7 bits is 64.
            const long long coarse = 1ll << (m - 12);
            const auto* t = spec->bitReverseTable;
            for (long long i = 0; i < coarse; ++i)
                ASSERT_EQ (t[i], 64 * reverseLow (i, m - 12)) << row << " coarse " << i;
            const auto* swaps = t + coarse;
            // Swap pairs fill the table from the front and self-reversed indices from the back, so
            // both counters run as k goes up.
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
            // Of the 1024 ten-bit numbers 32 read the same reversed, zero among them. The other
            // 992 form 496 pairs, which take 992 entries, and the 31 nonzero palindromes take 993
            // to 1023. That leaves 992 and 1024 as the zero entries checked next.
            EXPECT_EQ (front, 992) << row;
            EXPECT_EQ (swaps[front], 0) << row;
            EXPECT_EQ (swaps[1024], 0) << row;

            // For order 20 this is 144 + 512 + 4100 = 4756, rounded up to 4800.
            const std::ptrdiff_t rowTable = up64 (144 + 4 * coarse + 4 * 1025);
            if (order == 20)
            {
                EXPECT_EQ (rowTable, 4800);
            }
            EXPECT_EQ (offsetOf (spec, spec->twiddleTable), rowTable) << row;
            // Both plans leave the same last 8 floats of the table unwritten.
            Plan rowPlan (c, rowOrder + 1, 8, 0, 0xFF);
            // A real plan of order rowOrder + 1 has a complex transform of exactly one row, so its
            // twiddle table must equal this one byte for byte, the unwritten end included. Both
            // plans need the same fill for that.
            EXPECT_EQ (std::memcmp (spec->twiddleTable, rowPlan.spec->twiddleTable, std::size_t { 8 } << rowOrder), 0) << row;

            const std::ptrdiff_t columns = rowTable + (std::ptrdiff_t { 8 } << rowOrder);
            EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[0]), columns) << row;
            EXPECT_EQ (spec->columnTwiddles[1], nullptr) << row;
            const long long records = expectColumnRecords (spec->columnTwiddles[0], m, splitBits, s, sineOrder, row);
            EXPECT_EQ (records, (1ll << rowOrder) / 64 * (splitBits == 4 ? 56 : 1016)) << row;
            // The split table follows the reserved space, not the last record. For order 20 the
            // records take 28672 * 64 = 1835008 bytes of the 2097152 reserved.
            EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), columns + (std::ptrdiff_t { 8 } << (m - 1))) << row;
            EXPECT_EQ (spec->workBytes, 8 << rowOrder) << row;
            // As with the smaller orders, the reported size is the header value and 64 bytes for
            // alignment.
            EXPECT_EQ (plan.workBytes, (8 << rowOrder) + 64) << row;
        }
    }
}

// The largest recursive order, 28: the depth-1 column records (order 19 in 16 rows) lie before
// those of depth 0, behind the order-15 row table. About 1.4 GB of plan and init buffer.
TEST (RealFftAvxLargePlans, Order28RecursionTablesOptIn)
{
    const char* value = std::getenv ("TMV_FFT_LARGE_ORDERS");
    // Only the exact value 1 turns this on, because the plan needs far more memory than the rest
    // of the tests.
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
        const auto s = sineSource (28, sineOrder);
        const std::ptrdiff_t rowTable = up64 (144 + 4 * (1ll << 15) + 4 * 1025);
        EXPECT_EQ (offsetOf (spec, spec->twiddleTable), rowTable) << row;
        // Complex order 27 is cut into 256 rows of order 19, and each of these into 16 rows of
        // order 15. The row table has 8 << 15 bytes, and the inner level reserves 8 << 18, half of
        // its 2^19 points at 8 bytes each.
        EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[1]), rowTable + (8 << 15)) << row;
        EXPECT_EQ (offsetOf (spec, spec->columnTwiddles[0]), rowTable + (8 << 15) + (8 << 18)) << row;
        // The inner level has 2^15 / 64 = 512 strips of 56 records. Its angles are read from the
        // order-28 source, which works as each pass length divides 2^28.
        EXPECT_EQ (expectColumnRecords (spec->columnTwiddles[1], 19, 4, s, sineOrder, row), 512 * 56) << row;
        EXPECT_EQ (expectColumnRecords (spec->columnTwiddles[0], 27, 8, s, sineOrder, row), (1ll << 19) / 64 * 1016) << row;
        EXPECT_EQ (offsetOf (spec, spec->forwardPostprocessTable), offsetOf (spec, spec->columnTwiddles[0]) + (std::ptrdiff_t { 8 } << 26)) << row;
        EXPECT_EQ (spec->workBytes, 8 << 15) << row;
    }
}

// ---- split steps and scaling ----

std::vector<float> splitTableFor (const AvxRealFft& c, int order, bool forward, Plan*& keep)
{
    // The plan is handed out through keep and the caller deletes it. The floats are returned as a
    // copy, so the table stays valid after that.
    keep = new Plan (c, order, 8);
    const float* t = forward ? keep->spec->forwardPostprocessTable : keep->spec->inversePreprocessTable;
    const std::size_t floats = order <= 18 ? std::size_t { 1 } << (order - 1) : 2 * (1024 + (std::size_t { 1 } << order) / 4096);
    return std::vector<float> (t, t + floats);
}

TEST (RealFftAvxSplit, ForwardStepAgainstItsFormula)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        // The first three orders use the single split table and order 19 the two-level one, so
        // both forms of the step are run.
        for (int order : { 5, 6, 9, 19 })
        {
            Plan* plan = nullptr;
            const auto table = splitTableFor (c, order, true, plan);
            delete plan;
            const int m = 1 << (order - 1);
            auto z = seededNoise (2 * static_cast<std::size_t> (m), 40u + static_cast<std::uint32_t> (order));
            auto x = z;
            c.forwardSplit (x.data(), m, 1, table.data());
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            // Pair 0 holds the two real end values of the packed form and does not follow the
            // formula below, so the step must not touch it.
            EXPECT_EQ (bitsOf (x[0]), bitsOf (z[0])) << row;
            EXPECT_EQ (bitsOf (x[1]), bitsOf (z[1])) << row;
            for (int k = 1; k < m; ++k)
            {
                const Complex zk (z[2 * k], z[2 * k + 1]);
                const Complex zm (z[2 * (m - k)], z[2 * (m - k) + 1]);
                const Complex w = std::polar (1.0, -M_PI * k / m);
                // Even and odd part of the half-length spectrum, the odd one turned by exp(-2 pi i
                // k / N). At k = m / 2 the factor w is -i, the second term becomes -0.5 * (z -
                // conj z), and the sum is conj z.
                const Complex expected = 0.5 * (zk + std::conj (zm)) - Complex (0.0, 0.5) * w * (zk - std::conj (zm));
                ASSERT_NEAR (x[2 * k], expected.real(), 2e-6) << row << " k " << k;
                ASSERT_NEAR (x[2 * k + 1], expected.imag(), 2e-6) << row << " k " << k;
            }
            // The middle element is conj(Z(M/2)) exactly.
            EXPECT_EQ (x[m], z[m]) << row;
            EXPECT_EQ (x[m + 1], -z[m + 1]) << row;
        }
    }
}

TEST (RealFftAvxSplit, InverseStepFormulaPlacementAndClassAgreement)
{
    std::vector<float> results[2];
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 5, 8, 19 })
        {
            Plan* plan = nullptr;
            const auto table = splitTableFor (c, order, false, plan);
            delete plan;
            const int m = 1 << (order - 1);
            const auto x = seededNoise (2 * static_cast<std::size_t> (m), 60u + static_cast<std::uint32_t> (order));
            // The filling of 7 shows which outputs the step writes. Pair 0 must still hold it
            // afterwards.
            std::vector<float> y (x.size(), 7.0f);
            c.inverseSplit (x.data(), y.data(), m, -1, table.data());
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            EXPECT_EQ (y[0], 7.0f) << row;
            EXPECT_EQ (y[1], 7.0f) << row;
            for (int k = 1; k < m; ++k)
            {
                const Complex xk (x[2 * k], x[2 * k + 1]);
                const Complex xm (x[2 * (m - k)], x[2 * (m - k) + 1]);
                const Complex t = Complex (0.0, 1.0) * std::polar (1.0, M_PI * k / m) * (xk - std::conj (xm));
                // This is twice the inverse of the forward formula, as the factor 0.5 is left out.
                // At k = m / 2 the turned term is -(x - conj x), so the result is 2 * conj x, as
                // checked after the loop.
                const Complex expected = xk + std::conj (xm) + t;
                ASSERT_NEAR (y[2 * k], expected.real(), 4e-6) << row << " k " << k;
                ASSERT_NEAR (y[2 * k + 1], expected.imag(), 4e-6) << row << " k " << k;
            }
            EXPECT_EQ (y[m], 2.0f * x[m]) << row;
            EXPECT_EQ (y[m + 1], -2.0f * x[m + 1]) << row;

            auto inPlace = x;
            c.inverseSplit (inPlace.data(), inPlace.data(), m, -1, table.data());
            // Starts at float 2 because pair 0 differs by design: in place it keeps the input, out
            // of place the filling.
            for (std::size_t i = 2; i < x.size(); ++i)
                ASSERT_EQ (bitsOf (inPlace[i]), bitsOf (y[i])) << row << " in place, float " << i;
            if (order == 19)
                results[c.entries.cls - 5] = y;
        }
    }
    // A class that was skipped leaves its vector empty, and then there is nothing to compare.
    if (results[0].empty() || results[1].empty())
        return;
    for (std::size_t i = 0; i < results[0].size(); ++i)
        ASSERT_EQ (bitsOf (results[0][i]), bitsOf (results[1][i])) << "class 6 inverse step differs from class 5 at " << i;
}

TEST (RealFftAvxSplit, ScaleRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        const std::string name = c.entries.name;
        std::vector<float> data (128, 1.0f);
        // A null pointer or a length below 1 is turned down with a status, and the data must stay
        // as it was.
        EXPECT_EQ (c.scale (2.0f, nullptr, 4), nullPointer) << name;
        EXPECT_EQ (c.scale (2.0f, data.data(), 0), badLength) << name;
        EXPECT_EQ (c.scale (2.0f, data.data(), -3), badLength) << name;
        EXPECT_EQ (data[0], 1.0f) << name;

        data[3] = nan;
        EXPECT_EQ (c.scale (1.0f, data.data(), 64), ok) << name;
        EXPECT_TRUE (std::isnan (data[3])) << name << ": scaling by 1 must leave the data alone";
        for (float zero : { 0.0f, -0.0f })
        {
            // A plain product would give NaN for the NaN and the infinities and -0 for some of the
            // finite values. Comparing bits with zero makes sure +0 is stored instead.
            std::vector<float> v = { nan, inf, -inf, -2.0f, 3.0f };
            EXPECT_EQ (c.scale (zero, v.data(), 5), ok) << name;
            for (float e : v)
                EXPECT_EQ (bitsOf (e), 0u) << name << ": scaling by zero writes +0";
        }
        std::vector<float> v = { 1.0f, -2.0f };
        EXPECT_EQ (c.scale (nan, v.data(), 2), ok) << name;
        EXPECT_TRUE (std::isnan (v[0]) && std::isnan (v[1])) << name;

        // Every length and start alignment: exact products, nothing outside touched (lengths 16-32
        // take the class-6 no-head range).
        const auto input = seededNoise (140, 3u);
        for (int lead = 0; lead < 8; ++lead)
            for (int count = 1; count <= 100; ++count)
            {
                std::vector<float> buffer (input);
                auto address = reinterpret_cast<std::uintptr_t> (buffer.data());
                // Moves to a 32-byte boundary, then 8 floats further and on by lead, so the eight
                // leads cover each float position within a 32-byte vector. There are always at
                // least 8 untouched floats in front, and some remain behind the longest run.
                const int start = static_cast<int> (((32 - address % 32) % 32) / 4) + 8 + lead;
                ASSERT_EQ (c.scale (0.37f, buffer.data() + start, count), ok);
                for (int i = 0; i < 140; ++i)
                {
                    const bool inside = i >= start && i < start + count;
                    // Each result must be the correctly rounded float product, whether it was
                    // computed in a head, a vector or a tail part. Outside the range the bits must
                    // be unchanged.
                    ASSERT_EQ (bitsOf (buffer[static_cast<std::size_t> (i)]), bitsOf (inside ? input[static_cast<std::size_t> (i)] * 0.37f : input[static_cast<std::size_t> (i)]))
                        << name << " lead " << lead << " count " << count << " index " << i;
                }
            }
    }
}

// ---- the three entries ----

/** Runs entry 0 forward, 1 inverse, 2 inverse from the symmetric spectrum. */
std::vector<float> runEntry (const RealFftClass& c, const RealFftSpec* spec, int entry, const std::vector<float>& packed,
                             std::uint8_t* work, bool inPlace, std::size_t lead)
{
    const std::size_t n = packed.size();
    std::vector<float> input = packed;
    // The packed form keeps the last real bin in slot 1. The symmetric form has n + 2 floats with
    // that bin at n, so it is moved there. A one-point input has no slot 1 to read.
    if (entry == 2)
    {
        input.assign (n + 2, 0.0f);
        input[0] = packed[0];
        if (n > 1)
            input[n] = packed[1];
        for (std::size_t i = 2; i < n; ++i)
            input[i] = packed[i];
        // The imaginary parts of the first and last bin have no meaning for a real signal. NaN and
        // a huge number here would spoil the result if the entry used them.
        input[1] = std::numeric_limits<float>::quiet_NaN();
        input[n + 1] = 1.0e30f;
    }
    // The 16 extra floats make room for lead, which shifts the buffers by single floats to test
    // unaligned data.
    std::vector<float> src (input.size() + 16), dst (n + 16);
    std::copy (input.begin(), input.end(), src.begin() + static_cast<std::ptrdiff_t> (lead));
    float* s = src.data() + lead;
    float* d = inPlace ? s : dst.data() + lead;
    const decltype (c.forward) entries[] = { c.forward, c.inverse, c.inverseFromSymmetric };
    EXPECT_EQ (entries[entry](s, d, spec, work), ok);
    return std::vector<float> (d, d + n);
}

TEST (RealFftAvxTransforms, EveryOrderFlagAndEntryAgainstFftw)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 0; order <= 20; ++order)
            for (int flag : { 1, 2, 4, 8 })
            {
                Plan plan (c, order, flag);
                const std::size_t n = std::size_t { 1 } << order;
                // The extra 64 bytes cover the shift of 4 used below. They also make the pointer
                // non-null for orders that need no work memory.
                std::vector<std::uint8_t> work (static_cast<std::size_t> (plan.workBytes) + 64);
                const auto x = seededNoise (n, 100u + static_cast<std::uint32_t> (order * 8 + flag));
                for (int entry = 0; entry < 3; ++entry)
                {
                    // Entries 1 and 2 get the same spectrum in two layouts, so they share one
                    // expected result.
                    auto expected = entry == 0 ? fftwRealForward (x) : fftwRealInverse (x);
                    // Flag 1 scales the forward direction, 2 the inverse, 4 both and 8 neither.
                    // The FFTW result is unscaled and takes the factor from the plan.
                    const bool scaled = entry == 0 ? (flag == 1 || flag == 4) : (flag == 2 || flag == 4);
                    if (scaled)
                        for (auto& v : expected)
                            v *= static_cast<double> (plan.spec->scale);
                    const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " flag "
                                            + std::to_string (flag) + " entry " + std::to_string (entry);
                    // The work pointer is 4 bytes past the start of its buffer and the data is
                    // shifted by one float, so nothing here relies on the caller for alignment.
                    const auto supplied = runEntry (c.entries, plan.spec, entry, x, work.data() + 4, false, 1);
                    EXPECT_LE (relativeRmsError (supplied.data(), expected, n), toleranceForOrder (order)) << row;
                    if (order == 2 || order == 4 || order == 5 || order == 7 || order == 8 || order == 12 || order == 19)
                    {
                        // With null work the entry has to find its own memory. Neither that, nor
                        // working in place, nor the alignment may change a single bit.
                        const auto none = runEntry (c.entries, plan.spec, entry, x, nullptr, true, 3);
                        EXPECT_EQ (std::memcmp (none.data(), supplied.data(), 4 * n), 0) << row << ": null work in place";
                        const auto aligned = runEntry (c.entries, plan.spec, entry, x, work.data(), false, 0);
                        EXPECT_EQ (std::memcmp (aligned.data(), supplied.data(), 4 * n), 0) << row << ": aligned";
                    }
                }
            }
    }
}

TEST (RealFftAvxTransforms, AgreeWithClassZero)
{
    const RealFftClass& zero = realFftClassesWithKernels()[0];
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order = 0; order <= 19; ++order)
            for (int flag : { 1, 2, 4, 8 })
            {
                Plan plan (c, order, flag);
                BuiltPlan reference (zero, order, flag);
                ASSERT_EQ (reference.status, ok);
                const std::size_t n = std::size_t { 1 } << order;
                const auto x = seededNoise (n, 7u + static_cast<std::uint32_t> (order));
                for (int entry = 0; entry < 3; ++entry)
                {
                    const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " flag "
                                            + std::to_string (flag) + " entry " + std::to_string (entry);
                    const auto ours = runEntry (c.entries, plan.spec, entry, x, nullptr, false, 1);
                    const auto theirs = runEntry (zero, reference.spec, entry, x, nullptr, false, 0);
                    std::vector<double> expected (theirs.begin(), theirs.end());
                    // Both sides are float results with an error of their own, so the limit is
                    // twice the one used against the double-precision reference.
                    EXPECT_LE (relativeRmsError (ours.data(), expected, n), 2 * toleranceForOrder (order)) << row;
                }
            }
    }
}

// One graph serves both classes up to 8 points, so every entry gives the same bits there.
TEST (RealFftAvxTransforms, ClassesFiveAndSixAgreeBitwiseAtOrdersZeroToThree)
{
    if (! runs (avxClasses[0]) || ! runs (avxClasses[1]))
        GTEST_SKIP() << "needs classes 5 and 6";
    for (int order = 0; order <= 3; ++order)
        for (int flag : { 1, 2, 4, 8 })
        {
            Plan five (avxClasses[0], order, flag), six (avxClasses[1], order, flag);
            const auto x = seededNoise (std::size_t { 1 } << order, 40u + static_cast<std::uint32_t> (order));
            for (int entry = 0; entry < 3; ++entry)
            {
                const auto a = runEntry (avxClasses[0].entries, five.spec, entry, x, nullptr, false, 1);
                // Class 6 runs in place and with another shift on purpose, so the equality also
                // covers placement.
                const auto b = runEntry (avxClasses[1].entries, six.spec, entry, x, nullptr, true, 2);
                EXPECT_EQ (std::memcmp (a.data(), b.data(), 4 * a.size()), 0) << "order " << order << " flag " << flag << " entry " << entry;
            }
        }
}

TEST (RealFftAvxTransforms, LinearityImpulseShiftAndRoundTrip)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        // The smallest order is 2 because the impulse sits at sample 3 and needs at least 4
        // points.
        for (int order : { 2, 3, 4, 5, 6, 7, 8, 12, 19 })
        {
            // Flag 2 leaves the forward spectrum unscaled, so an impulse has magnitude 1, and
            // scales the inverse, so the round trip returns the input itself.
            Plan plan (c, order, 2);
            const std::size_t n = std::size_t { 1 } << order;
            const std::string row = std::string (c.entries.name) + " order " + std::to_string (order);
            const auto a = seededNoise (n, 1u), b = seededNoise (n, 2u);
            std::vector<float> sum (n), fa (n), fb (n), fs (n);
            for (std::size_t i = 0; i < n; ++i)
                sum[i] = a[i] - 0.5f * b[i];
            c.entries.forward (a.data(), fa.data(), plan.spec, nullptr);
            c.entries.forward (b.data(), fb.data(), plan.spec, nullptr);
            c.entries.forward (sum.data(), fs.data(), plan.spec, nullptr);
            std::vector<double> combined (n);
            for (std::size_t i = 0; i < n; ++i)
                combined[i] = static_cast<double> (fa[i]) - 0.5 * static_cast<double> (fb[i]);
            EXPECT_LE (relativeRmsError (fs.data(), combined, n), toleranceForOrder (order)) << row << " linearity";

            // An impulse at sample s gives the phase ramp exp(-2 pi i k s / N).
            const std::size_t shift = 3;
            std::vector<float> impulse (n, 0.0f), spectrum (n);
            impulse[shift] = 1.0f;
            c.entries.forward (impulse.data(), spectrum.data(), plan.spec, nullptr);
            EXPECT_NEAR (spectrum[0], 1.0f, 1e-6) << row;
            // Slot 1 holds bin N/2, where the ramp is exp(-3 pi i) = -1 because the shift is odd.
            EXPECT_NEAR (spectrum[1], -1.0f, 1e-6) << row;
            for (std::size_t k = 1; k < n / 2; ++k)
            {
                // The product is reduced modulo n before the conversion, which keeps the angle
                // below one turn.
                const double angle = -2.0 * M_PI * static_cast<double> ((k * shift) % n) / static_cast<double> (n);
                ASSERT_NEAR (spectrum[2 * k], std::cos (angle), 2e-6) << row << " k " << k;
                ASSERT_NEAR (spectrum[2 * k + 1], std::sin (angle), 2e-6) << row << " k " << k;
            }

            std::vector<float> back (n);
            c.entries.inverse (fa.data(), back.data(), plan.spec, nullptr);
            EXPECT_LE (relativeRmsError (back.data(), a, n), toleranceForOrder (order)) << row << " round trip";
        }
    }
}

// The fine table ends at k = 1024 and the coarse one goes in steps of 1024, so a wrong choice of
// coarse entry would show in the bins around that number.
TEST (RealFftAvxTransforms, TwoLevelBinsAtTheCoarseBoundary)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        Plan plan (c, 19, 8);
        const std::size_t n = std::size_t { 1 } << 19;
        std::vector<float> x (n);
        // The cosine puts N/2 into the real part of bin 1024, and the half-size sine puts -N/4
        // into the imaginary part of bin 1025, one on each side of the boundary.
        for (std::size_t i = 0; i < n; ++i)
            x[i] = static_cast<float> (std::cos (2.0 * M_PI * 1024.0 * static_cast<double> (i) / static_cast<double> (n))
                                       + 0.5 * std::sin (2.0 * M_PI * 1025.0 * static_cast<double> (i) / static_cast<double> (n)));
        std::vector<float> spectrum (n);
        ASSERT_EQ (c.entries.forward (x.data(), spectrum.data(), plan.spec, nullptr), ok);
        const auto expected = fftwRealForward (x);
        // The peaks are N/2 and N/4; float rounding allows about 1e-7 of the peak.
        const double tolerance = 1e-7 * static_cast<double> (n);
        for (std::size_t k : { 1023u, 1024u, 1025u, 1026u })
        {
            EXPECT_NEAR (spectrum[2 * k], expected[2 * k], tolerance) << c.entries.name << " bin " << k;
            EXPECT_NEAR (spectrum[2 * k + 1], expected[2 * k + 1], tolerance) << c.entries.name << " bin " << k;
        }
    }
}
// These four stand in for the allocator so that each request fails. The release function can do
// nothing, because no memory was ever handed out.
void* failingAllocate (std::size_t) { return nullptr; }
void* failingAllocateZeroed (std::size_t, std::size_t) { return nullptr; }
void* failingReallocate (void*, std::size_t) { return nullptr; }
void releaseNothing (void*) {}

TEST (RealFftAvxTransforms, StatusesComeBeforeAnyOutput)
{
    for (const auto& c : avxClasses)
    {
        SKIP_UNLESS_RUNS (c);
        for (int order : { 7, 8, 19 })
        {
            Plan plan (c, order, 2);
            const std::size_t n = std::size_t { 1 } << order;
            // The source has n + 2 floats because the symmetric entry reads the longer layout. The
            // value 42 marks output that has not been written.
            std::vector<float> src (n + 2, 1.0f), dst (n, 42.0f);
            std::vector<std::uint8_t> cleared (256, 0);
            // A cleared block on a 64-byte boundary, so that its contents and not its alignment
            // make it fail. Moving up by at most 63 bytes leaves at least 193, more than the
            // header takes.
            auto* notAPlan = reinterpret_cast<const RealFftSpec*> (cleared.data() + (64 - reinterpret_cast<std::uintptr_t> (cleared.data()) % 64) % 64);
            const decltype (c.entries.forward) entries[] = { c.entries.forward, c.entries.inverse, c.entries.inverseFromSymmetric };
            for (int e = 0; e < 3; ++e)
            {
                const std::string row = std::string (c.entries.name) + " order " + std::to_string (order) + " entry " + std::to_string (e);
                EXPECT_EQ (entries[e](src.data(), dst.data(), nullptr, nullptr), nullPointer) << row;
                EXPECT_EQ (entries[e](src.data(), dst.data(), notAPlan, nullptr), specMismatch) << row;
                EXPECT_EQ (entries[e](nullptr, dst.data(), plan.spec, nullptr), nullPointer) << row;
                EXPECT_EQ (entries[e](src.data(), nullptr, plan.spec, nullptr), nullPointer) << row;
                // The hooks are passed by address, and being static they remain valid for as long
                // as they are installed.
                static const AllocatorHooks hooks { failingAllocate, failingAllocateZeroed, failingReallocate, releaseNothing };
                tmv::vector::testing::setAllocatorHooks (&hooks);
                const VectorStatus status = entries[e](src.data(), dst.data(), plan.spec, nullptr);
                // The hooks are withdrawn before the status is checked, so nothing after the call
                // runs with a failing allocator.
                tmv::vector::testing::setAllocatorHooks (nullptr);
                // Order 7 needs no work memory and succeeds even now. The larger orders must
                // report the failure and leave the output as it was.
                EXPECT_EQ (status, plan.spec->workBytes > 0 ? noMemory : ok) << row;
                if (plan.spec->workBytes > 0)
                {
                    EXPECT_TRUE (std::all_of (dst.begin(), dst.end(), [] (float v) { return v == 42.0f; })) << row;
                }
                // At order 7 the call has just written its result, so the mark is restored for the
                // next entry.
                std::fill (dst.begin(), dst.end(), 42.0f);
            }
        }
    }
}
} // namespace
