/*
 * Checks the byte sizes reported for real FFT plans (spec, init buffer, work buffer) across seven
 * processor classes and a range of orders. One group of tests calls realFftPlanSizes directly and
 * compares it with a short listed table and with referenceSizes, a second calculation written here
 * from rules and per-class thresholds; the reference is itself checked against the listed table.
 * The other group goes through the getSize entry of the classes the test support returns, covering
 * status precedence, independence from flag and hint, and the small-order limits.
 */
#include "vector/fft/FftTestSupport.h"

#include "vector/fft/plan/RealFftSizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace
{
using namespace tmvtest::fft;

// One expected result: class index, order (the transform length is 2^order) and three byte counts.
// A count of 0 for init or work means that no such buffer is needed.
struct SizeRow
{
    int cls;
    int order;
    std::int64_t spec;
    std::int64_t init;
    std::int64_t work;
};

// The sizes the plan-record description lists for orders 5-8, 11 and 12.
// clang-format off
const SizeRow listedSizes[] = {
    { 0, 5, 208, 0, 0 },      { 1, 5, 384, 0, 0 },       { 2, 5, 384, 0, 0 },       { 3, 5, 384, 0, 0 },
    { 4, 5, 384, 0, 0 },      { 5, 5, 384, 0, 0 },       { 6, 5, 384, 0, 0 },
    { 0, 6, 512, 0, 0 },      { 1, 6, 512, 0, 0 },       { 2, 6, 512, 0, 0 },       { 3, 6, 512, 0, 0 },
    { 4, 6, 512, 0, 0 },      { 5, 6, 512, 0, 0 },       { 6, 6, 512, 0, 0 },
    { 0, 7, 1472, 0, 0 },     { 1, 7, 1472, 0, 576 },    { 2, 7, 1472, 0, 576 },    { 3, 7, 1472, 0, 576 },
    { 4, 7, 1472, 0, 576 },   { 5, 7, 768, 0, 0 },       { 6, 7, 768, 0, 0 },
    { 0, 8, 2560, 0, 0 },     { 1, 8, 2560, 0, 1088 },   { 2, 8, 2560, 0, 1088 },   { 3, 8, 2560, 0, 1088 },
    { 4, 8, 2560, 0, 1088 },  { 5, 8, 2560, 0, 1088 },   { 6, 8, 2560, 0, 1088 },
    { 0, 11, 17792, 2176, 0 }, { 1, 11, 17792, 2176, 8256 }, { 2, 11, 17792, 2176, 8256 }, { 3, 11, 17792, 2176, 8256 },
    { 4, 11, 17792, 2176, 8256 }, { 5, 11, 17792, 2176, 8256 }, { 6, 11, 17792, 2176, 8256 },
    { 0, 12, 31104, 4224, 0 }, { 1, 12, 35200, 4224, 16448 }, { 2, 12, 35200, 4224, 16448 }, { 3, 12, 35200, 4224, 16448 },
    { 4, 12, 35200, 4224, 16448 }, { 5, 12, 35200, 4224, 16448 }, { 6, 12, 35200, 4224, 16448 },
};
// clang-format on

TEST (RealFftSizes, ListedOrdersMatchExactly)
{
    for (const auto& row : listedSizes)
    {
        const auto sizes = tmv::vector::fft::realFftPlanSizes (static_cast<ProcessorClass> (row.cls), row.order);
        EXPECT_EQ (sizes.specBytes, row.spec) << "class " << row.cls << " order " << row.order;
        EXPECT_EQ (sizes.initBufBytes, row.init) << "class " << row.cls << " order " << row.order;
        EXPECT_EQ (sizes.workBufBytes, row.work) << "class " << row.cls << " order " << row.order;
    }
}

// An independent reading of the size rules, in 64-bit arithmetic, with the class data typed out
// here from the description rather than taken from the library's tables.
struct ClassShape
{
    // Filled by position in shapeOf, so the field order matters. headerOnly, halfLength and
    // inCache are the last orders of their range, while splitTwoLevel is the first order of its
    // own. bitReverseTwoLevel is compared with order - 1, and inLimit with the exponent left over
    // after a split.
    int largest, headerOnly, halfLength, inCache, splitTwoLevel, bitReverseTwoLevel, inLimit, swapBits, swapTableBytes, workFloor;
    std::map<int, int> split;
    std::map<int, int> batch;
};

// Expands inclusive { from, to, value } ranges into one entry per exponent, so { 16, 18, 8 } fills
// keys 16, 17 and 18. Exponents outside the ranges stay absent, and a lookup with at() then throws
// instead of yielding a plausible 0.
std::map<int, int> ranges (std::initializer_list<std::tuple<int, int, int>> items)
{
    std::map<int, int> table;
    for (auto [from, to, value] : items)
        for (int k = from; k <= to; ++k)
            table[k] = value;
    return table;
}

// The index is the class number used throughout the tests, 0 to 6, and is not range checked. The
// table is a function-local static, so the returned reference stays valid.
const ClassShape& shapeOf (int cls)
{
    static const std::vector<ClassShape> shapes = {
        { 28, 5, 6, 11, 19, 99, 10, 0, 0, 0, ranges ({ { 11, 12, 0 }, { 13, 13, 5 }, { 14, 14, 6 }, { 15, 15, 7 }, { 16, 18, 8 }, { 19, 22, 10 }, { 23, 24, 8 }, { 25, 30, 10 } }), {} },
        { 29, 4, 6, 17, 19, 20, 16, 12, 4160, 65536, ranges ({ { 17, 20, 4 }, { 21, 21, 6 }, { 22, 30, 8 } }), ranges ({ { 17, 17, 9 }, { 18, 20, 10 }, { 21, 21, 13 }, { 22, 30, 15 } }) },
        { 29, 4, 6, 18, 19, 19, 17, 12, 4160, 65536, ranges ({ { 18, 19, 4 }, { 20, 30, 8 } }), ranges ({ { 18, 19, 10 }, { 20, 30, 14 } }) },
        { 29, 4, 6, 16, 18, 17, 15, 10, 1088, 16384, ranges ({ { 16, 18, 4 }, { 19, 20, 6 }, { 21, 30, 8 } }), ranges ({ { 16, 18, 10 }, { 19, 30, 14 } }) },
        { 29, 4, 6, 18, 21, 19, 17, 12, 4160, 65536, ranges ({ { 18, 19, 4 }, { 20, 30, 8 } }), ranges ({ { 18, 19, 10 }, { 20, 30, 14 } }) },
        { 29, 4, 7, 19, 19, 19, 18, 12, 4160, 65536, ranges ({ { 19, 22, 4 }, { 23, 30, 8 } }), ranges ({ { 19, 22, 10 }, { 23, 30, 14 } }) },
        { 29, 4, 7, 19, 19, 19, 18, 12, 4160, 65536, ranges ({ { 19, 22, 4 }, { 23, 30, 8 } }), ranges ({ { 19, 22, 10 }, { 23, 30, 14 } }) },
    };
    return shapes[static_cast<std::size_t> (cls)];
}

// Rounds a non-negative byte count up to a multiple of 64: 2052 becomes 2112, and 64 stays 64.
std::int64_t roundUp64 (std::int64_t x) { return (x + 63) / 64 * 64; }

struct Triple
{
    std::int64_t spec = 0, init = 0, work = 0;
};

// Adds the parts common to all larger plans to a class-dependent part t, which stays zero up to
// halfLength. Class 1, order 6 shows the zero case: p is 128, giving 256 + 2 * 128 = 512 bytes of
// spec and no buffers.
SizeRow referenceSizes (int cls, int order)
{
    const auto& shape = shapeOf (cls);
    if (order <= shape.headerOnly)
        return { cls, order, 208, 0, 0 };
    const std::int64_t n = std::int64_t { 1 } << order;
    const std::int64_t halfN = n / 2;
    const int m = order - 1;
    // From splitTwoLevel on, the table grows with n / 4096 instead of n. At order 19 in class 0
    // that is 8192 + 1024 = 9216 bytes, where the one-level formula would give 1048576.
    const std::int64_t p = order >= shape.splitTwoLevel ? 8192 + roundUp64 (8 * (n / 4096)) : roundUp64 (2 * n);

    Triple t;
    if (order > shape.inCache)
    {
        // Sizes a transform of 2^k points by splitting off s bits and sizing the remaining r = k -
        // s, recursing while r is still too large. It is a std::function because the lambda has to
        // call itself by name.
        std::function<Triple (int)> level = [&] (int k) {
            const int s = shape.split.at (k);
            const int r = k - s;
            Triple rest;
            Triple out;
            if (cls == 0)
            {
                const std::int64_t f = std::int64_t { 1 } << s;
                if (r <= 10)
                    rest = { roundUp64 (8 * (std::int64_t { 1 } << r) + 8), 0, 0 };
                else if (shape.split.at (r) == 0)
                    rest = { roundUp64 (2 * (std::int64_t { 1 } << r)) + 8256, 0, 0 };
                else
                    rest = level (r);
                // Spec and init add up over the levels, but work takes the maximum, so one buffer
                // covers the neediest level. For k = 13, s = 5 and r = 8: spec is 2112 + 320 +
                // 65536 = 67968, init is 64 + 1024 = 1088 and work is 1024.
                out.spec = rest.spec + roundUp64 (8 * f + 8) + 8 * (std::int64_t { 1 } << k);
                out.init = rest.init + roundUp64 (f + 4) + 32 * f;
                out.work = std::max (rest.work, 32 * f);
            }
            else
            {
                // The innermost block needs work space here, unlike in class 0, and out.init is
                // left at 0, so splitting adds nothing to the init buffer for these classes.
                if (r <= shape.inLimit)
                    rest = { roundUp64 (8 * (std::int64_t { 1 } << r) + 8), 0, 8 * (std::int64_t { 1 } << r) };
                else
                    rest = level (r);
                out.spec = rest.spec + 8 * (std::int64_t { 1 } << (k - 1));
                out.work = std::max (rest.work, 8 * (std::int64_t { 1 } << shape.batch.at (k)));
            }
            return out;
        };
        // Must be tested before level is called: level would count a further split stage on top of
        // the single block. Class 0, order 12 comes here with m = 11 and t.spec = 4096 + 8256 +
        // 2112 = 14464.
        if (cls == 0 && shape.split.at (m) == 0)
        {
            t = { roundUp64 (2 * halfN) + 8256 + roundUp64 (halfN + 4), 0, 0 };
        }
        else
        {
            t = level (m);
            // Below the threshold the table grows with halfN; above it, with 2^(m - swapBits) plus
            // a fixed part. Class 1 at m = 20 needs 4 * 2^8 + 4160 = 5184 bytes. Class 0 has 99
            // here, which its orders never reach.
            if (m < shape.bitReverseTwoLevel)
            {
                t.spec += roundUp64 (halfN + 4);
            }
            else
            {
                t.spec += 4 * (std::int64_t { 1 } << (m - 2 * (shape.swapBits / 2))) + shape.swapTableBytes;
                t.work = std::max (t.work, static_cast<std::int64_t> (shape.workFloor));
            }
        }
    }
    else if (order > shape.halfLength)
    {
        t.spec = roundUp64 (8 * halfN + 8) + roundUp64 (halfN + 4);
        t.work = cls == 0 ? 0 : 8 * halfN;
    }

    // The extra 64 bytes are added only when work space is needed, so a zero stays zero. Class 0,
    // order 11: 256 + 2 * 4096 + 8256 + 1088 = 17792, matching the listed row.
    SizeRow row { cls, order, 256 + 2 * p + t.spec, 0, t.work > 0 ? t.work + 64 : 0 };
    row.init = order <= 10 ? 0 : roundUp64 (n + 4) + 64 + t.init;
    return row;
}

TEST (RealFftSizes, EveryOrderOfEveryClassFollowsTheRules)
{
    // Stops at each class's largest order. One order higher, the 8 * 2^k or 8 * 2^(k - 1) term of
    // the outermost split alone would be 2^31, more than the std::int32_t outputs of getSize can
    // hold.
    for (int cls = 0; cls < 7; ++cls)
        for (int order = 0; order <= shapeOf (cls).largest; ++order)
        {
            const auto expected = referenceSizes (cls, order);
            const auto sizes = tmv::vector::fft::realFftPlanSizes (static_cast<ProcessorClass> (cls), order);
            EXPECT_EQ (sizes.specBytes, expected.spec) << "class " << cls << " order " << order;
            EXPECT_EQ (sizes.initBufBytes, expected.init) << "class " << cls << " order " << order;
            EXPECT_EQ (sizes.workBufBytes, expected.work) << "class " << cls << " order " << order;
        }
}

// Guards the reference itself, so that a mismatch in the exhaustive test can be traced to the
// right side.
TEST (RealFftSizes, ReferenceAgreesWithTheListedRows)
{
    for (const auto& row : listedSizes)
    {
        const auto expected = referenceSizes (row.cls, row.order);
        EXPECT_EQ (expected.spec, row.spec) << "class " << row.cls << " order " << row.order;
        EXPECT_EQ (expected.init, row.init) << "class " << row.cls << " order " << row.order;
        EXPECT_EQ (expected.work, row.work) << "class " << row.cls << " order " << row.order;
    }
}

// Bits that can be combined, naming the output pointers to be passed as null.
enum NullOutput
{
    none = 0,
    specOut = 1,
    initOut = 2,
    workOut = 4
};

// The rows pair several faults to pin down which one is reported: an order outside 0 to 30 first,
// then a null output, then a bad flag, and last an order above the class's own limit. Order 29 in
// class 0 therefore gives badFftFlag with flag 5 but badFftOrder with flag 2.
struct StatusRow
{
    int cls;
    int order;
    int nulls;
    int flag;
    VectorStatus expected;
};

// clang-format off
const StatusRow statusRows[] = {
    { 0, -1, specOut, 2, badFftOrder },  { 1, 31, workOut, 2, badFftOrder },   { 0, 31, none, 3, badFftOrder },
    { 1, 30, none, 2, badFftOrder },     { 0, 30, none, 2, badFftOrder },      { 0, 29, none, 2, badFftOrder },
    { 1, 29, none, 2, ok },              { 0, 28, none, 8, ok },               { 0, 10, specOut, 3, nullPointer },
    { 1, 10, initOut, 2, nullPointer },  { 1, 10, workOut, 2, nullPointer },   { 0, 29, none, 5, badFftFlag },
    { 1, 30, none, 0, badFftFlag },      { 0, 30, initOut, 0, nullPointer },   { 1, 0, none, 16, badFftFlag },
    { 1, 0, none, 4, ok },               { 0, 12, none, -2, badFftFlag },      { 1, 12, specOut | workOut, 7, nullPointer },
};
// clang-format on

TEST (RealFftSizes, StatusesComeInTheirFixedOrder)
{
    for (std::size_t i = 0; i < std::size (statusRows); ++i)
    {
        const auto& row = statusRows[i];
        const auto* entries = realFftClassOf (row.cls);
        if (entries == nullptr)
            continue; // a class this processor lacks
        // -1 is not a size any query returns, so a value still at -1 after a refusal shows that
        // the output was left untouched.
        std::int32_t spec = -1, init = -1, work = -1;
        const auto status = entries->getSize (
            row.order, row.flag, 0, (row.nulls & specOut) ? nullptr : &spec, (row.nulls & initOut) ? nullptr : &init,
            (row.nulls & workOut) ? nullptr : &work);
        EXPECT_EQ (status, row.expected) << "row " << i;
        if (status != ok)
        {
            EXPECT_EQ (spec, -1) << "row " << i << ": refused query wrote an output";
            EXPECT_EQ (init, -1) << "row " << i;
            EXPECT_EQ (work, -1) << "row " << i;
        }
    }
}

TEST (RealFftSizes, FlagAndHintDoNotChangeTheSizes)
{
    const int flags[] = { 1, 2, 4, 8 };
    const int hints[] = { 0, 1, -7, 123456 };
    for (const auto& c : realFftClassesWithKernels())
        for (int order = 0; order <= (c.cls == 0 ? 28 : 29); ++order)
        {
            // The query with flag 2 and hint 0 is the baseline. ASSERT ends the test on failure,
            // so these uninitialized values are read only after a successful call.
            std::int32_t s0, i0, w0;
            ASSERT_EQ (c.getSize (order, 2, 0, &s0, &i0, &w0), ok) << c.name << " order " << order;
            for (int flag : flags)
                for (int hint : hints)
                {
                    std::int32_t s, in, w;
                    ASSERT_EQ (c.getSize (order, flag, hint, &s, &in, &w), ok);
                    EXPECT_EQ (s, s0) << c.name << " order " << order << " flag " << flag << " hint " << hint;
                    EXPECT_EQ (in, i0) << c.name << " order " << order << " flag " << flag << " hint " << hint;
                    EXPECT_EQ (w, w0) << c.name << " order " << order << " flag " << flag << " hint " << hint;
                }
        }
}

TEST (RealFftSizes, HeaderOnlyOrdersAndInitBufferThreshold)
{
    for (const auto& c : realFftClassesWithKernels())
    {
        // Repeats the headerOnly thresholds of shapeOf; the two must change together.
        const int lastHeaderOnly = c.cls == 0 ? 5 : 4;
        for (int order = 0; order <= lastHeaderOnly; ++order)
            for (int flag : { 1, 2, 4, 8 })
            {
                std::int32_t s, in, w;
                ASSERT_EQ (c.getSize (order, flag, 0, &s, &in, &w), ok);
                EXPECT_EQ (s, 208) << c.name << " order " << order;
                EXPECT_EQ (in, 0) << c.name << " order " << order;
                EXPECT_EQ (w, 0) << c.name << " order " << order;
            }
        std::int32_t s, in, w;
        ASSERT_EQ (c.getSize (10, 2, 0, &s, &in, &w), ok);
        EXPECT_EQ (in, 0) << c.name;
        // Order 11 is the first with an init buffer: roundUp64 (2048 + 4) + 64 = 2176. The value
        // is the same for all classes because none of them splits at this order.
        ASSERT_EQ (c.getSize (11, 2, 0, &s, &in, &w), ok);
        EXPECT_EQ (in, 2176) << c.name;
    }
}
} // namespace
