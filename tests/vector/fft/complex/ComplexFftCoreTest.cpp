/*
 * Tests the building blocks of the complex FFT for processor classes 0 to 4: bit-reversal
 * permutations, butterfly passes, whole transforms and scaling. Permutations are checked with
 * points labelled by their own index, transforms against a reference DFT or bit for bit against
 * another run. A transform needs an index or pair table and a twiddle table of the matching class
 * and order, built first; the passes alone also need their input already in bit-reversed order.
 * Guarded buffers placed at chosen byte offsets show writes outside the data and exercise the
 * different alignments.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/fft/plan/RealFftQuarterSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
using namespace tmvtest::fft;

// Labels point i as (i, -i - 0.5), so a permuted array tells where each point came from. The half
// makes the two parts differ in magnitude even for point 0, and the labels are exact in float up
// to the 2^17 points used here.
std::vector<float> pointIndices (std::size_t points)
{
    std::vector<float> z (2 * points);
    for (std::size_t i = 0; i < points; ++i)
    {
        z[2 * i] = static_cast<float> (i);
        z[2 * i + 1] = -static_cast<float> (i) - 0.5f;
    }
    return z;
}

// True when position x holds the label of the point whose index is x mirrored in m bits. For m =
// 3, position 1 must hold (4, -4.5). Exact comparison is right because the points are moved, not
// computed.
bool isBitReversed (const float* data, int m)
{
    for (unsigned x = 0; x < (1u << m); ++x)
    {
        const auto from = static_cast<float> (reversed (x, m));
        if (data[2 * x] != from || data[2 * x + 1] != -from - 0.5f)
            return false;
    }
    return true;
}

// One permutation run: `cls` chooses the routines and the table format that belongs to them, 2^m
// is the number of points, and `offset` shifts the buffer by that many bytes.
struct PermutationRow
{
    const char* name;
    int cls;
    int m;
    std::size_t offset;
};

TEST (ComplexFftBitReverse, InPlaceAndCopyPutPointRevAtX)
{
    std::vector<PermutationRow> rows;
    for (int cls = 0; cls < 2; ++cls)
        for (int m = cls == 0 ? 2 : 3; m <= 17 && m < fftOrderCap(); ++m)
            for (std::size_t offset : { 0, 4, 8 })
                rows.push_back ({ cls == 0 ? "class0" : "class1", cls, m, offset });
    for (const auto& row : rows)
    {
        const std::size_t points = std::size_t { 1 } << row.m;
        // points / 4 + 1 entries of 4 bytes, with 64 spare bytes for moving the start to an
        // aligned address.
        std::vector<std::uint8_t> table (4 * (points / 4 + 1) + 64);
        // Rounds up to the next multiple of 64. The outer remainder turns a step of 64 into 0 when
        // the address is aligned already; an address 16 past a boundary moves by 48.
        auto* tableStart = table.data() + (64 - reinterpret_cast<std::uintptr_t> (table.data()) % 64) % 64;
        if (row.cls == 0)
            class0::realFftBuildBitReversePairs (row.m, tableStart);
        else
            class1::realFftBuildBitReverseIndex (row.m, tableStart);
        // Class 0 gets a table of swap pairs, class 1 an index table. The formats come from
        // different builders, so the table has to go to routines of the class it was built for.
        const auto* entries = reinterpret_cast<const std::int32_t*> (tableStart);

        const auto natural = pointIndices (points);
        GuardedBuffer data (8 * points, row.offset);
        std::copy (natural.begin(), natural.end(), data.floats());
        if (row.cls == 0)
            class0::complexFftBitReverseInPlace (data.floats(), static_cast<int> (points), entries);
        else
            class1::complexFftBitReverseInPlace (data.floats(), static_cast<int> (points), entries);
        EXPECT_TRUE (isBitReversed (data.floats(), row.m)) << row.name << " in place m " << row.m << " offset " << row.offset;

        GuardedBuffer src (8 * points, row.offset);
        // Half of 16 bytes away from the source: offsets 0, 4 and 8 pair with 8, 12 and 0. The
        // copy therefore runs with source and destination aligned differently.
        GuardedBuffer dst (8 * points, (row.offset + 8) % 16);
        std::copy (natural.begin(), natural.end(), src.floats());
        if (row.cls == 0)
            class0::complexFftBitReverseCopy (src.floats(), dst.floats(), static_cast<int> (points), entries);
        else
            class1::complexFftBitReverseCopy (src.floats(), dst.floats(), static_cast<int> (points), entries);
        EXPECT_TRUE (isBitReversed (dst.floats(), row.m)) << row.name << " copy m " << row.m << " offset " << row.offset;
        EXPECT_TRUE (std::equal (natural.begin(), natural.end(), src.floats())) << row.name << " copy changed its source, m " << row.m;
        EXPECT_TRUE (data.intact() && src.intact() && dst.intact()) << row.name << " m " << row.m;
    }
}

// The routines of one class with the types taken from class 2, so classes 3 and 4 fit the table
// only while their signatures stay the same.
struct QuadPermutations
{
    int cls;
    decltype (&class2::realFftBuildBitReverseIndex) buildIndex;
    decltype (&class2::realFftBuildTwoLevelBitReverse) buildTwoLevel;
    decltype (&class2::complexFftBitReverseInPlace) inPlace;
    decltype (&class2::complexFftBitReverseCopy) copy;
    decltype (&class2::complexFftBitReverseBlock) block;
};

const QuadPermutations quadPermutations[] = {
    { 2, class2::realFftBuildBitReverseIndex, class2::realFftBuildTwoLevelBitReverse, class2::complexFftBitReverseInPlace,
      class2::complexFftBitReverseCopy, class2::complexFftBitReverseBlock },
    { 3, class3::realFftBuildBitReverseIndex, class3::realFftBuildTwoLevelBitReverse, class3::complexFftBitReverseInPlace,
      class3::complexFftBitReverseCopy, class3::complexFftBitReverseBlock },
    { 4, class4::realFftBuildBitReverseIndex, class4::realFftBuildTwoLevelBitReverse, class4::complexFftBitReverseInPlace,
      class4::complexFftBitReverseCopy, class4::complexFftBitReverseBlock },
};

TEST (ComplexFftBitReverse, Classes2To4PermutationsThroughTheIndexTable)
{
    for (const auto& c : quadPermutations)
    {
        if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
            continue;
        for (int m = 3; m <= 17 && m < fftOrderCap(); ++m)
            for (std::size_t offset : { 0, 8 })
            {
                const std::string name = "class " + std::to_string (c.cls) + " m " + std::to_string (m) + " offset " + std::to_string (offset);
                const std::size_t points = std::size_t { 1 } << m;
                std::vector<std::uint8_t> table (4 * (points / 4 + 1) + 64);
                c.buildIndex (m, table.data());
                const auto* entries = reinterpret_cast<const std::int32_t*> (table.data());
                const auto natural = pointIndices (points);
                GuardedBuffer data (8 * points, offset);
                std::copy (natural.begin(), natural.end(), data.floats());
                c.inPlace (data.floats(), static_cast<int> (points), entries);
                ASSERT_TRUE (isBitReversed (data.floats(), m)) << name << " in place";
                // A written-out answer for 8 points, which checks the order without relying on the
                // helper behind isBitReversed.
                if (m == 3)
                {
                    const int expected[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
                    for (int i = 0; i < 8; ++i)
                        EXPECT_EQ (data.floats()[2 * i], static_cast<float> (expected[i])) << name << " position " << i;
                }
                // Mirroring an index twice gives it back, so a second run over the same data has
                // to restore the natural order.
                c.inPlace (data.floats(), static_cast<int> (points), entries);
                EXPECT_TRUE (std::equal (natural.begin(), natural.end(), data.floats())) << name << ": twice is the identity";

                const auto noise = seededNoise (2 * points, static_cast<std::uint32_t> (m));
                GuardedBuffer src (8 * points, offset), dst (8 * points, (offset + 8) % 16), same (8 * points, offset);
                std::copy (noise.begin(), noise.end(), src.floats());
                std::copy (noise.begin(), noise.end(), same.floats());
                c.copy (src.floats(), dst.floats(), static_cast<int> (points), entries);
                c.inPlace (same.floats(), static_cast<int> (points), entries);
                // Compares the raw bytes, 8 per point, of a copy into a buffer of another
                // alignment with the in-place result. Noise takes the place of labels here, so the
                // code must move arbitrary values unchanged.
                EXPECT_EQ (std::memcmp (dst.floats(), same.floats(), 8 * points), 0) << name << ": the copy equals the in-place form";
                EXPECT_TRUE (std::equal (noise.begin(), noise.end(), src.floats())) << name << ": the copy changed its source";
                EXPECT_TRUE (data.intact() && src.intact() && dst.intact() && same.intact()) << name;
            }
    }
}

TEST (ComplexFftBitReverse, Classes2To4BlockPermutationsOfTheirTwoLevelTables)
{
    for (const auto& c : quadPermutations)
    {
        if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
            continue;
        // Classes 2 and 4 reverse 4096-point blocks (12 bits), class 3 1024-point blocks (10 bits).
        const int groupBits = c.cls == 3 ? 5 : 6;
        // The block size comes from the group size: 6 bits give blocks of 2^12 = 4096 points and 5
        // bits blocks of 2^10 = 1024.
        const int bits = 2 * groupBits;
        const int m = bits + 2;
        // With m two above the block bits there are 4 coarse entries at the front of the table.
        // For 12-bit blocks 1024 + 1 swap entries follow, 1029 in total.
        const int coarse = 1 << (m - bits);
        std::vector<std::uint8_t> table (4 * (coarse + (1 << (bits - 2)) + 1) + 64);
        c.buildTwoLevel (m, groupBits, table.data());
        // The block routine takes the swap part alone, so the coarse entries in front are stepped
        // over. Passing the table start would feed it coarse entries as swaps.
        const auto* swap = reinterpret_cast<const std::int32_t*> (table.data()) + coarse;
        for (std::size_t offset : { 0, 4, 8 })
        {
            const std::size_t points = std::size_t { 1 } << bits;
            GuardedBuffer block (8 * points, offset);
            const auto natural = pointIndices (points);
            std::copy (natural.begin(), natural.end(), block.floats());
            c.block (block.floats(), static_cast<int> (points), swap);
            EXPECT_TRUE (isBitReversed (block.floats(), bits)) << "class " << c.cls << " offset " << offset;
            EXPECT_TRUE (block.intact()) << "class " << c.cls;
        }
    }
}

TEST (ComplexFftBitReverse, BlockPermutationWithTheSwapTable)
{
    for (int bits : { 2, 6, 10, 12 })
        for (std::size_t offset : { 0, 4, 8 })
        {
            const std::size_t points = std::size_t { 1 } << bits;
            std::vector<std::uint8_t> table (4 * (points / 4 + 1) + 64);
            // The class-1 block routine is given the pair table of class 0 and not the index table
            // of its own class, which the in-place and copy forms use.
            class0::realFftBuildBitReversePairs (bits, table.data());
            GuardedBuffer block (8 * points, offset);
            const auto natural = pointIndices (points);
            std::copy (natural.begin(), natural.end(), block.floats());
            class1::complexFftBitReverseBlock (block.floats(), static_cast<int> (points),
                                               reinterpret_cast<const std::int32_t*> (table.data()));
            EXPECT_TRUE (isBitReversed (block.floats(), bits)) << "bits " << bits << " offset " << offset;
            EXPECT_TRUE (block.intact());
        }
    float three[6] = { 1, 2, 3, 4, 5, 6 };
    // The null table shows that a count below 4 returns before the table is read.
    class1::complexFftBitReverseBlock (three, 3, nullptr);
    EXPECT_EQ (three[2], 3.0f) << "counts below 4 leave the block alone";
}

/** A class-0 or class-1 twiddle table built from the quarter-sine table or a computed source. */
struct TwiddleTable
{
    std::vector<std::uint8_t> storage;
    // Points into `storage` at a 64-byte boundary, so it is valid as long as this object lives. A
    // copy of the object would still point into the first one's buffer.
    const float* table = nullptr;

