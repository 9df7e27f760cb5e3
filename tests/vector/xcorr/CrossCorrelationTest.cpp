/*
 * Checks crossCorrelate, its buffer size query and the per-class entries behind them, where output
 * k is the sum of a[n] * b[n + lowLag + k]. Lags from -(len1 - 1) to len2 - 1 have products; the
 * rest must come out as zero. The selector's low byte picks automatic (0), direct (1) or FFT (2),
 * and the next byte picks the normalisation. Calls that may use the FFT follow one order: ask for
 * the size, allocate that many bytes, then correlate with the same arguments. Results are held
 * against a reference sum, another path or class, or values worked out by hand.
 */
#include "vector/xcorr/CrossCorrelationTestSupport.h"

// The public entry on every class this processor supports, against a double-precision direct sum.

namespace tmvtest::vector::xcorr
{
namespace
{
// Each row reads len1, len2, lowLag, dstLen, selector, so { 40, 7, -30, 12, 1 } asks the direct
// path for lags -30 to -19. The table is built on first use and shared by several tests, which
// copy a row before changing it. The short FFT rows such as { 3, 2, -2, 4, 2 } and { 17, 16, -16,
// 32, 0x202 } cover exactly the lags with products, and their counts of 4 and 32 are powers of
// two, where a transform one size too small would wrap lags onto each other.
const std::vector<CorrelationRow>& correlationRows()
{
    // clang-format off
    static const std::vector<CorrelationRow> rows {
        // equal lengths, negative and positive lags, beyond the overlap on both sides
        { 1, 1, 0, 1, 1 }, { 1, 1, -3, 7, 1 }, { 5, 5, -4, 9, 1 }, { 17, 17, -20, 41, 1 }, { 64, 64, -63, 127, 1 },
        { 100, 100, -10, 21, 1 }, { 257, 257, -300, 600, 1 },
        // first longer (full region of negative lags), second longer (full region of positive lags)
        { 40, 7, -39, 46, 1 }, { 40, 7, -30, 12, 1 }, { 1003, 33, -1002, 1035, 1 }, { 200, 9, -150, 3, 1 },
        { 7, 40, -6, 46, 1 }, { 7, 40, 3, 20, 1 }, { 33, 1003, -40, 1100, 1 }, { 9, 200, 150, 55, 1 },
        // single lags in each region and at the ends
        { 30, 20, -29, 1, 1 }, { 30, 20, -15, 1, 1 }, { 30, 20, 5, 1, 1 }, { 30, 20, 19, 1, 1 }, { 20, 30, 15, 1, 1 },
        // trailing range that stops before the overlap reaches 1; leading range that starts above 1
        { 50, 50, 3, 10, 1 }, { 50, 50, -40, 10, 1 }, { 50, 50, -13, 6, 1 }, { 8, 8, -7, 6, 1 }, { 7, 7, 0, 7, 1 },
        // the FFT path: one shot, overlap-save both ways, first block skipped, several blocks
        { 1, 1, 0, 1, 2 }, { 5, 5, -4, 9, 2 }, { 100, 100, -10, 21, 2 }, { 300, 100, -299, 399, 2 },
        { 299, 100, -298, 397, 2 }, { 100, 300, -99, 399, 2 }, { 512, 1536, -511, 2047, 2 },
        { 1500, 60, -1200, 300, 2 }, { 60, 1500, 1000, 400, 2 }, { 5000, 300, -4999, 5299, 2 }, { 513, 512, -4, 9, 2 },
        { 20000, 1500, -2000, 3000, 2 }, { 1500, 20000, 17000, 3000, 0x202 },
        { 3, 2, -2, 4, 2 }, { 2, 1, -1, 2, 2 }, { 9, 8, -8, 16, 2 }, { 17, 16, -16, 32, 0x202 }, { 1, 2, 0, 2, 2 }, { 700, 300, -1000, 2000, 2 },
        // automatic choice on both sides of the threshold
        { 1000, 1000, -200, 384, 0 }, { 1000, 1000, -200, 383, 0 }, { 4096, 1024, -2000, 1536, 0 },
        { 4096, 1024, -2000, 1535, 0 },
        // normalisations on both paths
        { 30, 20, -35, 60, 0x101 }, { 30, 20, -35, 60, 0x201 }, { 20, 30, -35, 60, 0x202 }, { 30, 20, -35, 60, 0x102 },
        { 1, 1, 0, 1, 0x201 }, { 600, 100, -700, 900, 0x202 },
        // bits 16-31 ignored
        { 30, 20, -10, 20, 0x10001 }, { 30, 20, -10, 20, 0x7fff0002 },
    };
    // clang-format on
    return rows;
}

TEST (CrossCorrelation, MatchesDoubleReferenceOnEveryClass)
{
    for (const auto cls : supportedClasses())
    {
        // The seed restarts for each class, so a given row gets the same seed in each of them and
        // a failure in one class can be compared with the others.
        std::uint32_t seed = 100;
        for (const auto& row : correlationRows())
            checkRow (row, cls, seed++, false);
    }
}

TEST (CrossCorrelation, SmallIntegersExactOnTheDirectPath)
{
    for (const auto cls : supportedClasses())
    {
        std::uint32_t seed = 900;
        for (auto row : correlationRows())
        {
            // Overwriting the whole selector also clears the normalisation byte. A division, by an
            // overlap of 3 for instance, would round and the results could no longer be compared
            // exactly.
            row.selector = 1;
            checkRow (row, cls, seed++, true);
        }
    }
}

// Runs both paths on the same signals with no reference sum. The rows reach past the lags with
// products: { 3000, 200, -3100, 3400 } covers -3100 to 299 while products exist only from -2999 to
// 199, so 101 leading and 100 trailing outputs must agree as zeros. The selector in the rows is
// not passed on; the calls give 1 and 2 themselves.
TEST (CrossCorrelation, DirectAndFftPathsAgree)
{
    // clang-format off
    const CorrelationRow rows[] = { { 1000, 1000, -999, 1999, 0 }, { 3000, 200, -3100, 3400, 0 },
                                    { 200, 3000, -100, 3000, 0 }, { 777, 555, -700, 1300, 0 } };
    // clang-format on
    for (const auto cls : supportedClasses())
    {
        // crossCorrelate takes no class argument, so the scope object has to be alive across the
        // calls it is meant to steer.
        ClassScope scope (cls);
        for (const auto& row : rows)
        {
            const auto a = seededSignal (row.len1, 7), b = seededSignal (row.len2, 8);
            std::vector<float> direct (static_cast<std::size_t> (row.dstLen)), viaFft (direct.size());
            // The direct path works without a buffer, so null is a valid argument here.
            ASSERT_EQ (crossCorrelate (a.data(), row.len1, b.data(), row.len2, direct.data(), row.dstLen, row.lowLag, 1,
                                       nullptr),
                       ok)
                << rowName (row, cls);
            std::int32_t bytes = 0;
            // The size query gets the same lengths, range and algorithm as the call below. A size
            // asked for other arguments would say nothing about what this call needs.
            ASSERT_EQ (crossCorrelateGetBufferSize (row.len1, row.len2, row.dstLen, row.lowLag, 13, 2, &bytes), ok);
            CanaryBuffer buffer (bytes);
            ASSERT_EQ (crossCorrelate (a.data(), row.len1, b.data(), row.len2, viaFft.data(), row.dstLen, row.lowLag, 2,
                                       buffer.get()),
                       ok)
                << rowName (row, cls);
            // The tolerance follows the size of the two signals, not of each output. A lag whose
            // products nearly cancel has a tiny sum but the rounding of large terms, so a relative
            // bound per lag would fail there. 64 * FLT_EPSILON is about 7.6e-6.
            const double bound = 64.0 * FLT_EPSILON * norm (a) * norm (b);
            for (int k = 0; k < row.dstLen; ++k)
                ASSERT_NEAR (direct[static_cast<std::size_t> (k)], viaFft[static_cast<std::size_t> (k)], bound)
                    << rowName (row, cls) << " index " << k;
        }
    }
}

// With a = { 1, 2 } and b = { 3, 4, 5 }, lags -2 to 3 give 0, 2*3 = 6, 1*3 + 2*4 = 11, 1*4 + 2*5 =
// 14, 1*5 = 5 and 0. Normalisation 1 divides each lag by 2, so 11 becomes 5.5 and 6 becomes 3.
// Normalisation 2 divides by the number of products, here 1, 2, 2, 1, so 6 and 5 stay as they are.
// The first and last lags have no products and must stay 0, not turn into 0 / 0.
TEST (CrossCorrelation, WorkedExampleOnBothPaths)
{
    const float a[] = { 1, 2 }, b[] = { 3, 4, 5 };
    struct Row
    {
        int selector;
        float expected[6];
    };
    // clang-format off
    const Row rows[] = { { 0x001, { 0, 6, 11, 14, 5, 0 } }, { 0x002, { 0, 6, 11, 14, 5, 0 } },
                         { 0x101, { 0, 3, 5.5f, 7, 2.5f, 0 } }, { 0x102, { 0, 3, 5.5f, 7, 2.5f, 0 } },
                         { 0x201, { 0, 6, 5.5f, 7, 5, 0 } }, { 0x202, { 0, 6, 5.5f, 7, 5, 0 } } };
    // clang-format on
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& row : rows)
        {
            std::int32_t bytes = 0;
            ASSERT_EQ (crossCorrelateGetBufferSize (2, 3, 6, -2, 13, row.selector, &bytes), ok);
            CanaryBuffer buffer (bytes);
            GuardedOutput out (6);
            ASSERT_EQ (crossCorrelate (a, 2, b, 3, out.data, 6, -2, row.selector, buffer.get()), ok);
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR (out.data[k], row.expected[k], 1e-5f) << "class " << cls << " selector " << row.selector
                                                                  << " index " << k;
            // The outputs alone would not show a write outside the six floats, so the guard is
            // checked as well.
            EXPECT_EQ (out.damage(), "");
        }
    }
}

