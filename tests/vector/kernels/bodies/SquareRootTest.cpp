/*
 * Checks vectorSqrt, whose accuracy depends on the processor class: class 0 must be correctly
 * rounded, while the others may return estimates within a relative bound. checkRoots is the shared
 * judge; it takes a copy of the inputs, made before the call because an in-place call destroys
 * them, and returns an empty string when the results and the guards hold. The sweep and the tests
 * for negatives go through it, and the remaining tests pin where results are exact, special
 * values, denormals, the floating-point flags and the status order.
 */
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <cmath>
#include <xmmintrin.h>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
// The quiet NaN with sign set and empty payload that x86 square root instructions return for a
// negative operand.
constexpr std::uint32_t negativeRoot = 0xffc00000u;

/** Largest relative error of an estimate block: below 2^-21 after one Newton-Raphson step
    (classes 1 to 5), below 2^-22 after the fused second-order correction (class 6); class 0 is
    correctly rounded everywhere. */
double estimateBound (ProcessorClass cls)
{
    // With a bound of zero, checkRoots accepts nothing but the correctly rounded value for
    // ordinary inputs.
    if (cls == tv::sse2)
        return 0.0;
    return cls == tv::avx2 ? 1.0 / 4194304.0 : 1.0 / 2097152.0;
}

// Double carries more than twice the precision of float, so taking the root in double and rounding
// once gives the correctly rounded float root. Comparing bits also requires sqrt (-0) to be -0.
bool isCorrectlyRounded (float x, std::uint32_t got)
{
    return got == bitsOf (static_cast<float> (std::sqrt (static_cast<double> (x))));
}

/** Positive values spread over many binades, never special (so blocks take the estimate). */
void fillPositive (GuardedArray& a, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    // Values run from 2^-60 to about 2^61, well inside the normal range, so neither they nor their
    // roots are zero, denormal or infinite.
    std::uniform_real_distribution<float> mantissa (1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent (-60, 60);
    for (std::size_t i = 0; i < a.size(); ++i)
        a.set (i, std::ldexp (mantissa (rng), exponent (rng)));
}

// The order of the tests matters: NaN goes first because it compares false with everything, then
// negatives, then the exact match, and only what remains is measured against the bound. -0 is not
// below zero, so it falls through to the exact match.
std::string checkRoots (ProcessorClass cls, const std::vector<float>& x, const GuardedArray& out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float v = x[i];
        const auto got = out.bits (i);
        if (std::isnan (v))
        {
            // Class 0 turns a NaN into the same result as a negative input. The other classes keep
            // its sign and payload and set the quiet bit, so 0x7f800001 becomes 0x7fc00001.
            const bool ok = cls == tv::sse2 ? got == negativeRoot : (got == (bitsOf (v) | 0x00400000u));
            if (! ok)
                return "index " + std::to_string (i) + ": NaN input " + hexBits (bitsOf (v)) + " gave " + hexBits (got);
            continue;
        }
        if (v < 0.0f)
        {
            if (got != negativeRoot)
                return "index " + std::to_string (i) + ": negative input gave " + hexBits (got);
            continue;
        }
        if (isCorrectlyRounded (v, got))
            continue;
        const double exact = std::sqrt (static_cast<double> (v));
        const double error = std::fabs (static_cast<double> (floatOf (got)) - exact);
        // Written as a negated <= so that a NaN result, for which each comparison is false, is
        // reported instead of passing.
        if (! (error <= estimateBound (cls) * exact))
            return "index " + std::to_string (i) + ": sqrt (" + std::to_string (v) + ") gave " + hexBits (got) + ", relative error "
                   + std::to_string (error / exact);
    }
    return out.guardDamage();
}