    // Picks a sine source for order m + 1, then lets the builder of the class write the twiddles.
    // `cls` indexes the builder list below and must be 0 to 4.
    TwiddleTable (int cls, int m)
    {
        const int order = m + 1;
        std::vector<std::uint8_t> source (static_cast<std::size_t> ((1 << order) + 128));
        auto* sourceStart = source.data() + (64 - reinterpret_cast<std::uintptr_t> (source.data()) % 64) % 64;
        const float* values = tmv::vector::fft::quarterSineTable;
        // The built-in table counts as order 10, which serves transforms up to m = 9.
        int sineOrder = 10;
        if (order > 10)
        {
            // From m = 10 on the needed order is 11 or more, so a finer sine table is computed
            // first. It lives in the local `source` and is needed only until the builder below has
            // run.
            class0::realFftBuildSineTable (order, sourceStart);
            values = reinterpret_cast<const float*> (sourceStart);
            sineOrder = order;
        }
        // 8 bytes per point, room for 2^m complex floats, plus 128 bytes that cover the step to
        // the aligned start.
        storage.resize (static_cast<std::size_t> (8 * (1 << m) + 128));
        auto* start = storage.data() + (64 - reinterpret_cast<std::uintptr_t> (storage.data()) % 64) % 64;
        using Builder = std::uint8_t* (*) (int, const float*, int, std::uint8_t*) noexcept;
        const Builder builders[] = { class0::realFftBuildTwiddleTable, class1::realFftBuildTwiddleTable, class2::realFftBuildTwiddleTable,
                                     class3::realFftBuildTwiddleTable, class4::realFftBuildTwiddleTable };
        // `sineOrder` is passed beside m because the source may be finer than this transform
        // needs: for m = 5 the table is still the one of order 10. The builder has to know both to
        // find its values.
        builders[cls](m, values, sineOrder, start);
        table = reinterpret_cast<const float*> (start);
    }
};
TEST (ComplexFftCore, Class0PassesMatchTheDft)
{
    for (int m = 2; m <= 12; ++m)
    {
        const std::size_t points = std::size_t { 1 } << m;
        TwiddleTable twiddles (0, m);
        std::vector<std::uint8_t> pairs (4 * (points / 4 + 1) + 64);
        class0::realFftBuildBitReversePairs (m, pairs.data());
        const auto input = seededNoise (2 * points, 500u + static_cast<std::uint32_t> (m));
        for (int sign : { -1, 1 })
        {
            // An offset of 4 bytes puts the data off 8- and 16-byte boundaries, so the class-0
            // passes are checked without help from alignment.
            GuardedBuffer data (8 * points, 4);
            // The passes expect bit-reversed input and do not reorder it themselves. Leaving this
            // step out would give a wrong spectrum with no error reported.
            class0::complexFftBitReverseCopy (input.data(), data.floats(), static_cast<int> (points),
                                              reinterpret_cast<const std::int32_t*> (pairs.data()));
            if (sign < 0)
                class0::complexFftForwardPasses (data.floats(), static_cast<int> (points), twiddles.table);
            else
                class0::complexFftInversePasses (data.floats(), static_cast<int> (points), twiddles.table);
            // A sign of -1 is the forward exponent and matches the forward passes, +1 the inverse.
            // The inverse is compared without a division by the number of points.
            const auto expected = referenceComplexDft (input, sign);
            EXPECT_LE (relativeRmsError (data.floats(), expected, 2 * points), 1e-6) << "m " << m << " sign " << sign;
            EXPECT_TRUE (data.intact());
        }
    }
}

