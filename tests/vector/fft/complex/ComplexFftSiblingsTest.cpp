/*
 * Runs split-array complex FFT routines and bit-reverse permutations on known data and compares
 * them with a reference DFT, with interleaved routines and with the expected element order. The
 * FFT tests loop over sizes and, in two of them, over byte offsets and aliasing: they build the
 * tables for a size, load the buffers, call the routine and then check the result. Tables must be
 * built before the call, since the routines take raw pointers to them. The permutation tests
 * compare bits exactly, whereas the FFT tests allow a rounding tolerance that grows with size and
 * magnitude.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/fft/complex/ComplexFftSiblingRoutines.h"
#include "vector/fft/plan/RealFftQuarterSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
using namespace tmvtest::fft;

// Counts up to the smallest m with 2^m >= n, so a power of two gives its exact logarithm: 4096
// gives 12, and 1 gives 0 without entering the loop.
int log2Of (std::size_t n)
{
    int m = 0;
    while ((std::size_t { 1 } << m) < n)
        ++m;
    return m;
}

/** 64-byte aligned table storage of the given bytes. */
struct AlignedBytes
{
    // Holds 64 bytes more than asked for, because moving start up to the next 64-byte boundary can
    // use up as many as 63 of them.
    std::vector<std::uint8_t> storage;
    std::uint8_t* start = nullptr;

    explicit AlignedBytes (std::size_t bytes) : storage (bytes + 64, 0)
    {
        // The outer remainder turns a shift of 64 into 0 when the data already lies on a boundary.
        // An address 16 past one is moved by 64 - 16 = 48.
        start = storage.data() + (64 - reinterpret_cast<std::uintptr_t> (storage.data()) % 64) % 64;
    }
};

/** The class-1 radix twiddle table and index table for M = 2^m points. */
struct SplitTables
{
    AlignedBytes twiddles;
    AlignedBytes index;
    AlignedBytes sine;

    // Sizes are in bytes: two floats per point for the twiddles, a quarter of the points plus one
    // 32-bit entries for the index, and a quarter wave of floats at order m + 1. For m = 6 that is
    // 512, 68 and 128 bytes before the added slack, which also takes the end point of the sine
    // wave.
    explicit SplitTables (int m)
        : twiddles (static_cast<std::size_t> (8 * (1 << m) + 64)),
          index (static_cast<std::size_t> (4 * ((1 << m) / 4 + 1) + 64)),
          sine (static_cast<std::size_t> ((1 << (m + 1)) + 128))
    {
        // The sine source is indexed for a length of twice the points, hence m + 1. The built-in
        // table serves up to order 10, that is m = 9. Above it a table of the exact order has to
        // be built first, because the twiddle builder reads it. sineOrder goes along to tell the
        // builder the step between the values it gets.
        const int order = m + 1;
        const float* values = tmv::vector::fft::quarterSineTable;
        int sineOrder = 10;
        if (order > 10)
        {
            class0::realFftBuildSineTable (order, sine.start);
            values = reinterpret_cast<const float*> (sine.start);
            sineOrder = order;
        }
        class1::realFftBuildTwiddleTable (m, values, sineOrder, twiddles.start);
        class1::realFftBuildBitReverseIndex (m, index.start);
    }

    const float* twiddleTable() const { return reinterpret_cast<const float*> (twiddles.start); }
    const std::int32_t* indexTable() const { return reinterpret_cast<const std::int32_t*> (index.start); }
};

// The peak scales the bound in splitTolerance. An empty vector gives 0, which is raised to 1
// there.
double peakOf (const std::vector<double>& v)
{
    double peak = 0.0;
    for (double x : v)
        peak = std::max (peak, std::abs (x));
    return peak;
}

