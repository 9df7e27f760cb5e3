/*
 * Checks the small-order FFT kernels of classes 0 to 4 and the tables through which the kernels of
 * classes 0 to 6 are looked up. Kernels are listed in rows with their direction and order, fed
 * repeatable noise, and compared with a double-precision DFT. Bit comparisons then tie together
 * alignments, in-place runs, scaled variants and the classes that must agree. For complex orders 4
 * and 5 a scalar model written out below fixes the exact rounding. Tests that call kernels of
 * class 1 or higher first ask whether the processor supports them.
 */
#include "vector/fft/FftTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
using namespace tmvtest::fft;
using tmv::vector::fft::FftKernelEntry;
using tmv::vector::fft::FftScaledKernel;
using tmv::vector::fft::FftUnscaledKernel;

// The order of the enumerators matters: quadName() uses the value as an index into its list of
// texts.
enum Kind
{
    realForward,
    realInverse,
    complexForward,
    complexInverse
};

// One plain kernel with its scaled partner. Some tests also build a row with an empty name and
// null kernels, just to pass kind and order to reference() or floatCount(); such a row must not
// reach runsHere(), which reads the name.
struct KernelRow
{
    const char* name;
    Kind kind;
    int order;
    FftUnscaledKernel unscaled;
    FftScaledKernel scaled;
};

// The name is the text of the plain kernel's argument, such as class1::realFftSmallForward3. It
// serves in failure messages and also tells runsHere() the class, so the argument must be written
// with its namespace.
#define ROW(kind, order, u, s) { #u, kind, order, u, s }

// Kernels of orders 0 and 1 appear twice because one routine serves both directions; each entry is
// then checked against the reference of its own direction. A row's index also feeds the noise
// seed, so inserting a row changes the input of those after it.
const KernelRow kernelRows[] = {
    ROW (realForward, 0, class0::realFftSmall0, class0::realFftSmallScaled0),
    ROW (realInverse, 0, class0::realFftSmall0, class0::realFftSmallScaled0),
    ROW (realForward, 1, class0::realFftSmall1, class0::realFftSmallScaled1),
    ROW (realInverse, 1, class0::realFftSmall1, class0::realFftSmallScaled1),
    ROW (realForward, 2, class0::realFftSmallForward2, class0::realFftSmallForwardScaled2),
    ROW (realInverse, 2, class0::realFftSmallInverse2, class0::realFftSmallInverseScaled2),
    ROW (realForward, 3, class0::realFftSmallForward3, class0::realFftSmallForwardScaled3),
    ROW (realForward, 4, class0::realFftSmallForward4, class0::realFftSmallForwardScaled4),
    ROW (realForward, 5, class0::realFftSmallForward5, class0::realFftSmallForwardScaled5),
    ROW (realInverse, 3, class0::realFftSmallInverse3, class0::realFftSmallInverseScaled3),
    ROW (realInverse, 4, class0::realFftSmallInverse4, class0::realFftSmallInverseScaled4),
    ROW (realInverse, 5, class0::realFftSmallInverse5, class0::realFftSmallInverseScaled5),
    ROW (realForward, 3, class1::realFftSmallForward3, class1::realFftSmallForwardScaled3),
    ROW (realForward, 4, class1::realFftSmallForward4, class1::realFftSmallForwardScaled4),
    ROW (realForward, 5, class1::realFftSmallForward5, class1::realFftSmallForwardScaled5),
    ROW (realInverse, 3, class1::realFftSmallInverse3, class1::realFftSmallInverseScaled3),
    ROW (realInverse, 4, class1::realFftSmallInverse4, class1::realFftSmallInverseScaled4),
    ROW (realInverse, 5, class1::realFftSmallInverse5, class1::realFftSmallInverseScaled5),
    ROW (complexForward, 0, class0::complexFftSmall0, class0::complexFftSmallScaled0),
    ROW (complexInverse, 0, class0::complexFftSmall0, class0::complexFftSmallScaled0),
    ROW (complexForward, 1, class0::complexFftSmall1, class0::complexFftSmallScaled1),
    ROW (complexInverse, 1, class0::complexFftSmall1, class0::complexFftSmallScaled1),
    ROW (complexForward, 2, class0::complexFftSmallForward2, class0::complexFftSmallForwardScaled2),
    ROW (complexForward, 3, class0::complexFftSmallForward3, class0::complexFftSmallForwardScaled3),
    ROW (complexForward, 4, class0::complexFftSmallForward4, class0::complexFftSmallForwardScaled4),
    ROW (complexForward, 5, class0::complexFftSmallForward5, class0::complexFftSmallForwardScaled5),
    ROW (complexInverse, 2, class0::complexFftSmallInverse2, class0::complexFftSmallInverseScaled2),
    ROW (complexInverse, 3, class0::complexFftSmallInverse3, class0::complexFftSmallInverseScaled3),
    ROW (complexInverse, 4, class0::complexFftSmallInverse4, class0::complexFftSmallInverseScaled4),
    ROW (complexInverse, 5, class0::complexFftSmallInverse5, class0::complexFftSmallInverseScaled5),
    ROW (complexForward, 2, class1::complexFftSmallForward2, class1::complexFftSmallForwardScaled2),
    ROW (complexForward, 3, class1::complexFftSmallForward3, class1::complexFftSmallForwardScaled3),
    ROW (complexForward, 4, class1::complexFftSmallForward4, class1::complexFftSmallForwardScaled4),
    ROW (complexForward, 5, class1::complexFftSmallForward5, class1::complexFftSmallForwardScaled5),
    ROW (complexInverse, 2, class1::complexFftSmallInverse2, class1::complexFftSmallInverseScaled2),
    ROW (complexInverse, 3, class1::complexFftSmallInverse3, class1::complexFftSmallInverseScaled3),
    ROW (complexInverse, 4, class1::complexFftSmallInverse4, class1::complexFftSmallInverseScaled4),
    ROW (complexInverse, 5, class1::complexFftSmallInverse5, class1::complexFftSmallInverseScaled5),
};

/** Whether this processor runs the row's kernels: a class-1 row needs SSE3 (its name says the
    class, "class1::..."). */
bool runsHere (const KernelRow& row)
{
    // Character 5 follows the five letters of "class" and is the class digit: for
    // class1::realFftSmallForward3 it is '1', which gives 1. This reads one digit only.
    return tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (row.name[5] - '0'));
}

// Floats in the input and equally in the output. A real row of order 3 has 8, a complex one 16, as
// each complex point is a pair.
std::size_t floatCount (const KernelRow& row)
{
    const std::size_t points = std::size_t { 1 } << row.order;
    return (row.kind == realForward || row.kind == realInverse) ? points : 2 * points;
}