// One whole transform: its order, the byte offsets of source and destination, and whether the
// output goes back into the source. In the in-place rows the destination buffer is allocated but
// not used.
struct WholeRow
{
    int m;
    std::size_t srcOffset;
    std::size_t dstOffset;
    bool inPlace;
};

TEST (ComplexFftCore, Class1WholeTransformsMatchTheDft)
{
    std::vector<WholeRow> rows;
    // The pairs cover an aligned and a shifted side in turn, then in-place runs at offsets 8 and
    // 0. Class 1 starts at order 6 here.
    for (int m = 6; m <= 15 && m < fftOrderCap(); ++m)
        for (auto [s, d, inPlace] : { std::tuple { 0, 0, false }, { 4, 0, false }, { 0, 8, false }, { 8, 8, true }, { 0, 0, true } })
            rows.push_back ({ m, static_cast<std::size_t> (s), static_cast<std::size_t> (d), inPlace });
    for (const auto& row : rows)
    {
        const std::size_t points = std::size_t { 1 } << row.m;
        TwiddleTable twiddles (1, row.m);
        std::vector<std::uint8_t> index (4 * (points / 4 + 1) + 64);
        auto* indexStart = index.data() + (64 - reinterpret_cast<std::uintptr_t> (index.data()) % 64) % 64;
        class1::realFftBuildBitReverseIndex (row.m, indexStart);
        const auto input = seededNoise (2 * points, 900u + static_cast<std::uint32_t> (row.m));
        for (int sign : { -1, 1 })
        {
            GuardedBuffer src (8 * points, row.srcOffset);
            GuardedBuffer dst (8 * points, row.dstOffset);
            GuardedBuffer work (8 * points, 0);
            // A known fill makes it visible later whether the routine wrote to the work buffer.
            std::fill (work.floats(), work.floats() + 2 * points, 3.0f);
            std::copy (input.begin(), input.end(), src.floats());
            float* out = row.inPlace ? src.floats() : dst.floats();
            auto* idx = reinterpret_cast<const std::int32_t*> (indexStart);
            if (sign < 0)
                class1::complexFftForward (src.floats(), out, points, twiddles.table, idx, work.floats());
            else
                class1::complexFftInverse (src.floats(), out, points, twiddles.table, idx, work.floats());
            const auto expected = referenceComplexDft (input, sign);
            EXPECT_LE (relativeRmsError (out, expected, 2 * points), 1e-6) << "m " << row.m << " sign " << sign << " src+" << row.srcOffset
                                                                           << " dst+" << row.dstOffset << (row.inPlace ? " in place" : "");
            if (! row.inPlace)
            {
                EXPECT_TRUE (std::equal (input.begin(), input.end(), src.floats())) << "m " << row.m << " source changed";
            }
            // The work buffer may be used when the output overlaps the input or the destination is
            // off a 16-byte boundary. With neither, the transform has to run directly in the
            // destination.
            if (! row.inPlace && row.dstOffset % 16 == 0)
            {
                EXPECT_TRUE (std::all_of (work.floats(), work.floats() + 2 * points, [] (float v) { return v == 3.0f; }))
                    << "m " << row.m << ": aligned distinct destination must leave the work buffer alone";
            }
            EXPECT_TRUE (src.intact() && dst.intact() && work.intact()) << "m " << row.m;
        }
    }
}