/** Largest |actual - expected| over the split result, against an interleaved reference. */
double maxSplitError (const float* re, const float* im, const std::vector<double>& interleaved, std::size_t points)
{
    // Real and imaginary parts are compared separately, so the bound applies to a component and
    // not to the complex magnitude. Widening to double before the subtraction keeps the difference
    // from being rounded to single precision.
    double worst = 0.0;
    for (std::size_t k = 0; k < points; ++k)
    {
        worst = std::max (worst, std::abs (static_cast<double> (re[k]) - interleaved[2 * k]));
        worst = std::max (worst, std::abs (static_cast<double> (im[k]) - interleaved[2 * k + 1]));
    }
    return worst;
}

/** Error bound scaled by single-precision epsilon, the pass count and the result's magnitude. */
double splitTolerance (int m, double peak)
{
    // The floor of 1.0 keeps the bound from shrinking to nothing when the results are small. With
    // m = 3 and a peak of 10 the bound is 4 * 4 * 1.19e-7 * 10, about 1.9e-5.
    return 4.0 * (m + 1) * static_cast<double> (std::numeric_limits<float>::epsilon()) * std::max (peak, 1.0);
}

using SplitWholeFn = void (*) (const float*, const float*, float*, float*, std::int32_t, const float*,
                               const std::int32_t*, float*) noexcept;
using SplitPassesFn = void (*) (float*, float*, std::uint64_t, const float*, float*) noexcept;
using InterleavedWholeFn = void (*) (const float*, float*, std::uint64_t, const float*, const std::int32_t*, float*) noexcept;
using InterleavedPassesFn = void (*) (float*, std::uint64_t, const float*, float*, int) noexcept;

// Ties the four routines of one direction to the exponent sign the reference DFT needs, so one
// test body serves both directions. The whole routines are given input in natural order, the pass
// routines input that is already bit-reversed.
struct Direction
{
    const char* name;
    int sign;
    SplitWholeFn whole;
    SplitPassesFn passes;
    InterleavedWholeFn interleavedWhole;
    InterleavedPassesFn interleavedPasses;
};

const Direction directions[] = {
    { "forward", -1, class1::complexFftSplitForward, class1::complexFftSplitForwardPasses, class1::complexFftForward,
      class1::complexFftForwardPasses },
    { "inverse", 1, class1::complexFftSplitInverse, class1::complexFftSplitInversePasses, class1::complexFftInverse,
      class1::complexFftInversePasses },
};

struct SplitRow
{
    int m;
    std::size_t offset; // bytes past a 64-byte boundary, for every array the caller passes
    // When true, the outputs are the source arrays themselves, so the source cannot be checked for
    // changes afterwards.
    bool inPlace;
};

std::vector<SplitRow> splitRows()
{
    // Nine sizes, three offsets and two aliasing modes give 54 rows. Offsets 4 and 8 keep the
    // arrays aligned for float but off a 16-byte boundary.
    std::vector<SplitRow> rows;
    for (int m : { 3, 4, 5, 6, 7, 8, 9, 10, 12 })
        for (std::size_t offset : { 0, 4, 8 })
            for (bool inPlace : { false, true })
                rows.push_back ({ m, offset, inPlace });
    return rows;
}