std::vector<double> reference (const KernelRow& row, const std::vector<float>& input)
{
    switch (row.kind)
    {
        case realForward: return referenceRealForward (input);
        case realInverse: return referenceRealInverse (input);
        case complexForward: return referenceComplexDft (input, -1);
        // Reached by complexInverse, the one kind without its own case; the sign of the exponent
        // turns positive.
        default: return referenceComplexDft (input, +1);
    }
}

// For each row and alignment: plain run against the reference, same bits as the first alignment,
// in-place run, then scaled run. The source buffer is used up by the in-place run and has to be
// filled again before the scaled one.
TEST (RealFftSmallKernels, MatchTheDoublePrecisionDft)
{
    // The four places a float can take within a 16-byte vector. The destination is always one
    // float further on, wrapping from 12 to 0, so source and destination never share an alignment.
    const std::size_t offsets[] = { 0, 4, 8, 12 };
    for (std::size_t r = 0; r < std::size (kernelRows); ++r)
    {
        const auto& row = kernelRows[r];
        if (! runsHere (row))
            continue;
        const std::size_t count = floatCount (row);
        const auto input = seededNoise (count, 1000u + static_cast<std::uint32_t> (r));
        const auto expected = reference (row, input);
        const float scale = 0.125f;
        // The factor 0.125 is exact in both precisions, so scaling the reference adds no error of
        // its own.
        std::vector<double> expectedScaled (expected);
        for (auto& v : expectedScaled)
            v *= scale;

        std::vector<float> firstResult;
        for (std::size_t offset : offsets)
        {
            GuardedBuffer src (4 * count, offset);
            GuardedBuffer dst (4 * count, (offset + 4) % 16);
            std::copy (input.begin(), input.end(), src.floats());
            row.unscaled (src.floats(), dst.floats());
            EXPECT_LE (relativeRmsError (dst.floats(), expected, count), 1e-6) << row.name << " row " << r << " offset " << offset;
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (bitsOf (src.floats()[i]), bitsOf (input[i])) << row.name << ": source changed at " << i;

            // A copy of the output, because the destination buffer is written again by the scaled
            // run and the in-place result still needs something to be compared with.
            std::vector<float> separate (dst.floats(), dst.floats() + count);
            if (firstResult.empty())
                firstResult = separate;
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (bitsOf (separate[i]), bitsOf (firstResult[i])) << row.name << ": alignment " << offset << " changes index " << i;
            row.unscaled (src.floats(), src.floats());
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ (bitsOf (src.floats()[i]), bitsOf (separate[i])) << row.name << " in place differs at " << i;

            // Restores the input that the in-place run has just replaced by its result.
            std::copy (input.begin(), input.end(), src.floats());
            row.scaled (src.floats(), dst.floats(), scale);
            EXPECT_LE (relativeRmsError (dst.floats(), expectedScaled, count), 1e-6) << row.name << " scaled, offset " << offset;
            // Comes after all three runs, so one check covers whatever they wrote around the two
            // buffers.
            EXPECT_TRUE (src.intact() && dst.intact()) << row.name;
        }
    }
}

// A one-point transform is the identity, so the plain kernel must pass on even those patterns that
// arithmetic could alter: the sign of zero and the payload of a NaN.
TEST (RealFftSmallKernels, OrderZeroCopiesBitForBit)
{
    const float specials[] = { -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.5f };
    for (float v : specials)
    {
        std::uint32_t payload = bitsOf (v);
        // True for the NaN alone. The extra low bits give it a recognisable payload, so a kernel
        // that replaced it by a default NaN would be noticed.
        if (v != v)
            payload |= 0x1234u;
        float in;
        // Sets the float through its bytes, because assigning the integer would convert its value.
        std::memcpy (&in, &payload, 4);
        // A start value that none of the inputs has, so a kernel that wrote nothing could not
        // pass.
        float out = 7.0f;
        class0::realFftSmall0 (&in, &out);
        // Bits are compared because a NaN never equals itself and the two zeros compare equal as
        // values.
        EXPECT_EQ (bitsOf (out), payload);
        float pair[2] = { in, -in };
        float pairOut[2];
        class0::complexFftSmall0 (pair, pairOut);
        EXPECT_EQ (bitsOf (pairOut[0]), bitsOf (pair[0]));
        EXPECT_EQ (bitsOf (pairOut[1]), bitsOf (pair[1]));
    }
    float x = 3.0f, y = 0.0f;
    class0::realFftSmallScaled0 (&x, &y, 0.5f);
    EXPECT_EQ (y, 1.5f);
}