std::string runRow (ProcessorClass cls, int n, int dstOffset, int srcOffset, bool inPlace, bool specials, tv::VectorStatus& status)
{
    // In place, the source takes the destination's offset and d stays unused.
    GuardedArray s (n, inPlace ? dstOffset : srcOffset), d (n, dstOffset);
    if (specials)
        fillRandom (s, 900u + n * 64u + dstOffset);
    else
        fillPositive (s, 700u + n * 64u + dstOffset);
    // Snapshot of the inputs, needed because an in-place call leaves only roots in s.
    std::vector<float> x (n);
    for (int i = 0; i < n; ++i)
        x[i] = s.get (i);
    GuardedArray& out = inPlace ? s : d;
    status = tv::vectorSqrt (s.data(), out.data(), n);
    return checkRoots (cls, x, out, n);
}
} // namespace

TEST (SquareRoot, EveryClassWithinItsBoundOfTheScalarReference)
{
    int failures = 0;
    auto lengths = elementLengths();
    for (int n : { 4096, 4099 })
        lengths.push_back (n);
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : lengths)
            for (int offset : elementOffsets())
                for (bool inPlace : { false, true })
                    for (bool specials : { false, true })
                    {
                        // Keeps the source offset a multiple of 4 and apart from the
                        // destination's: offset 0 gives 12, offset 4 gives 40.
                        const int srcOffset = (offset * 7 + 12) % 64 & ~3;
                        tv::VectorStatus status;
                        auto failure = runRow (cls, n, offset, srcOffset, inPlace, specials, status);
                        // Either status is accepted here, as the random inputs are not searched
                        // for negatives; the tests below pin which one is returned.
                        if (failure.empty() && status != tv::ok && status != tv::sqrtOfNegative)
                            failure = "status " + std::to_string (status);
                        if (! failure.empty() && ++failures <= 20)
                            ADD_FAILURE() << "vectorSqrt class " << cls << " row {n " << n << ", dst offset " << offset << ", src offset "
                                          << srcOffset << (inPlace ? ", in place" : "") << (specials ? ", specials" : "") << "}: " << failure;
                    }
    }
    EXPECT_EQ (failures, 0);
}

TEST (SquareRoot, ExactWherePartsAreExact)
{
    // From a 64-byte-aligned destination: classes 1 to 4 compute exactly when fewer than 16
    // elements remain after the head, class 5 below 32, class 0 always; class 6 estimates even
    // a single element. A block holding a zero (a fade ramp's first element) is exact.
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // One more than the longest length that must be exact: 1 << 30 stands for no limit, and 0
        // means no length is checked for class 6. Class 5 is thus checked at 31 but not at 32.
        const int exactBelow = cls == tv::sse2 ? 1 << 30 : (cls == tv::avx2 ? 0 : (cls == tv::avx ? 32 : 16));
        for (int n : { 1, 3, 15, 16, 31, 32, 64 })
        {
            GuardedArray s (n, 0), d (n, 0);
            fillPositive (s, 55u + n);
            ASSERT_EQ (tv::vectorSqrt (s.data(), d.data(), n), tv::ok);
            // The second condition does not depend on i; it skips the whole loop for lengths that
            // may be estimated.
            for (int i = 0; i < n && n < exactBelow; ++i)
                ASSERT_TRUE (isCorrectlyRounded (s.get (i), d.bits (i))) << "class " << cls << " n " << n << " index " << i;
        }
        // The leading zero makes its entire first block exact, so this many elements are checked,
        // 32 for class 5 and 16 for the rest.
        const int block = cls == tv::avx ? 32 : 16;
        for (int n : { 64, 100 })
        {
            GuardedArray s (n, 0), d (n, 0);
            // The ramp starts at exactly 0 and rises by 1/99, reaching about 1 at the last element
            // of 100.
            ASSERT_EQ (tv::vectorRamp (s.data(), n, 0.0f, 1.0f / 99.0f), tv::ok);
            ASSERT_EQ (tv::vectorSqrt (s.data(), d.data(), n), tv::ok);
            // The bit pattern must be +0; -0 would fail.
            EXPECT_EQ (d.bits (0), 0u) << "class " << cls;
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (isCorrectlyRounded (s.get (i), d.bits (i))) << "class " << cls << " n " << n << " index " << i;
        }
    }
}