TEST (CrossCorrelation, ArgumentTestsInTheirOrder)
{
    const float a[4] = { 1, 2, 3, 4 };
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        float out[8] = {};
        struct Row
        {
            const char* name;
            const float* s1;
            int l1;
            const float* s2;
            int l2;
            float* d;
            int n;
            int selector;
            VectorStatus expected;
        };
        // Rows with two bad arguments fix the order of the tests: a null src1 with length 0 must
        // report the pointer, and a length of 0 with algorithm 3 must report the length. The last
        // row also shows that the automatic choice gets by without a buffer at length 4, since the
        // call below passes null to all rows.
        const Row rows[] = {
            { "null src1 before bad length", nullptr, 0, a, 4, out, 4, 0, nullPointer },
            { "null src2", a, 4, nullptr, 4, out, 4, 0, nullPointer },
            { "null dst", a, 4, a, 4, nullptr, 4, 0, nullPointer },
            { "len1 0 before selector", a, 0, a, 4, out, 4, 3, badLength },
            { "len2 negative", a, 4, a, -1, out, 4, 0, badLength },
            { "dstLen 0", a, 4, a, 4, out, 0, 0, badLength },
            { "algorithm 3", a, 4, a, 4, out, 4, 3, badSelector },
            { "algorithm 255", a, 4, a, 4, out, 4, 0xff, badSelector },
            { "normalisation 3 after computing", a, 4, a, 4, out, 4, 0x301, badSelector },
            { "high bits ignored", a, 4, a, 4, out, 4, 0x10000, ok },
        };
        for (const auto& row : rows)
            EXPECT_EQ (crossCorrelate (row.s1, row.l1, row.s2, row.l2, row.d, row.n, -2, row.selector, nullptr),
                       row.expected)
                << "class " << cls << ": " << row.name;
    }
}