// Small whole numbers that can be followed by hand and stay exact in float, so the results are
// compared without a tolerance.
TEST (RealFftSmallKernels, OrdersOneAndTwoAsWritten)
{
    float two[2] = { 3.0f, 5.0f };
    // In place: 3 + 5 = 8 and 3 - 5 = -2. The second call gives 8 - 2 = 6 and 8 + 2 = 10, twice
    // the input, since at two points the same kernel is its own inverse up to the factor 2.
    class0::realFftSmall1 (two, two);
    EXPECT_EQ (two[0], 8.0f);
    EXPECT_EQ (two[1], -2.0f);
    class0::realFftSmall1 (two, two);
    EXPECT_EQ (two[0], 6.0f);
    EXPECT_EQ (two[1], 10.0f);

    const float x[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float spectrum[4];
    class0::realFftSmallForward2 (x, spectrum);
    // Packed as X0, X2, Re X1, Im X1. X0 is the sum 10, X2 = 1 - 2 + 3 - 4 = -2, and X1 = (1 - 3)
    // + i (4 - 2) = -2 + 2i.
    const float expectedSpectrum[4] = { 10.0f, -2.0f, -2.0f, 2.0f };
    float back[4];
    class0::realFftSmallInverse2 (spectrum, back);
    float scaledBack[4];
    class0::realFftSmallInverseScaled2 (spectrum, scaledBack, 0.25f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (spectrum[i], expectedSpectrum[i]) << "index " << i;
        EXPECT_EQ (back[i], 4.0f * x[i]) << "index " << i;
        EXPECT_EQ (scaledBack[i], x[i]) << "index " << i;
    }
}

TEST (RealFftSmallKernels, ImpulseConstantAndRoundTrip)
{
    for (const auto& row : kernelRows)
    {
        if (row.kind != realForward || ! runsHere (row))
            continue;
        const std::size_t n = floatCount (row);
        std::vector<float> impulse (n, 0.0f), spectrum (n);
        impulse[0] = 1.0f;
        row.unscaled (impulse.data(), spectrum.data());
        for (std::size_t i = 0; i < n; ++i)
        {
            // Floats 0 and 1 are the two purely real bins, X0 and X(N/2). From float 2 on, even
            // places are real parts and odd ones imaginary parts, which an impulse at 0 leaves at
            // zero.
            const float expected = (i < 2 || i % 2 == 0) ? 1.0f : 0.0f;
            EXPECT_EQ (spectrum[i], n == 1 && i == 0 ? 1.0f : expected) << row.name << " impulse index " << i;
        }
        // A constant has energy in bin 0 alone. For 32 points the value is 0.75 * 32 = 24; all
        // partial sums are exact, so the other bins must cancel to zero completely.
        std::vector<float> constant (n, 0.75f);
        row.unscaled (constant.data(), spectrum.data());
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ (spectrum[i], i == 0 ? 0.75f * static_cast<float> (n) : 0.0f) << row.name << " constant index " << i;
    }
    // Forward then inverse of every real order gives N times the input, or the input when scaled.
    // clang-format off
    const std::pair<FftUnscaledKernel, FftUnscaledKernel> realPairs[] = {
        { class0::realFftSmallForward3, class0::realFftSmallInverse3 }, { class0::realFftSmallForward4, class0::realFftSmallInverse4 },
        { class0::realFftSmallForward5, class0::realFftSmallInverse5 }, { class1::realFftSmallForward5, class1::realFftSmallInverse5 },
    };
    // clang-format on
    const FftScaledKernel scaledInverses[] = { class0::realFftSmallInverseScaled3, class0::realFftSmallInverseScaled4,
                                               class0::realFftSmallInverseScaled5, class1::realFftSmallInverseScaled5 };
    // This array and the two above are read with the same index p, so entries have to be added to
    // all three together.
    const std::size_t lengths[] = { 8, 16, 32, 32 };
    for (std::size_t p = 0; p < std::size (realPairs); ++p)
    {
        if (p == 3 && ! tmv::vector::testing::processorSupports (ProcessorClass::sse3))
            continue; // the class-1 pair
        const std::size_t n = lengths[p];
        const auto input = seededNoise (n, 77u + static_cast<std::uint32_t> (p));
        std::vector<float> spectrum (n), back (n), scaledBack (n);
        realPairs[p].first (input.data(), spectrum.data());
        realPairs[p].second (spectrum.data(), back.data());
        // The lengths are powers of two, so 1/N is exact and the scaled inverse loses nothing
        // through its factor.
        scaledInverses[p](spectrum.data(), scaledBack.data(), 1.0f / static_cast<float> (n));
        std::vector<double> expected (input.begin(), input.end());
        EXPECT_LE (relativeRmsError (scaledBack.data(), expected, n), 1e-6) << "pair " << p;
        // Done after the scaled result was compared with the unscaled input; from here on the
        // expected values belong to the plain inverse.
        for (auto& v : expected)
            v *= static_cast<double> (n);
        EXPECT_LE (relativeRmsError (back.data(), expected, n), 1e-6) << "pair " << p;
    }
}

// An impulse at point 1 turns bin k into the k-th twiddle factor, so a swapped output or a wrong
// sign shows at a definite k. Order 0 has no point 1, and order 1 is left to the comparison with
// the DFT.
TEST (RealFftSmallKernels, ComplexImpulseAtOneGivesTheTwiddles)
{
    for (const auto& row : kernelRows)
    {
        if ((row.kind != complexForward && row.kind != complexInverse) || row.order < 2 || ! runsHere (row))
            continue;
        const std::size_t m = std::size_t { 1 } << row.order;
        std::vector<float> z (2 * m, 0.0f), out (2 * m);
        // The real part of point 1; floats 0 and 1 belong to point 0.
        z[2] = 1.0f;
        row.unscaled (z.data(), out.data());
        // The forward exponent is negative, which flips the sine but leaves the cosine.
        const double sign = row.kind == complexForward ? -1.0 : 1.0;
        for (std::size_t k = 0; k < m; ++k)
        {
            EXPECT_NEAR (out[2 * k], std::cos (2.0 * M_PI * k / m), 2e-7) << row.name << " k " << k;
            EXPECT_NEAR (out[2 * k + 1], sign * std::sin (2.0 * M_PI * k / m), 2e-7) << row.name << " k " << k;
        }
    }
}

TEST (RealFftSmallKernels, TablesHoldTheKernelsOfTheirSlots)
{
    using tmv::vector::fft::crossCorrelationKernelTable;
    using tmv::vector::fft::smallOrderKernelTable;
    // An expected table entry. The two constructors tell plain from scaled kernels by the pointer
    // type and set the other pointer to null, so the comparison below also demands that the unused
    // field is null.
    struct Slot
    {
        int index;
        FftUnscaledKernel unscaled;
        FftScaledKernel scaled;
        Slot (int i, FftUnscaledKernel k) : index (i), unscaled (k), scaled (nullptr) {}
        Slot (int i, FftScaledKernel k) : index (i), unscaled (nullptr), scaled (k) {}
    };
    // Takes the kernel by value, which turns the function name into a pointer whose type then
    // selects the Slot constructor.
    auto e = [] (auto f) { return f; };
    // Indices in the list below are set + row + position. Sets start at 0, 172 and 344, the middle
    // one being forward; rows of classes 0 to 4 are 24 wide, and those of classes 5 and 6 start at
    // 120 and 146. Thus 172 + 24 + 16 is the forward set, class 1, position 16, a complex kernel
    // of order 4.
    auto same = [] (const FftKernelEntry& a, const FftKernelEntry& b) { return a.unscaled == b.unscaled && a.scaled == b.scaled; };
    // clang-format off
    const Slot slots[] = {
        { 0, e (class0::realFftSmall0) },                     { 2, e (class0::realFftSmallInverse2) },
        { 5, e (class0::realFftSmallInverse5) },              { 11, e (class0::realFftSmallInverseScaled5) },
        { 14, e (class0::complexFftSmallInverse2) },          { 23, e (class0::complexFftSmallInverseScaled5) },
        { 24 + 3, e (class1::realFftSmallInverse3) },         { 24 + 2, e (class0::realFftSmallInverse2) },
        { 24 + 13, e (class0::complexFftSmall1) },            { 24 + 17, e (class1::complexFftSmallInverse5) },
        { 24 + 18, e (class0::complexFftSmallScaled0) },      { 172 + 2, e (class0::realFftSmallForward2) },
        { 172 + 24 + 16, e (class1::complexFftSmallForward4) }, { 172 + 8, e (class0::realFftSmallForwardScaled2) },
        { 344 + 24 + 21, e (class1::complexFftSmallInverseScaled3) }, { 172 + 48 + 7, e (class0::realFftSmallScaled1) },
        { 172 + 72 + 12, e (class0::complexFftSmall0) },      { 172 + 72 + 18, e (class0::complexFftSmallScaled0) },
        { 172 + 120 + 0, e (class0::realFftSmall0) },         { 172 + 120 + 12, e (class0::complexFftSmall0) },
        { 172 + 120 + 18, e (class5::complexFftSmallForward6) }, { 172 + 146 + 25, e (class6::complexFftSmallForwardScaled6) },
        { 344 + 120 + 25, e (class5::complexFftSmallInverseScaled6) }, { 146 + 18, e (class6::complexFftSmallInverse6) },
    };
    // clang-format on
    for (const auto& slot : slots)
    {
        EXPECT_EQ (smallOrderKernelTable[slot.index].unscaled, slot.unscaled) << "entry " << slot.index;
        EXPECT_EQ (smallOrderKernelTable[slot.index].scaled, slot.scaled) << "entry " << slot.index;
    }

    // Walks the first inverse set entry by entry and requires the set at 344 to match it.
    for (int i = 0; i < 172; ++i)
    {
        const auto& slot = smallOrderKernelTable[i];
        ASSERT_TRUE ((slot.unscaled == nullptr) != (slot.scaled == nullptr)) << "entry " << i << " must hold exactly one kernel";
        // Entries below 120 lie in rows of 24, so dividing gives the class; 120 to 145 belong to
        // class 5 and the rest to class 6. Subtracting the start of the row leaves the position in
        // it.
        const int position = i % 172 - tmv::vector::fft::smallKernelRow (i < 120 ? i / 24 : (i < 146 ? 5 : 6));
        // A 24-wide row alternates six plain and six scaled kernels, so position 20 gives 20 % 12
        // = 8 and is scaled. The 26-wide rows have seven complex orders, which moves the start of
        // their scaled complex group from 18 to 19.
        const bool scaledSlot = i < 120 ? (position % 12) >= 6 : (position >= 6 && position < 12) || position >= 19;
        EXPECT_EQ (slot.scaled != nullptr, scaledSlot) << "entry " << i;
        EXPECT_TRUE (same (slot, smallOrderKernelTable[344 + i])) << "inverse sets differ at " << i;
    }
    // Start of the current class in the cross-correlation table. That table is grouped by class
    // first, with the forward row followed directly by the inverse row, whereas the small-order
    // table is grouped by direction.
    int position = 0;
    for (int cls = 0; cls < 7; ++cls)
    {
        const int width = cls <= 4 ? 24 : 26;
        const int row = tmv::vector::fft::smallKernelRow (cls);
        for (int i = 0; i < width; ++i)
        {
            EXPECT_TRUE (same (crossCorrelationKernelTable[position + i], smallOrderKernelTable[172 + row + i])) << "class " << cls << " forward " << i;
            EXPECT_TRUE (same (crossCorrelationKernelTable[position + width + i], smallOrderKernelTable[344 + row + i])) << "class " << cls << " inverse " << i;
        }
        // Steps over both rows of the class. Over all seven classes this comes to 2 * (5 * 24 + 2
        // * 26) = 344, the total checked after the loop.
        position += 2 * width;
    }
    EXPECT_EQ (position, 344);
}

// Classes 2-4: one code in three units; each row names the class-2 kernel, the others are
// checked against it bit for bit.
struct QuadKernelRow
{
    Kind kind;
    int order;
    // Index c belongs to class c + 2, here and in the scaled array; the tests use the same offset
    // when they ask for processor support.
    FftUnscaledKernel unscaled[3];
    FftScaledKernel scaled[3];
};

// clang-format off
#define QUAD_ROW(kind, order, u, s) \
    { kind, order, { class2::u, class3::u, class4::u }, { class2::s, class3::s, class4::s } }
// clang-format on

const QuadKernelRow quadKernelRows[] = {
    QUAD_ROW (realForward, 3, realFftSmallForward3, realFftSmallForwardScaled3),
    QUAD_ROW (realForward, 4, realFftSmallForward4, realFftSmallForwardScaled4),
    QUAD_ROW (realForward, 5, realFftSmallForward5, realFftSmallForwardScaled5),
    QUAD_ROW (realInverse, 3, realFftSmallInverse3, realFftSmallInverseScaled3),
    QUAD_ROW (realInverse, 4, realFftSmallInverse4, realFftSmallInverseScaled4),
    QUAD_ROW (realInverse, 5, realFftSmallInverse5, realFftSmallInverseScaled5),
    QUAD_ROW (complexForward, 2, complexFftSmallForward2, complexFftSmallForwardScaled2),
    QUAD_ROW (complexForward, 3, complexFftSmallForward3, complexFftSmallForwardScaled3),
    QUAD_ROW (complexForward, 4, complexFftSmallForward4, complexFftSmallForwardScaled4),
    QUAD_ROW (complexForward, 5, complexFftSmallForward5, complexFftSmallForwardScaled5),
    QUAD_ROW (complexInverse, 2, complexFftSmallInverse2, complexFftSmallInverseScaled2),
    QUAD_ROW (complexInverse, 3, complexFftSmallInverse3, complexFftSmallInverseScaled3),
    QUAD_ROW (complexInverse, 4, complexFftSmallInverse4, complexFftSmallInverseScaled4),
    QUAD_ROW (complexInverse, 5, complexFftSmallInverse5, complexFftSmallInverseScaled5),
};

std::string quadName (const QuadKernelRow& row, int cls)
{
    // Listed in the order of the enumerators of Kind.
    static const char* kinds[] = { "real forward", "real inverse", "complex forward", "complex inverse" };
    return std::string (kinds[row.kind]) + " order " + std::to_string (row.order) + " class " + std::to_string (cls);
}

TEST (RealFftSmallKernels, Classes2To4AgainstTheDftAndEachOther)
{
    for (std::size_t r = 0; r < std::size (quadKernelRows); ++r)
    {
        const auto& row = quadKernelRows[r];
        // The second form starts from 2, which counts the two floats of a complex point: order 5
        // gives 2 << 5 = 64.
        const std::size_t count = (row.kind == realForward || row.kind == realInverse) ? (std::size_t { 1 } << row.order)
                                                                                       : (std::size_t { 2 } << row.order);
        const auto input = seededNoise (count, 2000u + static_cast<std::uint32_t> (r));
        // Carries kind and order to reference(); the empty name and null kernels are not looked at
        // there.
        const KernelRow asRow { "", row.kind, row.order, nullptr, nullptr };
        const auto expected = reference (asRow, input);
        // Declared outside the class loop on purpose. The first supported class fills them at its
        // first alignment, and every later alignment and class must then repeat those bits.
        std::vector<float> first, firstScaled;
        for (int c = 0; c < 3; ++c)
        {
            if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c + 2)))
                continue;
            const auto name = quadName (row, c + 2);
            for (std::size_t offset : { 0, 4, 8, 12 })
            {
                GuardedBuffer src (4 * count, offset), dst (4 * count, (offset + 4) % 16);
                std::copy (input.begin(), input.end(), src.floats());
                row.unscaled[c](src.floats(), dst.floats());
                const std::vector<float> out (dst.floats(), dst.floats() + count);
                EXPECT_LE (relativeRmsError (out.data(), expected, count), 1e-6) << name << " offset " << offset;
                if (first.empty())
                    first = out;
                ASSERT_EQ (std::memcmp (out.data(), first.data(), 4 * count), 0) << name << " offset " << offset;

                // Scale 1 gives the plain bits; a power of two gives exactly the product.
                row.scaled[c](src.floats(), dst.floats(), 1.0f);
                ASSERT_EQ (std::memcmp (dst.floats(), first.data(), 4 * count), 0) << name << " scale 1";
                row.scaled[c](src.floats(), dst.floats(), 0.0625f);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ (bitsOf (dst.floats()[i]), bitsOf (first[i] * 0.0625f)) << name << " scale 1/16 at " << i;
                // 0.3 is no power of two, so its bits depend on where a kernel multiplies. They
                // are therefore compared between classes and alignments, not derived from the
                // plain result.
                row.scaled[c](src.floats(), dst.floats(), 0.3f);
                if (firstScaled.empty())
                    firstScaled.assign (dst.floats(), dst.floats() + count);
                ASSERT_EQ (std::memcmp (dst.floats(), firstScaled.data(), 4 * count), 0) << name << " scale 0.3";

                // Last of the runs, as it replaces the input in the source buffer.
                row.unscaled[c](src.floats(), src.floats());
                ASSERT_EQ (std::memcmp (src.floats(), first.data(), 4 * count), 0) << name << " in place, offset " << offset;
                EXPECT_TRUE (src.intact() && dst.intact()) << name;
            }
        }
    }
}