TEST (SquareRoot, NegativeElementsInHeadBlockAndTail)
{
    // Positions in the head (dst off a 32-byte boundary), a block and the tail; every other
    // element is still its root.
    struct Row
    {
        int n, dstOffset, negativeAt;
    };
    // Indices 0 and 2 fall in the head, 40 in a block and 99 in the tail; the remaining rows use
    // short lengths, down to a single element.
    const Row rows[] = { { 100, 4, 0 }, { 100, 4, 2 }, { 100, 0, 40 }, { 100, 0, 99 }, { 37, 8, 35 }, { 1, 0, 0 }, { 20, 28, 19 } };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
        {
            const auto& row = rows[r];
            GuardedArray s (row.n, row.dstOffset), d (row.n, row.dstOffset);
            fillPositive (s, 31u + static_cast<std::uint32_t> (r));
            // Even rows get a finite negative and odd rows minus infinity; both must give the same
            // status and result.
            s.set (row.negativeAt, r % 2 == 0 ? -2.0f : -std::numeric_limits<float>::infinity());
            std::vector<float> x (row.n);
            for (int i = 0; i < row.n; ++i)
                x[i] = s.get (i);
            // The negative is reported through the status but does not stop the run: checkRoots
            // below still requires the roots of all other elements.
            EXPECT_EQ (tv::vectorSqrt (s.data(), d.data(), row.n), tv::sqrtOfNegative) << "class " << cls << " row " << r;
            EXPECT_EQ (d.bits (row.negativeAt), negativeRoot) << "class " << cls << " row " << r;
            EXPECT_EQ (checkRoots (cls, x, d, row.n), "") << "class " << cls << " row " << r;
        }
    }
}

TEST (SquareRoot, SpecialValues)
{
    struct Row
    {
        const char* name;
        std::uint32_t input;
        std::uint32_t expected;           // 0xffffffff: the class's NaN rule
        // Covers the rows whose status is sqrtOfNegative whatever the class. A NaN row is false
        // here because only class 0 reports it that way.
        bool negativeInEveryClass;
    };
    const Row rows[] = {
        { "-0", 0x80000000u, 0x80000000u, false },
        { "+0", 0x00000000u, 0x00000000u, false },
        { "+inf", 0x7f800000u, 0x7f800000u, false },
        { "-inf", 0xff800000u, negativeRoot, true },
        { "-1", 0xbf800000u, negativeRoot, true },
        { "quiet NaN with payload", 0x7fc01234u, 0xffffffffu, false },
        { "signalling NaN", 0x7f800001u, 0xffffffffu, false },
    };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
            for (int n : { 1, 5, 16, 40 })
                for (int at : { 0, n / 2, n - 1 })
                {
                    const auto& row = rows[r];
                    // The neighbours are 9, whose root 3 is easy to check, to show that a special
                    // value does not spoil the elements beside it.
                    std::vector<float> s (n, 9.0f), d (n, 0.0f);
                    s[at] = floatOf (row.input);
                    const auto status = tv::vectorSqrt (s.data(), d.data(), n);
                    const bool isNan = row.expected == 0xffffffffu;
                    // Class 0 treats a NaN as a negative in the status too, in line with its
                    // result.
                    const bool negative = row.negativeInEveryClass || (isNan && cls == tv::sse2);
                    EXPECT_EQ (status, negative ? tv::sqrtOfNegative : tv::ok) << "class " << cls << " row " << row.name << " n " << n;
                    const std::uint32_t expected = ! isNan ? row.expected : (cls == tv::sse2 ? negativeRoot : (row.input | 0x00400000u));
                    EXPECT_EQ (hexBits (bitsOf (d[at])), hexBits (expected)) << "class " << cls << " row " << row.name << " n " << n << " at " << at;
                    for (int i = 0; i < n; ++i)
                    {
                        if (i == at)
                            continue;
                        // The tolerance is 3 times the relative bound; for class 0 it is zero, so
                        // the result must be exactly 3.
                        ASSERT_NEAR (d[i], 3.0, 3.0 * estimateBound (cls)) << "class " << cls << " row " << row.name << " n " << n << " index " << i;
                    }
                }
    }
}