// The two entries treat a normalisation byte of 3 differently. The correlation writes its raw sums
// and only then returns badSelector, while the size query refuses before it touches its output.
// Callers therefore cannot take an error from the correlation to mean that the destination is
// unchanged.
TEST (CrossCorrelation, NormalisationByteThreeRefusedAfterTheResultIsWritten)
{
    const float a[] = { 1, 2 }, b[] = { 3, 4, 5 };
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        float out[6];
        EXPECT_EQ (crossCorrelate (a, 2, b, 3, out, 6, -2, 0x300, nullptr), badSelector) << "class " << cls;
        const float expected[] = { 0, 6, 11, 14, 5, 0 };
        // Exact comparison is possible because the inputs and all partial sums are small integers,
        // which float holds without rounding in whatever order they are added.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (out[k], expected[k]) << "class " << cls << " index " << k;
        // A start value of 77 makes any write by the refused query visible.
        std::int32_t bytes = 77;
        EXPECT_EQ (crossCorrelateGetBufferSize (2, 3, 6, -2, 13, 0x300, &bytes), badSelector);
        EXPECT_EQ (bytes, 77) << "bytes written only once the selector passed";
    }
}

// Lengths 10 and 12 have products from lag -9 to 11. The rows lie wholly outside, two of them by a
// single step: 12 to 16 begins just above and -10 just below. Such a range returns ok even for
// forced FFT with a null buffer and for normalisation bytes 3 and 255, which are refused elsewhere
// or have no meaning in the worked example, so the zero fill must finish before those tests are
// reached.
TEST (CrossCorrelation, LagsWithoutProductsAreZeroWhateverBufferAndSelector)
{
    const auto a = seededSignal (10, 1), b = seededSignal (12, 2);
    struct Row
    {
        int lowLag, dstLen, selector;
    };
    const Row rows[] = { { 12, 5, 2 }, { 12, 5, 0x302 }, { -10, 1, 2 }, { -30, 20, 0x302 }, { 40, 3, 0xff02 } };
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& row : rows)
        {
            GuardedOutput out (row.dstLen);
            EXPECT_EQ (crossCorrelate (a.data(), 10, b.data(), 12, out.data, row.dstLen, row.lowLag, row.selector, nullptr),
                       ok)
                << "class " << cls << " lowLag " << row.lowLag;
            // Comparing bits demands positive zero. A float comparison would also accept -0.0,
            // whose sign bit is set.
            for (int k = 0; k < row.dstLen; ++k)
                EXPECT_EQ (bitsOf (out.data[k]), 0u) << "class " << cls << " lowLag " << row.lowLag << " index " << k;
            EXPECT_EQ (out.damage(), "");
        }
    }
}