// Fixed inputs with known outputs at orders 3 and 4, where an expected value can be read off
// instead of computed by a reference.
TEST (RealFftSmallKernels, Classes2To4ExactValues)
{
    const FftUnscaledKernel forward3[] = { class2::realFftSmallForward3, class3::realFftSmallForward3, class4::realFftSmallForward3 };
    const FftUnscaledKernel inverse4[] = { class2::realFftSmallInverse4, class3::realFftSmallInverse4, class4::realFftSmallInverse4 };
    for (int c = 0; c < 3; ++c)
    {
        if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c + 2)))
            continue;
        const std::string name = "class " + std::to_string (c + 2);
        const float x[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        float X[8];
        forward3[c](x, X);
        // Packed as X0, X4, then the pairs of X1, X2 and X3. X0 is the sum 36 and X4 the
        // alternating sum -4; the irrational imaginary parts are written as floats, and the bits
        // must match exactly.
        const float expected[8] = { 36.0f, -4.0f, -4.0f, 9.656855f, -4.0f, 4.0f, -4.0f, 1.6568542f };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (bitsOf (X[i]), bitsOf (expected[i])) << name << " index " << i;
        // a1 = a3: Im X(N/4) = 0 - (a1 - a3) is +0.
        const float flat[8] = { 1, 2, 1, 2, 1, 2, 1, 2 };
        forward3[c](flat, X);
        // Float 5 is the imaginary part of X2. A comparison of bits is needed because a negative
        // zero would equal 0 as a value.
        EXPECT_EQ (bitsOf (X[5]), 0u) << name;

        // Inverse impulse patterns at order 4: X0 gives ones, X8 gives +1, -1, ..., Re X1 gives 2 cos, Im X1 -2 sin.
        for (int pattern = 0; pattern < 4; ++pattern)
        {
            float spectrum[16] = {};
            spectrum[pattern] = 1.0f;
            float out[16];
            inverse4[c](spectrum, out);
            for (int t = 0; t < 16; ++t)
            {
                const double angle = 2.0 * M_PI * t / 16.0;
                // clang-format off
                const double want = pattern == 0 ? 1.0 : pattern == 1 ? (t % 2 == 0 ? 1.0 : -1.0) : pattern == 2 ? 2.0 * std::cos (angle) : -2.0 * std::sin (angle);
                // clang-format on
                EXPECT_NEAR (out[t], want, 2e-7) << name << " pattern " << pattern << " t " << t;
            }
        }
    }
}

