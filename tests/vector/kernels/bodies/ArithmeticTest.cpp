/*
 * Checks element-wise add, subtract and multiply for each supported processor class against scalar
 * arithmetic done in double. The table-driven tests pass through runBinaryTable, which selects a
 * class, crosses functions with lengths, destination offsets and aliasing modes, and leaves each
 * combination to runBinaryRow. A row works out its expected bits before the call, because an
 * aliased call overwrites its own input. The remaining tests pin operand order, argument checking
 * and agreement between classes, and call the functions directly.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
using BinaryFunction = tv::VectorStatus (*) (const float*, const float*, float*, std::int32_t) noexcept;

// One function under test with its scalar model. The model receives its operands in the order of
// the two source pointers, so the subtract entry has to return b - a.
struct BinaryEntry
{
    const char* name;
    BinaryFunction function;
    double (*reference) (double a, double b);
};

// Reference in double, rounded once to float: the correctly rounded single-precision result.
const BinaryEntry binaryEntries[] = {
    { "vectorAdd", &tv::vectorAdd, [] (double a, double b) { return a + b; } },
    { "vectorSubtract", &tv::vectorSubtract, [] (double a, double b) { return b - a; } },
    { "vectorMultiply", &tv::vectorMultiply, [] (double a, double b) { return a * b; } },
};

// clang-format off
enum class Aliasing { separate, dstIsSrc1, dstIsSrc2, allSame };
// Indexed by the numeric value of Aliasing, so the two lists must keep the same order.
const char* aliasingNames[] = { "separate", "dst=src1", "dst=src2", "all same" };
// clang-format on

bool sameResult (std::uint32_t got, std::uint32_t expected)
{
    // Raw bits tell +0 from -0, which a float comparison would not. Any NaN matches any other NaN,
    // since payload and sign are not part of the expectation.
    return got == expected || (std::isnan (floatOf (got)) && std::isnan (floatOf (expected)));
}

/** Runs one row; returns an empty string or the failure text naming the index. */
std::string runBinaryRow (const BinaryEntry& entry, int n, int dstOffset, Aliasing aliasing)
{
    // The remainder is taken before the mask, so both results are multiples of 4 from 0 to 60.
    // Destination offset 4 gives 20 and 40; offset 2 gives 12 and 28, which leaves the separate
    // sources float-aligned while the destination is not.
    const int off1 = (dstOffset * 3 + 8) % 64 & ~3, off2 = (dstOffset * 5 + 20) % 64 & ~3;
    // A source that doubles as the destination takes the destination's offset, so that the row
    // still tests the offset it reports.
    GuardedArray a (n, aliasing == Aliasing::dstIsSrc1 || aliasing == Aliasing::allSame ? dstOffset : off1);
    GuardedArray b (n, aliasing == Aliasing::dstIsSrc2 ? dstOffset : off2);
    GuardedArray d (n, dstOffset);
    // The seed depends on n and the offset only, so a failing row can be repeated with the same
    // data.
    fillRandom (a, 1000u + n * 64u + dstOffset);
    fillRandom (b, 7000u + n * 64u + dstOffset);
    // Old contents of the destination are random, so an element the kernel skips shows up as a
    // mismatch.
    fillRandom (d, 9000u + n);

    std::vector<std::uint32_t> expected (n);
    for (int i = 0; i < n; ++i)
    {
        // With allSame the call gets a twice, so the model must use a for both operands; b is then
        // not involved.
        const double x = a.get (i), y = aliasing == Aliasing::allSame ? a.get (i) : b.get (i);
        expected[i] = bitsOf (static_cast<float> (entry.reference (x, y)));
    }

    // Follows whichever array the call writes; the comparison and the guard check both read
    // through it.
    GuardedArray* out = &d;
    tv::VectorStatus status = tv::ok;
    switch (aliasing)
    {
        // clang-format off
        case Aliasing::separate: status = entry.function (a.data(), b.data(), d.data(), n); break;
        case Aliasing::dstIsSrc1: status = entry.function (a.data(), b.data(), a.data(), n); out = &a; break;
        case Aliasing::dstIsSrc2: status = entry.function (a.data(), b.data(), b.data(), n); out = &b; break;
        case Aliasing::allSame: status = entry.function (a.data(), a.data(), a.data(), n); out = &a; break;
        // clang-format on
    }
    if (status != tv::ok)
        return "status " + std::to_string (status);
    for (int i = 0; i < n; ++i)
        if (! sameResult (out->bits (i), expected[i]))
            return "index " + std::to_string (i) + ": got " + hexBits (out->bits (i)) + ", expected " + hexBits (expected[i]);
    return out->guardDamage();
}

