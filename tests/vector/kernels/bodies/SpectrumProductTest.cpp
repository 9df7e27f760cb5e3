/*
 * Checks packedSpectrumMultiply, the product of two spectra stored as packed real-FFT output, on
 * the classes that supportedClasses() returns. The main test sweeps lengths, offsets and aliasing
 * through runRow, which works out the expected words before the call, because an aliased call
 * overwrites its operand, and returns an empty string on success or a text naming the first
 * mismatch. The other tests pin the shortest layouts, the separate rounding of the products and
 * the status order. A ClassScope is held around the library calls of each class.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
// Comparing bits tells +0 from -0, which == on floats would not. Two NaNs match whatever their
// sign and payload.
bool sameResult (std::uint32_t got, std::uint32_t expected)
{
    return got == expected || (std::isnan (floatOf (got)) && std::isnan (floatOf (expected)));
}

/** Products rounded to float, then their difference or sum rounded: computed in double, where
    the product of two floats is exact, so each rounding is one conversion to float. */
std::vector<std::uint32_t> referenceProduct (const GuardedArray& x, const GuardedArray& y, int n)
{
    // n must be at least 1, since element 0 is written without a test.
    std::vector<std::uint32_t> r (n);
    // The product is rounded to float first and then widened again, so the caller's sum or
    // difference runs in double and the outer cast performs the second rounding.
    auto product = [] (float a, float b) { return static_cast<double> (static_cast<float> (static_cast<double> (a) * b)); };
    r[0] = bitsOf (static_cast<float> (product (x.get (0), y.get (0))));
    int first = 1;
    // An even length has a second purely real element at index 1, so pairs start at 2; an odd
    // length has none and pairs start at 1. For n = 6 the pairs are (2,3) and (4,5), for n = 5
    // they are (1,2) and (3,4).
    if (n % 2 == 0)
    {
        r[1] = bitsOf (static_cast<float> (product (x.get (1), y.get (1))));
        first = 2;
    }
    for (int i = first; i + 1 < n; i += 2)
    {
        const float a = x.get (i), b = x.get (i + 1), c = y.get (i), d = y.get (i + 1);
        // Complex product (a + ib)(c + id), with the real part at the lower index and the
        // imaginary part after it.
        r[i] = bitsOf (static_cast<float> (product (a, c) - product (b, d)));
        r[i + 1] = bitsOf (static_cast<float> (product (a, d) + product (b, c)));
    }
    return r;
}

// clang-format off
enum class Aliasing { separate, dstIsSrc1, dstIsSrc2, allSame };
// Indexed by the numeric value of Aliasing, so the order must follow the enumerators.
const char* aliasingNames[] = { "separate", "dst=src1", "dst=src2", "all same" };
// clang-format on

std::string runRow (int n, int dstOffset, int off1, int off2, Aliasing aliasing)
{
    // An operand that doubles as the destination takes the destination's offset, so the row still
    // writes at the offset its failure message reports.
    GuardedArray a (n, aliasing == Aliasing::dstIsSrc1 || aliasing == Aliasing::allSame ? dstOffset : off1);
    GuardedArray b (n, aliasing == Aliasing::dstIsSrc2 ? dstOffset : off2);
    GuardedArray d (n, dstOffset);
    // The seeds depend on the row and not on the class, so a failing row can be compared between
    // classes.
    fillRandom (a, 11u + n * 64u + dstOffset);
    fillRandom (b, 13u + n * 64u + off2);
    // Must precede the call: in the aliased cases the operands are gone afterwards. With allSame
    // the reference squares a, and b takes no part.
    const auto expected = referenceProduct (a, aliasing == Aliasing::allSame ? a : b, n);
    GuardedArray* out = &d;
    tv::VectorStatus status = tv::ok;
    switch (aliasing)
    {
        // clang-format off
        case Aliasing::separate: status = tv::packedSpectrumMultiply (a.data(), b.data(), d.data(), n); break;
        case Aliasing::dstIsSrc1: status = tv::packedSpectrumMultiply (a.data(), b.data(), a.data(), n); out = &a; break;
        case Aliasing::dstIsSrc2: status = tv::packedSpectrumMultiply (a.data(), b.data(), b.data(), n); out = &b; break;
        case Aliasing::allSame: status = tv::packedSpectrumMultiply (a.data(), a.data(), a.data(), n); out = &a; break;
        // clang-format on
    }
    if (status != tv::ok)
        return "status " + std::to_string (status);
    for (int i = 0; i < n; ++i)
        if (! sameResult (out->bits (i), expected[i]))
            return "index " + std::to_string (i) + ": got " + hexBits (out->bits (i)) + ", expected " + hexBits (expected[i]);
    // The values are right at this point; a non-empty text from the guards still fails the row.
    return out->guardDamage();
}
} // namespace