// The complex kernels of orders 4 and 5 of classes 2-4 against the same decompositions written
// out one float at a time: every product and sum rounded on its own, in the grouping below, so
// any regrouping or fused step in the kernels shows up in the last bits.
namespace scalarReference
{
// A complex number with plain float operations, so that each product and each sum is a separately
// rounded step that can be placed on purpose.
struct SmallCpx
{
    float re;
    float im;
};

SmallCpx operator+ (SmallCpx a, SmallCpx b) noexcept { return { a.re + b.re, a.im + b.im }; }
SmallCpx operator- (SmallCpx a, SmallCpx b) noexcept { return { a.re - b.re, a.im - b.im }; }

/** B - i D and B + i D, one addition or subtraction per component. */
SmallCpx minusITimes (SmallCpx b, SmallCpx d) noexcept { return { b.re + d.im, b.im - d.re }; }
// Multiplying by i is done by exchanging the parts with a sign. No product is formed, so nothing
// is rounded beyond the one addition per part.
SmallCpx plusITimes (SmallCpx b, SmallCpx d) noexcept { return { b.re - d.im, b.im + d.re }; }

SmallCpx scaled (SmallCpx v, float s) noexcept { return { v.re * s, v.im * s }; }

// Constants: the floats nearest to cos and sin of multiples of pi/16.
constexpr float c4 = 0.70710677f;
// The digits in the names give the fraction of pi: c8 and s8 are the cosine and sine of pi/8,
// while c4 serves as both for pi/4. Further down, c316 and s316 belong to 3 pi/16.
constexpr float c8 = 0.9238795f;
constexpr float s8 = 0.38268343f;

/** y W^e with W^e = c - i s, as (Re y c + Im y s, Im y c + Re y (-s)); trivial factors multiply too. */
SmallCpx forwardTwiddle (SmallCpx y, float c, float s, float minusS) noexcept
{
    // The negated sine comes in as its own argument because the caller forms it as 0 - s. For s =
    // 0 that is +0, where a plain negation would give -0 and could change the sign of a zero
    // result.
    return { y.re * c + y.im * s, y.im * c + y.re * minusS };
}

/** y w^e with w^e = c + i s (the inverse sign), as (a c - b s, a s + b c). */
SmallCpx inverseTwiddle (SmallCpx y, float c, float s) noexcept { return { y.re * c - y.im * s, y.re * s + y.im * c }; }

// Points are stored interleaved, so point k takes floats 2k and 2k + 1.
SmallCpx load (const float* p, int k) noexcept { return { p[2 * k], p[2 * k + 1] }; }
void store (float* p, int k, SmallCpx v) noexcept
{
    p[2 * k] = v.re;
    p[2 * k + 1] = v.im;
}

constexpr float c16 = 0.98078525f;
constexpr float s16 = 0.19509032f;
constexpr float c316 = 0.8314696f;
constexpr float s316 = 0.55557024f;

/** cos and sin of e pi / 16 for e = 0 .. 21, from the constants with their signs. */
struct SixteenthTurn
{
    float c;
    float s;
};

// Derives angles past a quarter turn from the first-quadrant table, so values of equal size have
// equal bits. For e = 12 the mirror entry is 4, giving (-c4, c4); for e = 18 it is entry 2 with
// both signs turned, (-c8, -s8).
SixteenthTurn sixteenthTurn (int e) noexcept
{
    // clang-format off
    static const SixteenthTurn firstQuadrant[9] = { { 1.0f, 0.0f }, { c16, s16 }, { c8, s8 }, { c316, s316 }, { c4, c4 },
                                                    { s316, c316 }, { s8, c8 }, { s16, c16 }, { 0.0f, 1.0f } };
    // clang-format on
    if (e <= 8)
        return firstQuadrant[e];
    if (e <= 16)
        return { -firstQuadrant[16 - e].c, firstQuadrant[16 - e].s };
    return { -firstQuadrant[e - 16].c, -firstQuadrant[e - 16].s };
}

/** First radix-4 stage of a forward transform of 4 quarter points with its twiddles W^(kq),
    t[k][q]: the factor 1 of k = 1, q = 0 and the factor -i are multiplied too. */
template <int quarter>
void forwardFirstStage (const float* src, SmallCpx (*t)[4]) noexcept
{
    // Combines the four points that lie a quarter of the length apart. With quarter = 8 and k = 1
    // these are points 1, 9, 17 and 25, and their four results go to t[1][0] to t[1][3].
    for (int k = 0; k < quarter; ++k)
    {
        const SmallCpx a = load (src, k) + load (src, k + 2 * quarter), b = load (src, k) - load (src, k + 2 * quarter);
        const SmallCpx c = load (src, k + quarter) + load (src, k + 3 * quarter), d = load (src, k + quarter) - load (src, k + 3 * quarter);
        const SmallCpx y[4] = { a + c, minusITimes (b, d), a - c, plusITimes (b, d) };
        for (int q = 0; q < 4; ++q)
        {
            // Says which values pass through a multiplication, even one by 1. That is visible in
            // the bits: adding a product with zero can turn -0 into +0, and infinity times zero
            // gives NaN.
            const bool twiddled = k == 1 || (k >= 2 && q >= 1);
            // Converts the twiddle exponent to steps of pi/16. For 16 points (quarter 4) one step
            // of k * q is pi/8, hence the factor 2; for 32 points it is pi/16 and the factor 1.
            // The largest value is 7 * 3 = 21.
            const auto w = sixteenthTurn ((8 / quarter) * k * q);
            t[k][q] = twiddled ? forwardTwiddle (y[q], w.c, w.s, 0.0f - w.s) : y[q];
        }
    }
}

/** First radix-4 step of an inverse transform of 4 quarter points, t[j][k] turned by w^(jk):
    w^0 leaves the value, i is the exchange. */
template <int quarter>
void inverseFirstStage (const float* src, SmallCpx (*t)[quarter]) noexcept
{
    // Uses the same four points as the forward stage but stores the result index first, as
    // t[j][k], because the second step runs over k for a fixed j.
    for (int k = 0; k < quarter; ++k)
    {
        const SmallCpx a = load (src, k), b = load (src, k + quarter), c = load (src, k + 2 * quarter), d = load (src, k + 3 * quarter);
        const SmallCpx s0 = a + c, s1 = a - c, s2 = b + d, s3 = b - d;
        const SmallCpx unturned[4] = { s0 + s2, plusITimes (s1, s3), s0 - s2, minusITimes (s1, s3) };
        for (int j = 0; j < 4; ++j)
        {
            const int e = (8 / quarter) * j * k;
            // Here exponent 0 skips the multiplication altogether, unlike the forward stage at k =
            // 1, so signs of zero and infinities come through unchanged.
            if (e == 0)
                t[j][k] = unturned[j];
            else if (e == 8)
                t[j][k] = { -unturned[j].im, unturned[j].re };
            else
            {
                const auto w = sixteenthTurn (e);
                t[j][k] = inverseTwiddle (unturned[j], w.c, w.s);
            }
        }
    }
}

// Second radix-4 step over k for each q, with result m of column q going to point q + 4m. All
// sixteen intermediate values are in t before the first store.
template <bool withScale>
void forwardComplex4 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][4];
    forwardFirstStage<4> (src, t);
    for (int q = 0; q < 4; ++q)
    {
        SmallCpx a = t[0][q] + t[2][q], b = t[0][q] - t[2][q], c = t[1][q] + t[3][q], d = t[1][q] - t[3][q];
        // Scaling sits before the last additions, so each output is a rounded sum of two scaled
        // values. Moving it behind the sums would give other last bits for a factor like 0.3.
        if (withScale)
        {
            a = scaled (a, scale);
            b = scaled (b, scale);
            c = scaled (c, scale);
            d = scaled (d, scale);
        }
        store (dst, q, a + c);
        store (dst, q + 4, minusITimes (b, d));
        store (dst, q + 8, a - c);
        store (dst, q + 12, plusITimes (b, d));
    }
}