TEST (CrossCorrelation, RangePastBothEnds)
{
    // Lengths 37 and 29 have 65 lags with products, -36 to 28. The range starts at -40 and holds
    // 72 lags, so 4 zeros come before them and 3 after, up to lag 31.
    for (const auto cls : supportedClasses())
        for (const int selector : { 1, 2 })
            checkRow ({ 37, 29, -37 - 3, 37 + 29 + 6, selector }, cls, 31, false);
}

// The range runs from lag -14 to 15 and products exist from -9 to 11, which are indexes 5 to 25.
// The zeros on either side are written before the missing buffer is noticed, so the call fails
// with a partly written destination. What indexes 5 to 25 hold after the failure is left open.
TEST (CrossCorrelation, FftWithNullBufferFailsAfterZeroing)
{
    const auto a = seededSignal (10, 1), b = seededSignal (12, 2);
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        GuardedOutput out (30);
        EXPECT_EQ (crossCorrelate (a.data(), 10, b.data(), 12, out.data, 30, -14, 2, nullptr), nullPointer);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (bitsOf (out.data[k]), 0u) << "leading lag without products, index " << k;
        for (int k = 26; k < 30; ++k)
            EXPECT_EQ (bitsOf (out.data[k]), 0u) << "trailing lag without products, index " << k;
        // The same arguments with the direct path succeed, which pins the failure on the FFT's
        // need for a buffer.
        EXPECT_EQ (crossCorrelate (a.data(), 10, b.data(), 12, out.data, 30, -14, 1, nullptr), ok);
    }
}

TEST (CrossCorrelation, OrderLimitWinsOverNullBuffer)
{
    // One-shot transform above class 0's largest order; other classes report what their plan query says.
    static float big[1];
    ClassScope scope (sse2);
    float out[1];
    // The lengths claim 2^28 = 268435456 samples but each array holds one, so the order has to be
    // refused before any signal is read. The null buffer is a second error in the same call, and
    // the expected status shows which one is reported.
    EXPECT_EQ (crossCorrelate (big, 1 << 28, big, 1 << 28, out, 1, 0, 2, nullptr), badFftOrder);
}

// Lag arithmetic is carried in 64 bits: ranges near the 32-bit limits neither wrap nor read signals.