TEST (ComplexFftSplit, WholeTransformsMatchTheDftAndTheInterleavedCore)
{
    for (const auto& row : splitRows())
    {
        const std::size_t points = std::size_t { 1 } << row.m;
        const SplitTables tables (row.m);
        // The seed depends on m alone, so rows of one size get the same input whatever their
        // offset, aliasing or direction.
        const auto input = seededNoise (2 * points, 4100u + static_cast<std::uint32_t> (row.m));
        for (const auto& direction : directions)
        {
            const std::string where = std::string (direction.name) + " m " + std::to_string (row.m) + " offset "
                                      + std::to_string (row.offset) + (row.inPlace ? " in place" : " separate");
            GuardedBuffer srcRe (4 * points, row.offset), srcIm (4 * points, row.offset);
            GuardedBuffer dstRe (4 * points, row.offset), dstIm (4 * points, row.offset);
            // Room for one complex float, 8 bytes, per point. It stays at offset 0 while the other
            // arrays move with the row.
            GuardedBuffer work (8 * points, 0);
            for (std::size_t k = 0; k < points; ++k)
            {
                srcRe.floats()[k] = input[2 * k];
                srcIm.floats()[k] = input[2 * k + 1];
            }
            std::fill (dstRe.floats(), dstRe.floats() + points, std::numeric_limits<float>::quiet_NaN());
            std::fill (dstIm.floats(), dstIm.floats() + points, std::numeric_limits<float>::quiet_NaN());
            // In place, the outputs alias the sources and the dst buffers go unused, but their
            // guards are still checked below.
            float* outRe = row.inPlace ? srcRe.floats() : dstRe.floats();
            float* outIm = row.inPlace ? srcIm.floats() : dstIm.floats();
            // The 8-point form reads no table.
            const float* twiddles = row.m == 3 ? nullptr : tables.twiddleTable();
            const std::int32_t* index = row.m == 3 ? nullptr : tables.indexTable();
            direction.whole (srcRe.floats(), srcIm.floats(), outRe, outIm, static_cast<std::int32_t> (points), twiddles,
                             index, work.floats());

            const auto expected = referenceComplexDft (input, direction.sign);
            const double tolerance = splitTolerance (row.m, peakOf (expected));
            EXPECT_LE (maxSplitError (outRe, outIm, expected, points), tolerance) << where;
            EXPECT_TRUE (srcRe.intact() && srcIm.intact() && dstRe.intact() && dstIm.intact() && work.intact()) << where;
            // With separate arrays the source must come back unchanged. The comparison is exact
            // because the values were copied in without arithmetic.
            if (! row.inPlace)
            {
                for (std::size_t k = 0; k < points; ++k)
                    ASSERT_TRUE (srcRe.floats()[k] == input[2 * k] && srcIm.floats()[k] == input[2 * k + 1])
                        << where << " source changed at " << k;
            }

            // From 64 points up the interleaved core runs on the same input and tables. The two
            // results may differ by rounding within the tolerance, but not in order or sign.
            if (row.m >= 6)
            {
                std::vector<float> interleaved (2 * points);
                GuardedBuffer interleavedWork (8 * points, 0);
                direction.interleavedWhole (input.data(), interleaved.data(), points, tables.twiddleTable(),
                                            tables.indexTable(), interleavedWork.floats());
                const std::vector<double> reference (interleaved.begin(), interleaved.end());
                EXPECT_LE (maxSplitError (outRe, outIm, reference, points), tolerance) << where << " against the interleaved core";
            }
        }
    }
}

TEST (ComplexFftSplit, PassRoutinesOnBitReversedArraysMatchTheDft)
{
    for (const auto& row : splitRows())
    {
        // The pass routines work on a single pair of arrays, so the in-place rows would only
        // repeat the separate ones.
        if (row.inPlace)
            continue;
        const std::size_t points = std::size_t { 1 } << row.m;
        const SplitTables tables (row.m);
        const auto input = seededNoise (2 * points, 5200u + static_cast<std::uint32_t> (row.m));
        for (const auto& direction : directions)
        {
            const std::string where = std::string (direction.name) + " m " + std::to_string (row.m) + " offset "
                                      + std::to_string (row.offset);
            GuardedBuffer re (4 * points, row.offset), im (4 * points, row.offset);
            GuardedBuffer work (8 * points, 0);
            std::vector<float> bitReversed (2 * points);
            for (std::size_t p = 0; p < points; ++p)
            {
                // The passes expect bit-reversed input, so position p is loaded with element
                // rev(p). For m = 3 the loading order is 0, 4, 2, 6, 1, 5, 3, 7. The interleaved
                // copy gets the same order for the second comparison.
                const auto from = reversed (static_cast<unsigned> (p), row.m);
                re.floats()[p] = input[2 * from];
                im.floats()[p] = input[2 * from + 1];
                bitReversed[2 * p] = input[2 * from];
                bitReversed[2 * p + 1] = input[2 * from + 1];
            }
            const float* twiddles = row.m == 3 ? nullptr : tables.twiddleTable();
            direction.passes (re.floats(), im.floats(), points, twiddles, work.floats());

            const auto expected = referenceComplexDft (input, direction.sign);
            const double tolerance = splitTolerance (row.m, peakOf (expected));
            EXPECT_LE (maxSplitError (re.floats(), im.floats(), expected, points), tolerance) << where;
            EXPECT_TRUE (re.intact() && im.intact() && work.intact()) << where;

            if (row.m >= 6)
            {
                GuardedBuffer interleavedWork (8 * points, 0);
                // The interleaved passes overwrite bitReversed with their result, so the reference
                // has to be taken from it after this call.
                direction.interleavedPasses (bitReversed.data(), points, tables.twiddleTable(), interleavedWork.floats(), 1);
                const std::vector<double> reference (bitReversed.begin(), bitReversed.end());
                EXPECT_LE (maxSplitError (re.floats(), im.floats(), reference, points), tolerance)
                    << where << " against the interleaved passes";
            }
        }
    }
}