// Mirror of the forward case: the second step runs along a row t[j], the i terms swap their signs,
// and result m goes to point j + 4m. The scale again comes before the last sums.
template <bool withScale>
void inverseComplex4 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][4];
    inverseFirstStage<4> (src, t);
    SmallCpx y[16];
    for (int j = 0; j < 4; ++j)
    {
        SmallCpx u0 = t[j][0] + t[j][2], u1 = t[j][0] - t[j][2], u2 = t[j][1] + t[j][3], u3 = t[j][1] - t[j][3];
        if (withScale)
        {
            u0 = scaled (u0, scale);
            u1 = scaled (u1, scale);
            u2 = scaled (u2, scale);
            u3 = scaled (u3, scale);
        }
        y[j] = u0 + u2;
        y[4 + j] = plusITimes (u1, u3);
        y[8 + j] = u0 - u2;
        y[12 + j] = minusITimes (u1, u3);
    }
    for (int k = 0; k < 16; ++k)
        store (dst, k, y[k]);
}

// A radix-4 stage followed by an 8-point transform over k for each q, result m going to point q +
// 4m. Unlike order 4, the scale is applied to the finished outputs.
template <bool withScale>
void forwardComplex5 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[8][4];
    forwardFirstStage<8> (src, t);
    SmallCpx z[32];
    for (int q = 0; q < 4; ++q)
    {
        const SmallCpx e0 = t[0][q] + t[4][q], e1 = t[1][q] + t[5][q], e2 = t[6][q] + t[2][q], e3 = t[7][q] + t[3][q];
        // The last two differences are taken the other way round, point 6 minus 2 and 7 minus 3.
        // The quarter-turn terms below therefore enter with +i in y[1], though this is the forward
        // direction.
        const SmallCpx f0 = t[0][q] - t[4][q], f1 = t[1][q] - t[5][q], g2 = t[6][q] - t[2][q], g3 = t[7][q] - t[3][q];
        const SmallCpx d = e0 - e2, e = e3 - e1;
        // Each value is multiplied by sqrt(1/2) before it is added or subtracted, which means two
        // rounded products per sum. Adding first and multiplying once would be equal in exact
        // arithmetic but not in the bits.
        const float g = c4 * g3.re, gi = c4 * g3.im, f = c4 * f1.re, fi = c4 * f1.im;
        const float ar = g + f, ai = gi + fi, br = g - f, bi = gi - fi;
        SmallCpx y[8];
        // Even results come from the sums e0 to e3 without products; the odd ones below need the
        // differences and the sqrt(1/2) terms. Brackets mark the order of rounding and must stay
        // as they are.
        y[0] = (e0 + e2) + (e3 + e1);
        y[4] = (e0 + e2) - (e3 + e1);
        y[2] = { d.re - e.im, d.im + e.re };
        y[6] = { d.re + e.im, d.im - e.re };
        y[1] = { (f0.re + ar) - (g2.im + bi), (f0.im + ai) + (g2.re + br) };
        y[3] = { (f0.re - ar) - (bi - g2.im), (f0.im - ai) + (br - g2.re) };
        y[5] = { (f0.re - ar) + (bi - g2.im), (f0.im - ai) - (br - g2.re) };
        y[7] = { (f0.re + ar) + (g2.im + bi), (f0.im + ai) - (g2.re + br) };
        for (int m = 0; m < 8; ++m)
            z[q + 4 * m] = y[m];
    }
    for (int k = 0; k < 32; ++k)
        store (dst, k, withScale ? scaled (z[k], scale) : z[k]);
}