TEST (CrossCorrelation, LagsNearTheInt32Limits)
{
    const auto a = seededSignal (5, 3), b = seededSignal (5, 4);
    struct Row
    {
        int lowLag, dstLen;
    };
    // { INT_MAX, 8 } ends at lag 2147483654, which a 32-bit int cannot hold, while { INT_MAX - 3,
    // 4 } ends exactly on INT_MAX. INT_MIN is the other hard case, as its negation does not fit in
    // 32 bits. Signals of length 5 have products only from lag -4 to 4, so each row must be all
    // zeros.
    const Row rows[] = { { INT_MIN, 8 }, { INT_MIN + 1, 8 }, { INT_MAX, 8 }, { INT_MAX - 3, 4 }, { INT_MIN + 2, 1 } };
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const auto& row : rows)
            for (const int selector : { 0, 1, 2, 0x202 })
            {
                GuardedOutput out (row.dstLen);
                EXPECT_EQ (crossCorrelate (a.data(), 5, b.data(), 5, out.data, row.dstLen, row.lowLag, selector, nullptr),
                           ok)
                    << "class " << cls << " lowLag " << row.lowLag << " selector " << selector;
                for (int k = 0; k < row.dstLen; ++k)
                    EXPECT_EQ (bitsOf (out.data[k]), 0u) << "lowLag " << row.lowLag << " index " << k;
                EXPECT_EQ (out.damage(), "");
                // Starting from -1 makes a query that returns ok without writing fail both checks
                // below.
                std::int32_t bytes = -1;
                EXPECT_EQ (crossCorrelateGetBufferSize (5, 5, row.dstLen, row.lowLag, 13, selector, &bytes), ok);
                // Only the low byte is compared, so 0x202 counts as forced FFT too. The query
                // reports a size above 0 for it even though these ranges have no products and the
                // call above accepted a null buffer.
                if ((selector & 0xff) == 2)
                {
                    EXPECT_GT (bytes, 0) << "forced FFT asks for a buffer, lowLag " << row.lowLag;
                }
                else
                {
                    EXPECT_EQ (bytes, 0) << "lowLag " << row.lowLag;
                }
            }
    }
}

// The overlap normalisation's walk stops at the end of the destination.

TEST (CrossCorrelation, OverlapNormalisationStaysInsideDestination)
{
    const auto a = seededSignal (40, 5), b = seededSignal (25, 6);
    struct Row
    {
        int lowLag, dstLen;
    };
    // For lengths 40 and 25 the overlap is 1 at lag -39, rises to 25 at lag -15, stays there up to
    // lag 0 and falls back to 1 at lag 24. The rows stop inside each of these stretches: { -39, 3
    // } ends on the rise after overlaps 1, 2, 3, and { 0, 4 } ends on the fall after 25, 24, 23,
    // 22. { -60, 22 } has 21 lags without products and then only lag -39.
    const Row rows[] = { { -39, 1 }, { -39, 3 }, { -30, 5 }, { -15, 2 }, { 0, 4 }, { 24, 1 }, { -60, 22 } };
    for (const auto cls : supportedClasses())
        for (const auto& row : rows)
            for (const int selector : { 0x201, 0x202 })
                checkRow ({ 40, 25, row.lowLag, row.dstLen, selector }, cls, 77, false);
}

TEST (CrossCorrelation, BufferSizeNeverSmallerThanTheCallUses)
{
    // The fixed seed makes a failing trial repeatable with the same standard library. The
    // generator is not restarted per class, so each class gets its own rows.
    std::mt19937 rng (2024);
    std::uniform_int_distribution<int> length (1, 1200), selectorPick (0, 8);
    for (const auto cls : supportedClasses())
    {
        for (int trial = 0; trial < 60; ++trial)
        {
            CorrelationRow row;
            row.len1 = length (rng);
            // Every third trial makes the second signal much shorter, to reach very unequal
            // lengths. The lower limit of 1 is needed because lengths below 8 divide to 0, which
            // the call refuses.
            row.len2 = trial % 3 == 0 ? std::max (1, length (rng) / 8) : length (rng);
            // The start may lie up to 20 lags beyond either signal, and the count may exceed the
            // lags with products, so ranges partly or wholly without products turn up as well.
            std::uniform_int_distribution<int> lag (-row.len1 - 20, row.len2 + 20);
            row.lowLag = lag (rng);
            std::uniform_int_distribution<int> count (1, row.len1 + row.len2 + 40);
            row.dstLen = count (rng);
            const int pick = selectorPick (rng);
            // One draw from 0 to 8 covers the nine pairs of algorithm and normalisation: 7 gives 7
            // % 3 = 1 and 7 / 3 = 2, hence 0x201.
            row.selector = (pick % 3) | ((pick / 3) << 8);
            // The engine's own buffers are 64-byte aligned; others must be served too.
            const std::size_t offsets[] = { 0, 4, 36, 60 };
            // The offsets are multiples of 4, so floats stay aligned while 4, 36 and 60 break even
            // 16-byte alignment. They cycle over 4 trials and the short second signal over 3, so
            // every pairing of the two occurs within 12 trials.
            checkRow (row, cls, 5000 + static_cast<std::uint32_t> (trial), false, offsets[trial % 4]);
        }
    }
}