TEST (ComplexFftCore, Class1PassRoutinesInBothLayouts)
{
    for (int m : { 6, 9, 12, 16 })
        for (std::size_t offset : { 0, 8 })
            for (int layout : { 1, 0 })
            {
                if (m >= fftOrderCap())
                    continue;
                const std::size_t points = std::size_t { 1 } << m;
                TwiddleTable twiddles (1, m);
                std::vector<std::uint8_t> pairs (4 * (points / 4 + 1) + 64);
                class0::realFftBuildBitReversePairs (m, pairs.data());
                const auto input = seededNoise (2 * points, 40u + static_cast<std::uint32_t> (m));
                for (int sign : { -1, 1 })
                {
                    GuardedBuffer data (8 * points, offset);
                    GuardedBuffer work (8 * points, 0);
                    // The reordering is done by class 0 with its pair table, so a failure here
                    // points to the class-1 passes and not to the permutation of class 1.
                    class0::complexFftBitReverseCopy (input.data(), data.floats(), static_cast<int> (points),
                                                      reinterpret_cast<const std::int32_t*> (pairs.data()));
                    if (sign < 0)
                        class1::complexFftForwardPasses (data.floats(), points, twiddles.table, work.floats(), layout);
                    else
                        class1::complexFftInversePasses (data.floats(), points, twiddles.table, work.floats(), layout);
                    const auto expected = referenceComplexDft (input, sign);
                    std::vector<float> interleaved (2 * points);
                    for (std::size_t k = 0; k < points; ++k)
                    {
                        // Layout 1 leaves real and imaginary parts interleaved. Layout 0 leaves
                        // groups of four real parts and four imaginary parts: bin 6 has its real
                        // part at 8 * 1 + 2 = 10 and its imaginary part at 14. Both are brought to
                        // the interleaved form for the comparison.
                        const std::size_t re = layout == 1 ? 2 * k : 8 * (k / 4) + k % 4;
                        interleaved[2 * k] = data.floats()[re];
                        interleaved[2 * k + 1] = data.floats()[layout == 1 ? re + 1 : re + 4];
                    }
                    EXPECT_LE (relativeRmsError (interleaved.data(), expected, 2 * points), 1e-6)
                        << "m " << m << " offset " << offset << " layout " << layout << " sign " << sign;
                    EXPECT_TRUE (data.intact() && work.intact());
                }
            }
}