TEST (SpectrumProduct, EveryClassBitIdenticalToScalarReference)
{
    int failures = 0;
    auto lengths = elementLengths();
    for (int n : { 256, 512, 1024, 4096, 4097 })
        lengths.push_back (n);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : { 0, 4, 8, 12, 16, 24, 2, 33 })
                for (auto aliasing : { Aliasing::separate, Aliasing::dstIsSrc1, Aliasing::dstIsSrc2, Aliasing::allSame })
                {
                    // The first source offset is a multiple of 4 and usually differs from the
                    // destination's, while the second follows the destination when that is even.
                    // Offset 16 gives 56 and 16; offset 33 gives 40 and 20.
                    const int off1 = (offset * 3 + 8) % 64 & ~3, off2 = offset % 2 == 0 ? offset : 20;
                    const auto failure = runRow (n, offset, off1, off2, aliasing);
                    // The counter moves only on a failing row; the first 20 are printed in full
                    // and the rest still count in the final check.
                    if (! failure.empty() && ++failures <= 20)
                        ADD_FAILURE() << "packedSpectrumMultiply class " << cls << " row {n " << n << ", dst offset " << offset
                                      << ", src offsets " << off1 << "/" << off2 << ", " << aliasingNames[static_cast<int> (aliasing)]
                                      << "}: " << failure;
                }
    }
    EXPECT_EQ (failures, 0);
}

TEST (SpectrumProduct, ShortLayouts)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        const float x[3] = { 2.0f, 3.0f, 5.0f }, y[3] = { 7.0f, 11.0f, 13.0f };
        // The -1 fill shows which elements a call left alone.
        float d[3] = { -1.0f, -1.0f, -1.0f };
        ASSERT_EQ (tv::packedSpectrumMultiply (x, y, d, 1), tv::ok);
        EXPECT_EQ (d[0], 14.0f) << "class " << cls;
        EXPECT_EQ (d[1], -1.0f) << "class " << cls << ": length 1 multiplies only element 0";
        ASSERT_EQ (tv::packedSpectrumMultiply (x, y, d, 2), tv::ok);
        EXPECT_EQ (d[1], 33.0f) << "class " << cls << ": length 2 has DC and Nyquist";
        EXPECT_EQ (d[2], -1.0f) << "class " << cls;
        ASSERT_EQ (tv::packedSpectrumMultiply (x, y, d, 3), tv::ok);
        EXPECT_EQ (d[0], 14.0f) << "class " << cls;
        // As pairs, (3 + 5i)(11 + 13i): the real part is 33 - 65 = -32 and the imaginary part 39 +
        // 55 = 94.
        EXPECT_EQ (d[1], 3.0f * 11.0f - 5.0f * 13.0f) << "class " << cls << ": length 3 has one pair";
        EXPECT_EQ (d[2], 3.0f * 13.0f + 5.0f * 11.0f) << "class " << cls;
    }
}