// The detection's own call: two 2-second 48 kHz signals, lags -480 .. 480, automatic choice.
TEST (CrossCorrelation, DetectionSizedCallMatchesReference)
{
    // The 961 lags are 480 on each side plus lag 0.
    const CorrelationRow row { 96000, 96000, -480, 961, 0 };
    for (const auto cls : supportedClasses())
        checkRow (row, cls, 4242, false);
}

// Fixes the sign convention: if b is a delayed by d samples, the maximum must be at lag +d.
// Swapping the two signals inside the implementation would move the peak to -d, which the non-zero
// delays catch.
TEST (CrossCorrelation, DelayedCopyPeaksAtTheDelay)
{
    const int len = 4000;
    const auto a = seededSignal (len, 42);
    struct Row
    {
        int delay;
    };
    for (const auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (const Row row : { Row { 0 }, Row { 17 }, Row { -123 }, Row { 480 } })
        {
            std::vector<float> b (static_cast<std::size_t> (len), 0.0f);
            // Samples moved past either end are dropped and the gap stays zero. For delay 17,
            // b[17] = a[0] and b[0] to b[16] are 0; for -123 the last 123 samples are 0.
            for (int n = 0; n < len; ++n)
                if (n - row.delay >= 0 && n - row.delay < len)
                    b[static_cast<std::size_t> (n)] = a[static_cast<std::size_t> (n - row.delay)];
            std::int32_t bytes = 0;
            ASSERT_EQ (crossCorrelateGetBufferSize (len, len, 961, -480, 13, 0, &bytes), ok);
            CanaryBuffer buffer (bytes);
            std::vector<float> out (961);
            ASSERT_EQ (crossCorrelate (a.data(), len, b.data(), len, out.data(), 961, -480, 0, buffer.get()), ok);
            int best = 0;
            for (int k = 1; k < 961; ++k)
                if (out[static_cast<std::size_t> (k)] > out[static_cast<std::size_t> (best)])
                    best = k;
            // Index 0 is lag -480, so delay 480 must be found at index 960, the last output, and
            // delay -123 at index 357.
            EXPECT_EQ (best - 480, row.delay) << "class " << cls;
        }
    }
}

// Each class's own entry, called directly, so every class's own code runs whichever class the
// dispatch holds.
TEST (CrossCorrelation, OwnEntryOfEveryClassMatchesReference)
{
    for (const auto& entries : ownEntries())
    {
        std::uint32_t seed = 300;
        for (const auto& row : correlationRows())
            checkRowOn (entries, row, seed++, false);
        // The seed carries on from the first loop, so the exact pass does not reuse the seeds of
        // the pass before it.
        for (auto row : correlationRows())
        {
            row.selector = 1;
            checkRowOn (entries, row, seed++, true);
        }
    }
}