TEST (ComplexFftCore, ForwardThenInverseGivesMTimesTheInput)
{
    for (int m : { 6, 7, 10 })
    {
        const std::size_t points = std::size_t { 1 } << m;
        TwiddleTable twiddles (1, m);
        std::vector<std::uint8_t> index (4 * (points / 4 + 1) + 64);
        class1::realFftBuildBitReverseIndex (m, index.data());
        auto* idx = reinterpret_cast<const std::int32_t*> (index.data());
        const auto input = seededNoise (2 * points, 3u);
        GuardedBuffer data (8 * points, 0);
        GuardedBuffer work (8 * points, 0);
        std::copy (input.begin(), input.end(), data.floats());
        // Both runs are in place on the same buffer, with one index table and one twiddle table
        // serving the two directions.
        class1::complexFftForward (data.floats(), data.floats(), points, twiddles.table, idx, work.floats());
        class1::complexFftInverse (data.floats(), data.floats(), points, twiddles.table, idx, work.floats());
        std::vector<double> expected (input.begin(), input.end());
        for (auto& v : expected)
            v *= static_cast<double> (points);
        EXPECT_LE (relativeRmsError (data.floats(), expected, 2 * points), 1e-6) << "m " << m;
    }
}

struct ScaleRow
{
    const char* name;
    VectorStatus (*scale) (float, float*, std::int32_t) noexcept;
};