void runBinaryTable (const std::vector<int>& lengths, const std::vector<int>& offsets, const std::vector<Aliasing>& aliasings)
{
    // The count rises for each failing row, but only the first 20 are printed. The final
    // expectation still shows the full total.
    int failures = 0;
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& entry : binaryEntries)
            for (int n : lengths)
                for (int offset : offsets)
                    for (auto aliasing : aliasings)
                    {
                        const auto failure = runBinaryRow (entry, n, offset, aliasing);
                        if (! failure.empty() && ++failures <= 20)
                            ADD_FAILURE() << entry.name << " class " << cls << " row {n " << n << ", dst offset "
                                          << offset << ", " << aliasingNames[static_cast<int> (aliasing)] << "}: " << failure;
                    }
    }
    EXPECT_EQ (failures, 0);
}
} // namespace

TEST (Arithmetic, EveryClassMatchesScalarReference)
{
    runBinaryTable (elementLengths(), elementOffsets(),
                    { Aliasing::separate, Aliasing::dstIsSrc1, Aliasing::dstIsSrc2, Aliasing::allSame });
}

// The first length fits the note below: a destination 4 bytes past a 16-byte boundary needs three
// floats to reach the next one, and 87386 - 3 = 87383. Offset 2 can never reach such a boundary in
// whole floats.
TEST (Arithmetic, LargeEveryClassMatchesScalarReference)
{
    // 87,383 elements after the head: the streaming sums of classes 1 to 4.
    runBinaryTable ({ 4095, 4097, 8195, 87386, 87400, 131083, 262147 }, { 0, 4, 12, 28, 2 },
                    { Aliasing::separate, Aliasing::dstIsSrc1 });
}

// Fixed numbers check the order independently of the table's own model: 10 - 1 = 9 and 20 - 2 =
// 18.
TEST (Arithmetic, SubtractTakesFirstFromSecond)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        const float a[2] = { 1.0f, 2.0f }, b[2] = { 10.0f, 20.0f };
        float d[2] = {};
        ASSERT_EQ (tv::vectorSubtract (a, b, d, 2), tv::ok) << "class " << cls;
        EXPECT_EQ (d[0], 9.0f) << "class " << cls;
        EXPECT_EQ (d[1], 18.0f) << "class " << cls;
    }
}

TEST (Arithmetic, StatusesPointersBeforeLengthsAndNothingWritten)
{
    struct Row
    {
        // True passes a real array, false a null pointer. Rows that combine a null with length 0
        // or -1 expect nullPointer, which proves the pointers are tested first.
        bool src1, src2, dst;
        int n;
        tv::VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = {
        { false, true, true, 0, tv::nullPointer }, { true, false, true, -1, tv::nullPointer },
        { true, true, false, -6, tv::nullPointer }, { false, false, false, 5, tv::nullPointer },
        { true, true, true, 0, tv::badLength }, { true, true, true, -1, tv::badLength },
        { true, true, true, std::numeric_limits<std::int32_t>::min(), tv::badLength },
    };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& entry : binaryEntries)
            for (std::size_t r = 0; r < std::size (rows); ++r)
            {
                GuardedArray a (4, 0), b (4, 0), d (4, 0);
                const auto& row = rows[r];
                const auto status = entry.function (row.src1 ? a.data() : nullptr, row.src2 ? b.data() : nullptr,
                                                    row.dst ? d.data() : nullptr, row.n);
                EXPECT_EQ (status, row.expected) << entry.name << " class " << cls << " row " << r;
                // The arrays are new for each row and d is not filled, so its elements must still
                // hold guardPattern after a refused call.
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ (d.bits (i), guardPattern) << entry.name << " class " << cls << " row " << r << " index " << i;
            }
    }
}

TEST (Arithmetic, ClassesAgreeBitForBit)
{
    // 5003 leaves a remainder of 3 for steps of 4 or 8 elements, and the three arrays have
    // different offsets.
    const int n = 5003;
    GuardedArray a (n, 4), b (n, 8);
    fillRandom (a, 42);
    fillRandom (b, 43);
    for (const auto& entry : binaryEntries)
    {
        // Holds the results of the first class in the list; since n is positive it is empty only
        // before that class has run. Later classes must match it exactly, without the NaN
        // allowance of sameResult.
        std::vector<std::uint32_t> first;
        for (auto cls : supportedClasses())
        {
            ClassScope scope (cls);
            GuardedArray d (n, 12);
            ASSERT_EQ (entry.function (a.data(), b.data(), d.data(), n), tv::ok);
            std::vector<std::uint32_t> bits (n);
            for (int i = 0; i < n; ++i)
                bits[i] = d.bits (i);
            if (first.empty())
                first = bits;
            for (int i = 0; i < n; ++i)
                if (bits[i] != first[i])
                {
                    ADD_FAILURE() << entry.name << " class " << cls << " differs from class 0 at index " << i;
                    // One report per class is enough, as a wrong kernel could differ at thousands
                    // of indices.
                    break;
                }
        }
    }
}