// Every class's own entry beside class 0's on the same rows: the direct path of classes 1-4 is one
// code, so it gives class 1's bits; every other pairing agrees within the rounding of the sums.
TEST (CrossCorrelation, OwnEntriesAgreeWithClassZero)
{
    for (const auto& entries : ownEntries())
    {
        std::uint32_t seed = 500;
        for (auto row : correlationRows())
            for (const int algorithm : { 1, 2 })
            {
                // Only the algorithm byte is replaced. The normalisation and the ignored high bits
                // survive, so 0x7fff0002 is run as 0x7fff0001 and then 0x7fff0002.
                row.selector = (row.selector & ~0xff) | algorithm;
                const auto a = seededSignal (row.len1, seed), b = seededSignal (row.len2, seed + 1);
                ++seed;
                std::int32_t bytes = 0, zeroBytes = 0;
                ASSERT_EQ (entries.bufferSize (row.len1, row.len2, row.dstLen, row.lowLag, 13, row.selector, &bytes), ok);
                // Each entry is asked for its own size and gets its own buffer, as nothing here
                // requires two classes to need the same amount.
                ASSERT_EQ (class0::crossCorrelateGetBufferSize (row.len1, row.len2, row.dstLen, row.lowLag, 13, row.selector,
                                                                &zeroBytes),
                           ok);
                CanaryBuffer buffer (bytes), zeroBuffer (zeroBytes);
                std::vector<float> mine (static_cast<std::size_t> (row.dstLen)), zero (mine.size()), one (mine.size());
                ASSERT_EQ (entries.correlate (a.data(), row.len1, b.data(), row.len2, mine.data(), row.dstLen, row.lowLag,
                                              row.selector, buffer.get()),
                           ok)
                    << rowName (row, entries.cls);
                ASSERT_EQ (class0::crossCorrelate (a.data(), row.len1, b.data(), row.len2, zero.data(), row.dstLen,
                                                   row.lowLag, row.selector, zeroBuffer.get()),
                           ok);
                const bool sameCode = algorithm == 1 && entries.cls >= sse3 && entries.cls <= sse41;
                if (sameCode)
                {
                    // The direct path needs no buffer. The vector is filled only in this branch,
                    // so it may be read only when sameCode is true.
                    ASSERT_EQ (class1::crossCorrelate (a.data(), row.len1, b.data(), row.len2, one.data(), row.dstLen,
                                                       row.lowLag, row.selector, nullptr),
                               ok);
                }
                const double bound = 64.0 * FLT_EPSILON * norm (a) * norm (b);
                for (std::size_t k = 0; k < mine.size(); ++k)
                {
                    // Classes that share code must match bit for bit. The tolerance below still
                    // applies to them, because class 0 may add the same products in another order
                    // and round differently.
                    if (sameCode)
                    {
                        ASSERT_EQ (bitsOf (mine[k]), bitsOf (one[k])) << rowName (row, entries.cls) << " index " << k;
                    }
                    ASSERT_NEAR (mine[k], zero[k], bound) << rowName (row, entries.cls) << " index " << k;
                }
            }
    }
}

// The same correlation once in one transform and once in overlap-save blocks: zeros appended to
// one signal (to three times the other's length) change no lag of the range, only the FFT plan.
TEST (CrossCorrelation, OneShotAndOverlapSaveAgree)
{
    struct Row
    {
        int shortLen, paddedLen;
        bool firstPadded;
    };
    const Row rows[] = { { 1000, 3000, false }, { 1000, 3000, true }, { 333, 5000, false }, { 700, 2100, true } };
    for (const auto& entries : ownEntries())
        for (const auto& row : rows)
        {
            const std::string name = "class " + std::to_string (entries.cls) + " " + std::to_string (row.shortLen) + " padded to "
                                     + std::to_string (row.paddedLen) + (row.firstPadded ? " (first)" : " (second)");
            const auto a = seededSignal (row.shortLen, 61), b = seededSignal (row.shortLen, 62);
            auto padded = row.firstPadded ? a : b;
            padded.resize (static_cast<std::size_t> (row.paddedLen), 0.0f);
            const auto& first = row.firstPadded ? padded : a;
            const auto& second = row.firstPadded ? b : padded;
            // This is the complete set of lags with products for the unpadded pair, -999 to 999 or
            // 1999 outputs at length 1000. Appending zeros at the end shifts no index, so the same
            // range stays valid for the padded call.
            const int lowLag = 1 - row.shortLen, count = 2 * row.shortLen - 1;
            auto correlate = [&] (const std::vector<float>& x, const std::vector<float>& y) {
                std::int32_t bytes = 0;
                // The checks in this lambda are EXPECT and not ASSERT because GoogleTest's ASSERT
                // macros return without a value, which does not compile in a function that returns
                // a vector.
                EXPECT_EQ (entries.bufferSize (static_cast<int> (x.size()), static_cast<int> (y.size()), count, lowLag, 13, 2, &bytes), ok);
                CanaryBuffer buffer (bytes);
                std::vector<float> out (static_cast<std::size_t> (count));
                EXPECT_EQ (entries.correlate (x.data(), static_cast<int> (x.size()), y.data(), static_cast<int> (y.size()), out.data(),
                                              count, lowLag, 2, buffer.get()),
                           ok)
                    << name;
                EXPECT_TRUE (buffer.canaryIntact()) << name;
                return out;
            };
            const auto oneShot = correlate (a, b);
            const auto blocks = correlate (first, second);
            const double bound = 64.0 * FLT_EPSILON * norm (a) * norm (b);
            for (std::size_t k = 0; k < oneShot.size(); ++k)
                ASSERT_NEAR (blocks[k], oneShot[k], bound) << name << " index " << k;
        }
}