TEST (ComplexFftCore, ScalingRoutines)
{
    const ScaleRow rows[] = { { "class0", class0::realFftScale }, { "class1", class1::realFftScale } };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& row : rows)
    {
        if (row.scale == class1::realFftScale && ! tmv::vector::testing::processorSupports (sse3))
            continue; // class 1 needs SSE3
        // Both arguments are bad here, which fixes the order of the checks: the null pointer is
        // reported before the length.
        EXPECT_EQ (row.scale (2.0f, nullptr, 0), nullPointer) << row.name;
        float one = 5.0f;
        EXPECT_EQ (row.scale (2.0f, &one, 0), badLength) << row.name;
        EXPECT_EQ (one, 5.0f);
        // The counts lie below, at and just above 8 and 16, and 1003 leaves a remainder of 3 after
        // groups of 8. Together with four offsets this exercises leading and trailing elements
        // outside the aligned middle.
        for (std::size_t count : { 1, 3, 7, 8, 9, 17, 1003 })
            for (std::size_t offset : { 0, 4, 8, 12 })
            {
                GuardedBuffer buffer (4 * count, offset);
                auto values = seededNoise (count, 8u);
                // NaN and infinity are put in to tell a multiplication from a shortcut: they come
                // through factor 1 bit for bit and have to be cleared by a zero factor.
                values[0] = nan;
                if (count > 1)
                    values[1] = -inf;
                std::copy (values.begin(), values.end(), buffer.floats());
                EXPECT_EQ (row.scale (1.0f, buffer.floats(), static_cast<std::int32_t> (count)), ok);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ (bitsOf (buffer.floats()[i]), bitsOf (values[i])) << row.name << " factor 1 changed " << i;
                EXPECT_EQ (row.scale (0.375f, buffer.floats(), static_cast<std::int32_t> (count)), ok);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ (bitsOf (buffer.floats()[i]), bitsOf (values[i] * 0.375f)) << row.name << " count " << count << " index " << i;
                // A product would give NaN for the first two values and negative zeros for
                // positive ones. Expecting the bits of +0 everywhere means a zero factor, even a
                // negative one, must fill the array and not multiply.
                EXPECT_EQ (row.scale (-0.0f, buffer.floats(), static_cast<std::int32_t> (count)), ok);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ (bitsOf (buffer.floats()[i]), 0u) << row.name << " zero factor, index " << i;
                EXPECT_TRUE (buffer.intact()) << row.name << " count " << count;
            }
    }
}

// Classes 2-4: one code compiled three times, so their results must agree bit for bit.

struct QuadCore
{
    int cls;
    decltype (&class2::complexFftForward) forward, inverse;
    decltype (&class2::complexFftForwardPasses) forwardPasses, inversePasses;
    decltype (&class2::realFftBuildBitReverseIndex) buildIndex;
};

// Filters the table by processor support, so the loops over its result need no check of their own.
// The order is kept, and the first entry acts as the reference in the comparison between classes.
std::vector<QuadCore> supportedQuadCores()
{
    const QuadCore all[] = {
        { 2, class2::complexFftForward, class2::complexFftInverse, class2::complexFftForwardPasses, class2::complexFftInversePasses,
          class2::realFftBuildBitReverseIndex },
        { 3, class3::complexFftForward, class3::complexFftInverse, class3::complexFftForwardPasses, class3::complexFftInversePasses,
          class3::realFftBuildBitReverseIndex },
        { 4, class4::complexFftForward, class4::complexFftInverse, class4::complexFftForwardPasses, class4::complexFftInversePasses,
          class4::realFftBuildBitReverseIndex },
    };
    std::vector<QuadCore> cores;
    for (const auto& c : all)
        if (tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c.cls)))
            cores.push_back (c);
    return cores;
}

struct QuadPlacement
{
    std::size_t srcOffset, dstOffset;
    bool inPlace;
};