// The 8-point step runs along each row t[j]: sums of points four apart give the even results,
// differences the odd ones. Result m goes to point 4m + j, and the outputs are scaled at the very
// end.
template <bool withScale>
void inverseComplex5 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][8];
    inverseFirstStage<8> (src, t);
    SmallCpx y[32];
    for (int j = 0; j < 4; ++j)
    {
        SmallCpx sigma[4], delta[4];
        for (int k = 0; k < 4; ++k)
        {
            sigma[k] = t[j][k] + t[j][k + 4];
            delta[k] = t[j][k] - t[j][k + 4];
        }
        SmallCpx out[8];
        out[0] = (sigma[0] + sigma[2]) + (sigma[1] + sigma[3]);
        out[2] = plusITimes (sigma[0] - sigma[2], sigma[1] - sigma[3]);
        out[4] = (sigma[0] + sigma[2]) - (sigma[1] + sigma[3]);
        out[6] = minusITimes (sigma[0] - sigma[2], sigma[1] - sigma[3]);
        // The products with sqrt(1/2) are formed and rounded first, then combined in dd and ss.
        // These two serve all four odd results, so each is computed once.
        const SmallCpx c1 { c4 * delta[1].re, c4 * delta[1].im }, c3 { c4 * delta[3].re, c4 * delta[3].im };
        const SmallCpx dd = c1 - c3, ss = c1 + c3;
        const SmallCpx p = delta[0] + dd, pp = delta[0] - dd, q = delta[2] + ss, r = ss - delta[2];
        // The odd results come as conjugate-like pairs: 1 and 7 share p and q, 3 and 5 share pp
        // and r, and within a pair only the sign of the i term differs.
        out[1] = plusITimes (p, q);
        out[3] = plusITimes (pp, r);
        out[5] = minusITimes (pp, r);
        out[7] = minusITimes (p, q);
        for (int m = 0; m < 8; ++m)
            y[4 * m + j] = out[m];
    }
    for (int k = 0; k < 32; ++k)
        store (dst, k, withScale ? scaled (y[k], scale) : y[k]);
}
} // namespace scalarReference

// Compares the vector kernels with the scalar model float by float. The model functions are used
// in their scaled form throughout; with factor 1 they yield the bits expected of the plain
// kernels, as multiplying by 1 changes no number.
TEST (RealFftSmallKernels, Classes2To4ComplexOrders4And5MatchTheScalarGroupingBitForBit)
{
    struct Case
    {
        const char* name;
        int order;
        FftScaledKernel reference;
        FftUnscaledKernel unscaled[3];
        FftScaledKernel scaled[3];
    };
    // clang-format off
#define QUAD_CASE(name, order, ref, u, s) \
    { name, order, ref, { class2::u, class3::u, class4::u }, { class2::s, class3::s, class4::s } }
    // clang-format on
    const Case cases[] = {
        QUAD_CASE ("forward 4", 4, scalarReference::forwardComplex4<true>, complexFftSmallForward4, complexFftSmallForwardScaled4),
        QUAD_CASE ("inverse 4", 4, scalarReference::inverseComplex4<true>, complexFftSmallInverse4, complexFftSmallInverseScaled4),
        QUAD_CASE ("forward 5", 5, scalarReference::forwardComplex5<true>, complexFftSmallForward5, complexFftSmallForwardScaled5),
        QUAD_CASE ("inverse 5", 5, scalarReference::inverseComplex5<true>, complexFftSmallInverse5, complexFftSmallInverseScaled5),
    };
#undef QUAD_CASE
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 2.0f, inf, -inf, 1e-40f, 3e38f };
    for (const auto& row : cases)
    {
        const std::size_t count = std::size_t { 2 } << row.order;
        for (std::uint32_t trial = 0; trial < 24; ++trial)
        {
            // Noise, then small integers and signed zeros (ties and zero signs), then specials.
            auto input = seededNoise (count, 4000u + trial);
            // The test on the trial number is part of the loop condition, so the first eight
            // trials keep their noise unchanged.
            for (std::size_t i = 0; i < count && trial >= 8; ++i)
            {
                // Draws a repeatable whole number from the noise itself. Adding 1 lifts values
                // from -1 upwards to zero or more, as the conversion to an unsigned type requires.
                const auto pick = static_cast<std::uint32_t> ((input[i] + 1.0f) * 1000.0f);
                // In trials 8 to 15 an odd number becomes a whole value from -2 to 2 and an even
                // one a signed zero: 1501 gives 1501 % 5 - 2 = -1, while 1500 is divisible by 4
                // and gives -0.
                input[i] = trial < 16 ? (pick % 2 != 0 ? static_cast<float> (static_cast<int> (pick % 5) - 2) : (pick % 4 == 0 ? -0.0f : 0.0f))
                                      : (pick % 3 == 0 ? specials[pick % std::size (specials)] : input[i]);
            }
            for (float scale : { 1.0f, 0.3f })
            {
                std::vector<float> expected (count), expectedScaled (count), out (count);
                row.reference (input.data(), expected.data(), 1.0f);
                row.reference (input.data(), expectedScaled.data(), scale);
                for (int c = 0; c < 3; ++c)
                {
                    if (! tmv::vector::testing::processorSupports (static_cast<ProcessorClass> (c + 2)))
                        continue;
                    const std::string name = std::string (row.name) + " class " + std::to_string (c + 2) + " trial " + std::to_string (trial);
                    row.unscaled[c](input.data(), out.data());
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        // Which NaN an operation with two NaN operands keeps depends on operand order, which is free.
                        if (! (std::isnan (expected[i]) && std::isnan (out[i])))
                        {
                            ASSERT_EQ (bitsOf (out[i]), bitsOf (expected[i])) << name << " at " << i;
                        }
                    }
                    row.scaled[c](input.data(), out.data(), scale);
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        if (! (std::isnan (expectedScaled[i]) && std::isnan (out[i])))
                        {
                            ASSERT_EQ (bitsOf (out[i]), bitsOf (expectedScaled[i])) << name << " scale " << scale << " at " << i;
                        }
                    }
                }
            }
        }
    }
}