// Repeats the delay check on the entries themselves and forces each path in turn, so the automatic
// choice cannot leave one of them out. Index 400 is lag 0: delay 300 belongs at index 700 and -77
// at index 323.
TEST (CrossCorrelation, OwnEntriesPeakAtTheDelayOnBothPaths)
{
    const int len = 3000;
    const auto a = seededSignal (len, 43);
    for (const auto& entries : ownEntries())
        for (const int delay : { 0, 9, -77, 300 })
            for (const int selector : { 1, 2 })
            {
                std::vector<float> b (static_cast<std::size_t> (len), 0.0f);
                for (int n = 0; n < len; ++n)
                    if (n - delay >= 0 && n - delay < len)
                        b[static_cast<std::size_t> (n)] = a[static_cast<std::size_t> (n - delay)];
                std::int32_t bytes = 0;
                ASSERT_EQ (entries.bufferSize (len, len, 801, -400, 13, selector, &bytes), ok);
                CanaryBuffer buffer (bytes);
                std::vector<float> out (801);
                ASSERT_EQ (entries.correlate (a.data(), len, b.data(), len, out.data(), 801, -400, selector, buffer.get()), ok);
                int best = 0;
                for (int k = 1; k < 801; ++k)
                    if (out[static_cast<std::size_t> (k)] > out[static_cast<std::size_t> (best)])
                        best = k;
                EXPECT_EQ (best - 400, delay) << "class " << entries.cls << " selector " << selector;
            }
}

// The detection's call shape at 44.1, 96 and 192 kHz: two 2-second captures, 0.04 s of lags
// from -0.015 s, automatic choice (FFT orders 18, 19 and 20). Reference at every 37th lag.
TEST (CrossCorrelation, DetectionShapeAtThreeSampleRates)
{
    struct Row
    {
        int rate, order;
    };
    // The orders match the full set of lags with products: two signals of 88200 samples have
    // 176399 of them, more than 2^17 = 131072 but within 2^18 = 262144. At 96 and 192 kHz the
    // counts are 383999 and 767999, which fit 2^19 and 2^20.
    for (const Row row : { Row { 44100, 18 }, Row { 96000, 19 }, Row { 192000, 20 } })
    {
        // A rate whose order is above the cap is passed over without a message, so a passing run
        // does not prove that all three were tested.
        if (row.order > fftOrderCap())
            continue;
        const int len = 2 * row.rate;
        // Integer division truncates towards zero, so 44100 gives -661 and not -662. The count for
        // that rate is 1764.
        const int lowLag = -(row.rate * 15) / 1000;
        const int count = (row.rate * 40) / 1000;
        const auto a = seededSignal (len, 7), b = seededSignal (len, 8);
        // Despite its name this is the scale of the tolerance, not the largest output.
        const double peak = norm (a) * norm (b);
        for (const auto& entries : ownEntries())
        {
            const std::string name = "class " + std::to_string (entries.cls) + " rate " + std::to_string (row.rate);
            std::int32_t bytes = 0;
            ASSERT_EQ (entries.bufferSize (len, len, count, lowLag, 13, 0, &bytes), ok) << name;
            CanaryBuffer buffer (bytes);
            GuardedOutput out (count);
            ASSERT_EQ (entries.correlate (a.data(), len, b.data(), len, out.data, count, lowLag, 0, buffer.get()), ok) << name;
            EXPECT_EQ (out.damage(), "") << name;
            EXPECT_TRUE (buffer.canaryIntact()) << name;
            // A direct sum over up to 384000 samples per lag is slow, so only a sample of lags is
            // compared, 48 of the 1764 at 44.1 kHz. As 37 is odd, the indexes visited fall on
            // every position within a vector of 4, 8 or 16 floats.
            for (int k = 0; k < count; k += 37)
            {
                const auto ref = referenceLag (a, b, static_cast<std::int64_t> (lowLag) + k);
                ASSERT_NEAR (out.data[k], ref.value, 64.0 * FLT_EPSILON * peak) << name << " index " << k;
            }
        }
    }
}
} // namespace
} // namespace tmvtest::vector::xcorr