TEST (ComplexFftCore, Classes2To4WholeTransformsAgainstTheDftAndEachOther)
{
    const auto cores = supportedQuadCores();
    if (cores.empty())
        GTEST_SKIP() << "classes 2-4 are not supported here";
    const QuadPlacement placements[] = { { 0, 0, false }, { 8, 0, false }, { 0, 8, false }, { 8, 8, true }, { 0, 0, true } };
    for (int m = 3; m <= 17 && m < fftOrderCap(); ++m)
    {
        const std::size_t points = std::size_t { 1 } << m;
        std::vector<std::uint8_t> index (4 * (points / 4 + 1) + 64);
        auto* indexStart = index.data() + (64 - reinterpret_cast<std::uintptr_t> (index.data()) % 64) % 64;
        // One index table from the first supported class serves the other classes too, so this
        // test relies on their tables being interchangeable. The twiddle tables are built per
        // class.
        cores[0].buildIndex (m, indexStart);
        const auto* idx = reinterpret_cast<const std::int32_t*> (indexStart);
        const auto input = seededNoise (2 * points, 700u + static_cast<std::uint32_t> (m));
        for (int sign : { -1, 1 })
        {
            const auto expected = referenceComplexDft (input, sign);
            // Starts empty for each order and sign. The first run fills it and is checked against
            // the DFT; later runs must equal it bit for bit, so they need no error limit of their
            // own.
            std::vector<float> first;
            for (const auto& core : cores)
            {
                TwiddleTable twiddles (core.cls, m);
                for (const auto& placement : placements)
                {
                    const std::string name = "class " + std::to_string (core.cls) + " m " + std::to_string (m) + " sign "
                                             + std::to_string (sign) + " src+" + std::to_string (placement.srcOffset) + " dst+"
                                             + std::to_string (placement.dstOffset) + (placement.inPlace ? " in place" : "");
                    GuardedBuffer src (8 * points, placement.srcOffset), dst (8 * points, placement.dstOffset), work (8 * points, 0);
                    // NaN serves two ends: a routine that read the work buffer before writing it
                    // would spoil its output, and a buffer left alone is still NaN throughout.
                    std::fill (work.floats(), work.floats() + 2 * points, std::numeric_limits<float>::quiet_NaN());
                    std::copy (input.begin(), input.end(), src.floats());
                    float* out = placement.inPlace ? src.floats() : dst.floats();
                    (sign < 0 ? core.forward : core.inverse) (src.floats(), out, points, twiddles.table, idx, work.floats());
                    if (first.empty())
                    {
                        first.assign (out, out + 2 * points);
                        EXPECT_LE (relativeRmsError (out, expected, 2 * points), 1e-6) << name;
                    }
                    else
                    {
                        ASSERT_EQ (std::memcmp (out, first.data(), 8 * points), 0) << name << ": differs from the first class and placement";
                    }
                    if (! placement.inPlace)
                    {
                        EXPECT_TRUE (std::equal (input.begin(), input.end(), src.floats())) << name << ": source changed";
                    }
                    // The same rule as for class 1: a separate destination on a 16-byte boundary
                    // is worked in directly, and the work buffer stays untouched.
                    if (! placement.inPlace && placement.dstOffset % 16 == 0)
                    {
                        EXPECT_TRUE (std::all_of (work.floats(), work.floats() + 2 * points, [] (float v) { return std::isnan (v); }))
                            << name << ": an aligned distinct destination leaves the work buffer alone";
                    }
                    EXPECT_TRUE (src.intact() && dst.intact() && work.intact()) << name;
                }
            }
        }
    }
}