// Neither direction divides by the number of points, so running both multiplies the input by it:
// at m = 3 a value of 0.5 must come back near 4.0. Both calls run in place on plain vectors of no
// chosen alignment, and the tables are passed even at 8 points.
TEST (ComplexFftSplit, ForwardThenInverseGivesMTimesTheInput)
{
    for (int m : { 3, 6, 9, 11 })
    {
        const std::size_t points = std::size_t { 1 } << m;
        const SplitTables tables (m);
        const auto input = seededNoise (2 * points, 6300u + static_cast<std::uint32_t> (m));
        std::vector<float> re (points), im (points);
        for (std::size_t k = 0; k < points; ++k)
        {
            re[k] = input[2 * k];
            im[k] = input[2 * k + 1];
        }
        GuardedBuffer work (8 * points, 0);
        class1::complexFftSplitForward (re.data(), im.data(), re.data(), im.data(), static_cast<std::int32_t> (points),
                                        tables.twiddleTable(), tables.indexTable(), work.floats());
        class1::complexFftSplitInverse (re.data(), im.data(), re.data(), im.data(), static_cast<std::int32_t> (points),
                                        tables.twiddleTable(), tables.indexTable(), work.floats());
        std::vector<double> scaled (2 * points);
        for (std::size_t i = 0; i < 2 * points; ++i)
            scaled[i] = static_cast<double> (points) * input[i];
        // The rounding of two transforms adds up, so the tolerance is taken for 2 * m passes. For
        // m = 3 the factor is 4 * 7 = 28.
        EXPECT_LE (maxSplitError (re.data(), im.data(), scaled, points), splitTolerance (2 * m, peakOf (scaled)))
            << "m " << m;
    }
}

// Bit-reverse permutations of opaque elements.

enum class TableKind
{
    // swapPairs stands for the table of realFftBuildBitReversePairs, index for that of
    // realFftBuildBitReverseIndex. The test picks the builder from this value, so it has to match
    // what the routine reads.
    swapPairs,
    index
};

using InPlaceFn = void (*) (void*, int, const std::int32_t*) noexcept;
using CopyFn = void (*) (const void*, void*, int, const std::int32_t*) noexcept;

// In the entries below exactly one of inPlace and copy is set, and the test branches on inPlace.
// An entry with neither would reach the copy branch and call a null pointer.
struct PermutationRoutine
{
    const char* name;
    TableKind table;
    // Must be a multiple of 4 and at most 16, since elementWord has four word patterns.
    int width; // bytes per element
    InPlaceFn inPlace;
    CopyFn copy;
};