// Class 3's own kernels of real orders 0 to 2 and complex order 1 give the bits of the class-0
// kernels that the other classes' rows hold in the same slots.
TEST (RealFftSmallKernels, Class3LowOrdersEqualClass0)
{
    // This test calls class-3 kernels in every row, so the whole of it is skipped, not single
    // rows.
    if (! tmv::vector::testing::processorSupports (ProcessorClass::ssse3Movbe))
        GTEST_SKIP() << "class 3 not supported here";
    using tmv::vector::fft::smallOrderKernelTable;
    struct LowRow
    {
        Kind kind;
        int order;
        // The peer is the class-0 kernel whose bits the class's own kernel has to reproduce.
        FftUnscaledKernel own, peer;
        FftScaledKernel ownScaled, peerScaled;
        int slot; // position in the row of the forward set (+172) or the inverse sets
    };
    const LowRow rows[] = {
        { realForward, 0, class3::realFftSmall0, class0::realFftSmall0, class3::realFftSmallScaled0, class0::realFftSmallScaled0, 0 },
        { realInverse, 0, class3::realFftSmall0, class0::realFftSmall0, class3::realFftSmallScaled0, class0::realFftSmallScaled0, 0 },
        { realForward, 1, class3::realFftSmall1, class0::realFftSmall1, class3::realFftSmallScaled1, class0::realFftSmallScaled1, 1 },
        { realInverse, 1, class3::realFftSmall1, class0::realFftSmall1, class3::realFftSmallScaled1, class0::realFftSmallScaled1, 1 },
        { realForward, 2, class3::realFftSmallForward2, class0::realFftSmallForward2, class3::realFftSmallForwardScaled2, class0::realFftSmallForwardScaled2, 2 },
        { realInverse, 2, class3::realFftSmallInverse2, class0::realFftSmallInverse2, class3::realFftSmallInverseScaled2, class0::realFftSmallInverseScaled2, 2 },
        { complexForward, 1, class3::complexFftSmall1, class0::complexFftSmall1, class3::complexFftSmallScaled1, class0::complexFftSmallScaled1, 13 },
        { complexInverse, 1, class3::complexFftSmall1, class0::complexFftSmall1, class3::complexFftSmallScaled1, class0::complexFftSmallScaled1, 13 },
    };
    const int row3 = tmv::vector::fft::smallKernelRow (3);
    for (std::size_t r = 0; r < std::size (rows); ++r)
    {
        const auto& row = rows[r];
        const std::string name = "row " + std::to_string (r) + " order " + std::to_string (row.order);
        const bool forward = row.kind == realForward || row.kind == complexForward;
        // The class-3 rows hold the class's own kernels, the scaled one six slots further on.
        const int base = (forward ? 172 : 344) + row3;
        EXPECT_EQ (smallOrderKernelTable[base + row.slot].unscaled, row.own) << name;
        EXPECT_EQ (smallOrderKernelTable[base + row.slot + 6].scaled, row.ownScaled) << name;
        // Inverse kernels appear in a second set that starts at entry 0, so the row offset alone
        // is the index there.
        if (! forward)
        {
            EXPECT_EQ (smallOrderKernelTable[row3 + row.slot].unscaled, row.own) << name;
            EXPECT_EQ (smallOrderKernelTable[row3 + row.slot + 6].scaled, row.ownScaled) << name;
        }

        const KernelRow asRow { "", row.kind, row.order, nullptr, nullptr };
        const std::size_t count = floatCount (asRow);
        auto input = seededNoise (count, 3000u + static_cast<std::uint32_t> (r));
        input[0] = -0.0f; // a copy keeps the sign of zero
        // Computed after the first input value was replaced, so that reference and kernels see the
        // same data.
        const auto expected = reference (asRow, input);
        for (std::size_t offset : { 0, 4, 8, 12 })
        {
            GuardedBuffer src (4 * count, offset), dst (4 * count, (offset + 4) % 16);
            std::vector<float> peer (count), peerScaled (count);
            std::copy (input.begin(), input.end(), src.floats());
            // Both kernels read the same guarded source, and the peer's result goes to a plain
            // vector; only the class's own kernel is tried at the different destination
            // alignments.
            row.peer (src.floats(), peer.data());
            row.own (src.floats(), dst.floats());
            EXPECT_LE (relativeRmsError (dst.floats(), expected, count), 1e-6) << name;
            ASSERT_EQ (std::memcmp (dst.floats(), peer.data(), 4 * count), 0) << name << " offset " << offset;
            for (float scale : { 1.0f, 0.0625f, 0.3f })
            {
                row.peerScaled (src.floats(), peerScaled.data(), scale);
                row.ownScaled (src.floats(), dst.floats(), scale);
                ASSERT_EQ (std::memcmp (dst.floats(), peerScaled.data(), 4 * count), 0) << name << " scale " << scale;
                // At factor 1 the scaled kernel must also give the plain kernel's bits, which
                // links the two variants with each other and not just each with its peer.
                if (scale == 1.0f)
                {
                    ASSERT_EQ (std::memcmp (dst.floats(), peer.data(), 4 * count), 0) << name << " scale 1";
                }
            }
            // Overwrites the source, so it has to follow the loop over the scales, which still
            // reads the input.
            row.own (src.floats(), src.floats());
            ASSERT_EQ (std::memcmp (src.floats(), peer.data(), 4 * count), 0) << name << " in place";
            EXPECT_TRUE (src.intact() && dst.intact()) << name;
        }
    }
}
} // namespace