TEST (ComplexFftCore, Classes2To4ImpulseAndConstantAreExact)
{
    for (const auto& core : supportedQuadCores())
        for (int m : { 3, 4, 5, 6, 7, 10, 13 })
        {
            const std::size_t points = std::size_t { 1 } << m;
            TwiddleTable twiddles (core.cls, m);
            std::vector<std::uint8_t> index (4 * (points / 4 + 1) + 64);
            core.buildIndex (m, index.data());
            const auto* idx = reinterpret_cast<const std::int32_t*> (index.data());
            std::vector<float> work (2 * points);
            for (int sign : { -1, 1 })
            {
                const std::string name = "class " + std::to_string (core.cls) + " m " + std::to_string (m) + " sign " + std::to_string (sign);
                const auto run = sign < 0 ? core.forward : core.inverse;
                std::vector<float> impulse (2 * points, 0.0f), out (2 * points);
                // An impulse at index 0 meets only the twiddle 1, so each bin must be exactly 1
                // with an imaginary part of +0. Comparing bits also rejects -0.
                impulse[0] = 1.0f;
                run (impulse.data(), out.data(), points, twiddles.table, idx, work.data());
                for (std::size_t k = 0; k < points; ++k)
                {
                    ASSERT_EQ (bitsOf (out[2 * k]), bitsOf (1.0f)) << name << " impulse bin " << k;
                    ASSERT_EQ (bitsOf (out[2 * k + 1]), 0u) << name << " impulse bin " << k;
                }
                std::vector<float> constant (2 * points, 0.0f);
                for (std::size_t i = 0; i < points; ++i)
                    constant[2 * i] = 1.0f;
                run (constant.data(), out.data(), points, twiddles.table, idx, work.data());
                // The sum of `points` ones is a power of two of at most 8192 and thus exact in
                // float. In the other bins equal terms must cancel to exactly +0.
                EXPECT_EQ (out[0], static_cast<float> (points)) << name;
                EXPECT_EQ (bitsOf (out[1]), 0u) << name;
                for (std::size_t k = 1; k < points; ++k)
                {
                    ASSERT_EQ (bitsOf (out[2 * k]), 0u) << name << " constant bin " << k;
                    ASSERT_EQ (bitsOf (out[2 * k + 1]), 0u) << name << " constant bin " << k;
                }
            }
        }
}

TEST (ComplexFftCore, Classes2To4PassesOnBitReversedData)
{
    const auto cores = supportedQuadCores();
    for (const auto& core : cores)
        for (int m : { 6, 7, 9, 12, 16, 17 })
            for (std::size_t offset : { 0, 8 })
                for (int layout : { 1, 0, 2 })
                {
                    if (m >= fftOrderCap())
                        continue;
                    const std::size_t points = std::size_t { 1 } << m;
                    TwiddleTable twiddles (core.cls, m);
                    std::vector<std::uint8_t> index (4 * (points / 4 + 1) + 64);
                    core.buildIndex (m, index.data());
                    const auto* idx = reinterpret_cast<const std::int32_t*> (index.data());
                    const auto input = seededNoise (2 * points, 60u + static_cast<std::uint32_t> (m));
                    // Reordered here by hand, without a library permutation, so the passes are
                    // tested on their own.
                    std::vector<float> reversedInput (2 * points);
                    for (std::size_t i = 0; i < points; ++i)
                    {
                        const std::size_t r = reversed (static_cast<unsigned> (i), m);
                        reversedInput[2 * i] = input[2 * r];
                        reversedInput[2 * i + 1] = input[2 * r + 1];
                    }
                    for (int sign : { -1, 1 })
                    {
                        const std::string name = "class " + std::to_string (core.cls) + " m " + std::to_string (m) + " offset "
                                                 + std::to_string (offset) + " layout " + std::to_string (layout) + " sign "
                                                 + std::to_string (sign);
                        // The whole transform of the same class is the expected result. It is
                        // checked against the DFT in another test, so this one can ask for equal
                        // bits.
                        std::vector<float> whole (2 * points), scratch (2 * points);
                        (sign < 0 ? core.forward : core.inverse) (input.data(), whole.data(), points, twiddles.table, idx, scratch.data());
                        GuardedBuffer data (8 * points, offset), work (8 * points, 0);
                        std::copy (reversedInput.begin(), reversedInput.end(), data.floats());
                        (sign < 0 ? core.forwardPasses : core.inversePasses) (data.floats(), points, twiddles.table, work.floats(), layout);
                        for (std::size_t k = 0; k < points; ++k)
                        {
                            // Layout 1 is the interleaved one; 0 and 2 both mean the split form in
                            // groups of four. Bin 5 is then at floats 9 and 13 instead of 10 and
                            // 11.
                            const std::size_t re = layout == 1 ? 2 * k : 8 * (k / 4) + k % 4;
                            const std::size_t im = layout == 1 ? re + 1 : re + 4;
                            ASSERT_EQ (bitsOf (data.floats()[re]), bitsOf (whole[2 * k])) << name << " bin " << k;
                            ASSERT_EQ (bitsOf (data.floats()[im]), bitsOf (whole[2 * k + 1])) << name << " bin " << k;
                        }
                        EXPECT_TRUE (data.intact() && work.intact()) << name;
                    }
                }
}
} // namespace