const PermutationRoutine permutationRoutines[] = {
    { "bitReversePairsInPlace32", TableKind::swapPairs, 4, class1::bitReversePairsInPlace32, nullptr },
    { "bitReversePairsInPlace32Alt", TableKind::swapPairs, 4, class1::bitReversePairsInPlace32Alt, nullptr },
    { "bitReversePairsInPlace64", TableKind::swapPairs, 8, class1::bitReversePairsInPlace64, nullptr },
    { "bitReversePairsInPlace64Alt", TableKind::swapPairs, 8, class1::bitReversePairsInPlace64Alt, nullptr },
    { "bitReversePairsInPlace128", TableKind::swapPairs, 16, class1::bitReversePairsInPlace128, nullptr },
    { "bitReversePairsCopy32", TableKind::swapPairs, 4, nullptr, class1::bitReversePairsCopy32 },
    { "bitReversePairsCopy64", TableKind::swapPairs, 8, nullptr, class1::bitReversePairsCopy64 },
    { "bitReverseInPlace32", TableKind::index, 4, class1::bitReverseInPlace32, nullptr },
    { "bitReverseInPlace64", TableKind::index, 8, class1::bitReverseInPlace64, nullptr },
    { "bitReverseInPlace128", TableKind::index, 16, class1::bitReverseInPlace128, nullptr },
    { "bitReverseCopy32", TableKind::index, 4, nullptr, class1::bitReverseCopy32 },
    { "bitReverseCopy64", TableKind::index, 8, nullptr, class1::bitReverseCopy64 },
    { "bitReverseCopy128", TableKind::index, 16, nullptr, class1::bitReverseCopy128 },
};

/** Word w of element x: a signalling-NaN pattern carrying x, so any arithmetic move would show. */
std::uint32_t elementWord (std::uint32_t x, int w)
{
    // The prefixes have the exponent bits set, the quiet bit 0x00400000 clear and the low 20 bits
    // free, so x must stay below 2^20; the largest count is 131072. They differ from one another,
    // so words swapped inside an element show. Element 5, word 0 is 0x7FA00005, and quieting it
    // would give 0x7FE00005.
    static const std::uint32_t high[4] = { 0x7FA00000u, 0xFFA00000u, 0x7F800000u + 0x00100000u, 0xFF900000u };
    return high[w] | x;
}

void fillElements (std::uint8_t* bytes, std::size_t count, int width)
{
    for (std::size_t x = 0; x < count; ++x)
        for (int w = 0; w < width / 4; ++w)
        {
            // The word travels as an integer through memcpy, so no float load can alter the NaN
            // pattern here and the target needs no alignment.
            const std::uint32_t word = elementWord (static_cast<std::uint32_t> (x), w);
            std::memcpy (bytes + x * width + 4 * w, &word, 4);
        }
}

/** Index of the first position x that does not hold element rev_m(x) (m < 0: element x), or -1. */
long long firstMisplaced (const std::uint8_t* bytes, std::size_t count, int width, int m)
{
    for (std::size_t x = 0; x < count; ++x)
    {
        // A negative m asks for the identity order, which is how the test checks that a copy left
        // its source alone. Otherwise, for m = 3, position 1 must hold element 4.
        const auto from = m < 0 ? static_cast<unsigned> (x) : reversed (static_cast<unsigned> (x), m);
        for (int w = 0; w < width / 4; ++w)
        {
            std::uint32_t word;
            std::memcpy (&word, bytes + x * width + 4 * w, 4);
            if (word != elementWord (from, w))
                return static_cast<long long> (x);
        }
    }
    return -1;
}

struct PermutationCase
{
    std::size_t count;
    std::size_t offset;
};

std::vector<PermutationCase> permutationCases (TableKind kind, bool copy)
{
    // Swap-pairs routines also get 1, 2 and 4 elements, sizes the index routines are not given.
    // That makes 18 cases for an in-place index routine and 30 for a copying swap-pairs routine.
    std::vector<std::size_t> counts = { 8, 16, 32, 64, 256, 4096 };
    if (kind == TableKind::swapPairs)
        counts.insert (counts.begin(), { 1, 2, 4 });
    if (copy)
        counts.push_back (131072); // beyond 65536 elements the index copy writes the destination in order
    std::vector<PermutationCase> cases;
    for (auto count : counts)
        for (std::size_t offset : { 0, 4, 8 })
            cases.push_back ({ count, offset });
    return cases;
}