TEST (SquareRoot, PositiveDenormalGivesItsRoot)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 1, 16, 40 })
        {
            // 1.0e-40 is below the smallest normal float, about 1.18e-38, but its root, near
            // 1.0e-20, is normal. Code that took the input for zero would return 0 and miss the
            // tolerance.
            std::vector<float> s (n, 1.0e-40f), d (n, -1.0f);
            ASSERT_EQ (tv::vectorSqrt (s.data(), d.data(), n), tv::ok);
            for (int i = 0; i < n; ++i)
            {
                const double exact = std::sqrt (static_cast<double> (s[i]));
                EXPECT_NEAR (d[i], exact, exact / 2097152.0) << "class " << cls << " n " << n << " index " << i;
            }
        }
    }
}

TEST (SquareRoot, CallerFlagsOfInvalidAndDivideByZeroComeBackUnchanged)
{
    // Zeros and negatives make the estimate path raise invalid-operation inside; the caller's
    // own invalid and divide-by-zero flags are given back as they were, set or clear.
    const unsigned saved = _mm_getcsr();
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // In MXCSR bit 0 is the invalid flag and bit 2 divide-by-zero, so 0x05 sets both and 0x00
        // clears both.
        for (unsigned callerFlags : { 0x00u, 0x05u })
        {
            std::vector<float> s (64, 0.0f), d (64);
            s[20] = -1.0f;
            // The low six bits are the sticky exception flags; they are replaced, while the masks
            // and the rounding and denormal modes above them stay as saved.
            _mm_setcsr ((saved & ~0x3fu) | callerFlags);
            const auto status = tv::vectorSqrt (s.data(), d.data(), 64);
            // Read straight after the call, before other floating-point work can raise flags, and
            // the saved state is put back before the expectations run.
            const unsigned after = _mm_getcsr();
            _mm_setcsr (saved);
            EXPECT_EQ (status, tv::sqrtOfNegative) << "class " << cls;
            // For class 0 only the status is checked, not the flags.
            if (cls == tv::sse2)
                continue;
            EXPECT_EQ (after & 0x05u, callerFlags) << "class " << cls << " caller flags " << callerFlags;
            EXPECT_EQ (after & ~0x3fu, saved & ~0x3fu) << "class " << cls << ": masks and modes restored";
        }
    }
}

TEST (SquareRoot, StatusesPointersBeforeLengthsAndNothingWritten)
{
    struct Row
    {
        bool src, dst;
        int n;
        tv::VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = { { false, true, 4, tv::nullPointer }, { true, false, 4, tv::nullPointer }, { false, true, 0, tv::nullPointer },
                         { true, false, -1, tv::nullPointer }, { true, true, 0, tv::badLength }, { true, true, -4, tv::badLength } };
    // clang-format on
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (std::size_t r = 0; r < std::size (rows); ++r)
        {
            GuardedArray s (4, 0), d (4, 0);
            // Negative inputs would give sqrtOfNegative if elements were read, so the expected
            // status also shows that the arguments are tested first.
            for (int i = 0; i < 4; ++i)
                s.set (i, -1.0f);
            EXPECT_EQ (tv::vectorSqrt (rows[r].src ? s.data() : nullptr, rows[r].dst ? d.data() : nullptr, rows[r].n), rows[r].expected)
                << "class " << cls << " row " << r;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (d.bits (i), guardPattern) << "class " << cls << " row " << r;
        }
    }
}