TEST (SpectrumProduct, NoFusedMultiplyAdd)
{
    // (e, 1) x (e, 1) with e = 1 + 2^-12: e^2 - 1 needs 25 bits, so a fused evaluation would
    // give 2^-11 + 2^-24 exactly, where the product is rounded before the subtraction:
    // float (e^2) - 1.
    const float e = 1.0f + 1.0f / 4096.0f;
    // e * e is 1 + 2^-11 + 2^-24, halfway between two floats; the tie goes to the even one, 1 +
    // 2^-11, so rounded is exactly 2^-11.
    const float rounded = static_cast<float> (static_cast<double> (static_cast<float> (static_cast<double> (e) * e)) - 1.0);
    // Guards the test itself: if the two evaluations agreed here, the comparisons below could not
    // tell them apart.
    ASSERT_NE (static_cast<double> (rounded), 1.0 / 2048.0 + 1.0 / 16777216.0);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // These lengths hold 1, 4, 8, 19 and 20 pairs, with 41 covering the odd layout.
        for (int n : { 4, 10, 18, 40, 41 })
        {
            std::vector<float> x (n, 1.0f), d (n, 9.0f);
            // 2 - n % 2 is the index of the first pair: 2 for even n, 1 for odd n. Only real parts
            // become e; the imaginary parts stay 1.
            for (int i = 2 - n % 2; i + 1 < n; i += 2)
                x[i] = e;
            ASSERT_EQ (tv::packedSpectrumMultiply (x.data(), x.data(), d.data(), n), tv::ok);
            for (int i = 2 - n % 2; i + 1 < n; i += 2)
            {
                ASSERT_EQ (bitsOf (d[i]), bitsOf (rounded)) << "class " << cls << " n " << n << " index " << i;
                // e * 1 + 1 * e is exact with or without fusing, so only the real part exposes a
                // fused evaluation.
                ASSERT_EQ (d[i + 1], e + e) << "class " << cls << " n " << n << " index " << i + 1;
            }
        }
    }
}

TEST (SpectrumProduct, InPlaceRuleComesBeforePointersAndLengths)
{
    struct Row
    {
        const char* name;
        int src1, src2, dst;  // 0 null, 1 buffer A, 2 buffer B, 3 buffer C
        int n;
        tv::VectorStatus expected;
    };
    // A null pointer wins over a bad length, whether or not the destination aliases a source; "dst
    // null, length -1" therefore expects nullPointer.
    const Row rows[] = {
        { "all null", 0, 0, 0, 4, tv::nullPointer },
        { "src2 = dst = null, length 0", 1, 0, 0, 0, tv::nullPointer },
        { "src1 = dst = null, length 0", 0, 1, 0, 0, tv::nullPointer },
        { "src1 null, separate dst, length 0", 0, 2, 3, 0, tv::nullPointer },
        { "dst null, length -1", 1, 2, 0, -1, tv::nullPointer },
        { "src2 = dst, length 0", 1, 2, 2, 0, tv::badLength },
        { "src1 = dst, length -1", 1, 2, 1, -1, tv::badLength },
        { "separate, length 0", 1, 2, 3, 0, tv::badLength },
        { "src2 = dst, src1 null", 0, 2, 2, 4, tv::nullPointer },
        { "src1 = dst, src2 null", 1, 0, 1, 4, tv::nullPointer },
        { "all same, length 4", 1, 1, 1, 4, tv::ok },
    };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
        {
            // Fresh arrays for each row, since the row that succeeds overwrites buffer A.
            GuardedArray a (4, 0), b (4, 0), c (4, 0);
            for (int i = 0; i < 4; ++i)
                a.set (i, 2.0f), b.set (i, 3.0f);
            float* buffers[4] = { nullptr, a.data(), b.data(), c.data() };
            const auto& row = rows[r];
            EXPECT_EQ (tv::packedSpectrumMultiply (buffers[row.src1], buffers[row.src2], buffers[row.dst], row.n), row.expected)
                << "class " << cls << " row " << r << " (" << row.name << ")";
            // A refused call must leave the sources as they were and C, which was never set, still
            // holding the guard pattern.
            if (row.expected != tv::ok)
            {
                for (int i = 0; i < 4; ++i)
                {
                    EXPECT_EQ (a.get (i), 2.0f) << "class " << cls << " row " << r;
                    EXPECT_EQ (b.get (i), 3.0f) << "class " << cls << " row " << r;
                    EXPECT_EQ (c.bits (i), guardPattern) << "class " << cls << " row " << r;
                }
            }
        }
    }
}