TEST (BitReverseElements, EveryRoutinePutsElementRevAtX)
{
    for (const auto& routine : permutationRoutines)
        for (const auto& c : permutationCases (routine.table, routine.copy != nullptr))
        {
            const int m = log2Of (c.count);
            const std::string where = std::string (routine.name) + " count " + std::to_string (c.count) + " offset "
                                      + std::to_string (c.offset);
            AlignedBytes table (4 * (c.count / 4 + 1) + 64);
            const std::int32_t* entries = nullptr; // counts below 4 read no table
            if (m >= 2)
            {
                if (routine.table == TableKind::swapPairs)
                    class0::realFftBuildBitReversePairs (m, table.start);
                else
                    class1::realFftBuildBitReverseIndex (m, table.start);
                entries = reinterpret_cast<const std::int32_t*> (table.start);
            }
            const std::size_t bytes = c.count * static_cast<std::size_t> (routine.width);
            if (routine.inPlace != nullptr)
            {
                GuardedBuffer data (bytes, c.offset);
                fillElements (data.bytes(), c.count, routine.width);
                routine.inPlace (data.bytes(), static_cast<int> (c.count), entries);
                EXPECT_EQ (firstMisplaced (data.bytes(), c.count, routine.width, m), -1) << where;
                EXPECT_TRUE (data.intact()) << where;
            }
            else
            {
                GuardedBuffer src (bytes, c.offset);
                // The destination lies at offset 4, 8 or 12 when the source lies at 0, 4 or 8, so
                // the two differ in their alignment to 16 bytes.
                GuardedBuffer dst (bytes, (c.offset + 4) % 16);
                fillElements (src.bytes(), c.count, routine.width);
                routine.copy (src.bytes(), dst.bytes(), static_cast<int> (c.count), entries);
                EXPECT_EQ (firstMisplaced (dst.bytes(), c.count, routine.width, m), -1) << where;
                EXPECT_EQ (firstMisplaced (src.bytes(), c.count, routine.width, -1), -1) << where << " source changed";
                EXPECT_TRUE (src.intact() && dst.intact()) << where;
            }
        }
}

// A complex float is one 8-byte element, so complexFftBitReverseInPlace and the three 8-byte
// routines must give identical results, whether they read swap pairs or the index table.
TEST (BitReverseElements, EightByteFormsAgreeWithTheLiveComplexPermutations)
{
    for (int m : { 3, 5, 8, 12 })
    {
        const std::size_t count = std::size_t { 1 } << m;
        AlignedBytes pairs (4 * (count / 4 + 1) + 64), index (4 * (count / 4 + 1) + 64);
        class0::realFftBuildBitReversePairs (m, pairs.start);
        class1::realFftBuildBitReverseIndex (m, index.start);
        const auto* pairTable = reinterpret_cast<const std::int32_t*> (pairs.start);
        const auto* indexTable = reinterpret_cast<const std::int32_t*> (index.start);
        const auto input = seededNoise (2 * count, 7400u + static_cast<std::uint32_t> (m));

        std::vector<float> live (input), sibling (input), alt (input), groups (input);
        class1::complexFftBitReverseInPlace (live.data(), static_cast<int> (count), indexTable);
        class1::bitReversePairsInPlace64 (sibling.data(), static_cast<int> (count), pairTable);
        class1::bitReversePairsInPlace64Alt (alt.data(), static_cast<int> (count), pairTable);
        class1::bitReverseInPlace64 (groups.data(), static_cast<int> (count), indexTable);
        for (std::size_t i = 0; i < 2 * count; ++i)
        {
            // Bits are compared because a permutation moves data without rounding, and == would
            // accept 0 in place of -0.
            ASSERT_EQ (bitsOf (sibling[i]), bitsOf (live[i])) << "pairs m " << m << " float " << i;
            ASSERT_EQ (bitsOf (alt[i]), bitsOf (live[i])) << "pairs alt m " << m << " float " << i;
            ASSERT_EQ (bitsOf (groups[i]), bitsOf (live[i])) << "groups m " << m << " float " << i;
        }
    }
}
} // namespace
