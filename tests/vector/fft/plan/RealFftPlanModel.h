/*
 * Predicts at which byte offsets an FFT plan keeps its tables and what they hold, then checks a
 * plan the library built against that prediction. GuardedPlan runs the size query and the init
 * call into guarded memory. QuadPlanModel walks the layout with a running offset: its table
 * functions take a table's start, report the words written there to a visitor and return where the
 * next table starts. expectPlanMatchesModel supplies a visitor that reads the same offsets in the
 * built plan, then compares pointers and sizes with the returned ExpectedPlan. Offsets count from
 * the RealFftSpec, not from the start of its memory block.
 */
#pragma once

// The layout rules of the real FFT's plans, computed here independently of the builders: the
// quarter-wave sine source, the bit-reversal, and a model of the plans of classes 2-4 that walks
// every word the rules say a plan holds.

#include "vector/fft/FftTestSupport.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/dispatch/RealFft.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tmvtest::fft::plan
{
// Both pointers must lie in the same block and table must not be null; offsetOrNone handles the
// null case.
inline std::ptrdiff_t offsetIn (const RealFftSpec* spec, const void* table)
{
    return static_cast<const std::uint8_t*> (table) - reinterpret_cast<const std::uint8_t*> (spec);
}

// The quarter-wave sine table a plan carries, computed here in double precision: up to order 10
// a fixed table of 257 entries of a 1024-point wave, above that sin up to an eighth of the wave and
// cos of the mirrored angle for the rest, each rounded once to float.
inline std::vector<float> referenceSineSource (int order)
{
    std::vector<float> values;
    // One table serves the whole range of short orders because readSource scales its index to the
    // table's wave length.
    if (order <= 10)
    {
        for (int j = 0; j <= 256; ++j)
            values.push_back (static_cast<float> (std::sin (2.0 * M_PI * j / 1024.0)));
        values[0] = 0.0f;
        values[256] = 1.0f;
        return values;
    }
    const int n = 1 << order;
    const double step = 2.0 * M_PI / n;
    // Order 11 has n = 2048: j = 0 to 256 gives 257 sines and k = 257 to 512 gives 256 cosines, so
    // the table holds n / 4 + 1 = 513 values, both ends of the quarter included.
    for (int j = 0; j <= n / 8; ++j)
        values.push_back (static_cast<float> (std::sin (step * j)));
    for (int k = n / 8 + 1; k <= n / 4; ++k)
        values.push_back (static_cast<float> (std::cos (step * (n / 4 - k))));
    return values;
}

/** cos and sin of 2 pi k / length read from a quarter-wave source by the quadrant rules. */
inline std::pair<float, float> readSource (const std::vector<float>& values, long long k, long long length)
{
    const long long quarter = static_cast<long long> (values.size()) - 1;
    const long long full = 4 * quarter;
    // Rescales the angle to steps of the source wave, so length must divide 4 * quarter and k must
    // not be negative. With 257 values, k = 3 and length = 8 give t = 3 * 128 = 384.
    const long long t = (k % length) * (full / length);
    // Subtracting one keeps a quadrant's end point in that quadrant, so r can reach quarter and
    // read the exact 0 and 1 at the table's ends. For t = 384 the quadrant is 1 and r is 128,
    // which returns the cosine and sine of 135 degrees.
    const long long quadrant = t == 0 ? 0 : (t - 1) / quarter;
    const long long r = t - quadrant * quarter;
    const float sinR = values[static_cast<std::size_t> (r)];
    const float cosR = values[static_cast<std::size_t> (quarter - r)];
    switch (quadrant)
    {
        case 0: return { cosR, sinR };
        case 1: return { -sinR, cosR };
        case 2: return { -cosR, -sinR };
        default: return { sinR, -cosR };
    }
}

// Plans of classes 2-4: the expected plan derived from the layout rules (table order, pass plans,
// nesting of the column tables) with the test's own sine source.

using InitFn = VectorStatus (*) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*) noexcept;
using GetSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;

/** Shape of one class's plans, as its layout rules give it (complex orders m, real orders n). */
struct QuadShape
{
    int cls;
    const char* name;
    GetSizeFn getSize;
    InitFn init;
    int lastInCacheOrder;     // n
    int twoLevelSplitOrder;   // n
    int twoLevelIndexFrom;    // m
    int groupBits;
    int leafLimit;            // m of the largest in-cache sub-transform
    int workFloor;            // bytes from the two-level index on
    bool quadSplitSplitTables;
    int splitFrom6;           // first m with Y = 6 (0: never)
    int splitFrom8;           // first m with Y = 8
    int blockFrom14;          // first m with B = 14
};

// quadShape finds a row by position, so the rows must stay in class order starting at 2. In each
// row leafLimit is lastInCacheOrder - 1, the same bound expressed as a complex order.
inline const QuadShape quadShapes[] = {
    { 2, "class2", class2::realFftGetSize, class2::realFftInit, 18, 19, 19, 6, 17, 65536, false, 0, 20, 20 },
    { 3, "class3", class3::realFftGetSize, class3::realFftInit, 16, 18, 17, 5, 15, 16384, true, 19, 21, 19 },
    { 4, "class4", class4::realFftGetSize, class4::realFftInit, 18, 21, 19, 6, 17, 65536, false, 0, 20, 20 },
};

inline const QuadShape& quadShape (int cls) { return quadShapes[cls - 2]; }

inline int splitBitsOf (const QuadShape& shape, int m)
{
    // The larger threshold has to be tested first, since an m beyond it also passes the test for
    // 6. Class 3 gives 4 at m = 18, 6 at m = 19 and 20, and 8 from m = 21.
    if (m >= shape.splitFrom8)
        return 8;
    if (shape.splitFrom6 != 0 && m >= shape.splitFrom6)
        return 6;
    return 4;
}

inline int blockBitsOf (const QuadShape& shape, int m) { return m >= shape.blockFrom14 ? 14 : 10; }

inline std::int64_t roundUp64 (std::int64_t x) { return (x + 63) / 64 * 64; }

/** What the layout rules place where: table offsets from the plan start, work bytes. */
struct ExpectedPlan
{
    // The value -1 means the plan has no such table, which is also what offsetOrNone returns for a
    // null pointer.
    std::int64_t bitReverse = -1;
    std::int64_t twiddles = -1;
    std::int64_t forwardSplit = -1;
    std::int64_t inverseSplit = -1;
    // Indexed by nesting depth, with the outermost split at 0. The three slots limit how deep
    // level may recurse.
    std::int64_t columns[3] = { -1, -1, -1 };
    std::int64_t end = 0;
    int workBytes = 0;
};

/** Walks the expected plan of one class and order, reporting every written 32-bit word. */
class QuadPlanModel
{
public:
    using Visit = std::function<void (std::int64_t offset, std::uint32_t bits)>;

    // An empty visitor gives a walk that computes offsets only. The source initializer tests the
    // member visit, so visit must stay declared before source. The shape is held by reference and
    // must outlive the model.
    QuadPlanModel (const QuadShape& s, int n, Visit v) : shape (s), order (n), visit (std::move (v)),
                                                         source (visit ? referenceSineSource (n) : std::vector<float>())
    {
    }

    ExpectedPlan walk()
    {
        ExpectedPlan e;
        // Orders up to 4 have no tables, so the offsets stay -1 and no word is visited.
        if (order <= 4)
            return e;
        const int m = order - 1;
        std::int64_t position = 0;
        // Orders 5 and 6 carry only the two split tables and need no work buffer.
        if (order <= 6)
            position = 192;
        else if (order <= shape.lastInCacheOrder)
        {
            e.bitReverse = 144;
            e.twiddles = index (m, 144);
            position = twiddles (m, e.twiddles);
            e.workBytes = 8 << m;
        }
        else
        {
            e.bitReverse = 144;
            // Either index form starts at the same offset, but their lengths differ, so the tables
            // behind it move with the choice.
            position = m < shape.twoLevelIndexFrom ? index (m, 144) : twoLevelIndex (m, 144);
            position = level (m, 0, position, e);
            if (m >= shape.twoLevelIndexFrom && e.workBytes < shape.workFloor)
                e.workBytes = shape.workFloor;
        }
        e.forwardSplit = position;
        // split returns the end of the table it lays out, so the end of the forward table is the
        // start of the inverse one.
        e.inverseSplit = split (position, true);
        e.end = split (e.inverseSplit, false);
        return e;
    }

private:
    const QuadShape& shape;
    int order;
    Visit visit;
    std::vector<float> source;

    // Words are compared by bit pattern, and negating a zero sine gives -0.0f, whose bits differ
    // from those of +0.0f. Zeros are therefore stored as positive.
    static float plusZero (float v) { return v == 0.0f ? 0.0f : v; }
    void word (std::int64_t offset, float v)
    {
        if (visit)
            visit (offset, bitsOf (plusZero (v)));
    }
    // Unsigned results must be cast before the call, because an unsigned argument converts equally
    // well to float and to int32 and would be ambiguous.
    void word (std::int64_t offset, std::int32_t v)
    {
        if (visit)
            visit (offset, static_cast<std::uint32_t> (v));
    }

    /** Four cosines then four negated sines of p (first + lane) / span, lanes 0-3, at offset. */
    void record (std::int64_t offset, long long p, long long first, long long span)
    {
        // Without a visitor the sine source is empty, so readSource must not be reached.
        if (! visit)
            return;
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto w = readSource (source, p * (first + lane), span);
            word (offset + 4 * lane, w.first);
            word (offset + 16 + 4 * lane, -w.second);
        }
    }

    // Writes doubled bit-reversed indices and a closing zero word, then pads to 64 bytes. For m =
    // 6 at 144 that is 16 entries plus the zero, 68 bytes ending at 212, so the next table starts
    // at 256.
    std::int64_t index (int m, std::int64_t at)
    {
        const int count = 1 << (m - 2);
        for (int i = 0; i < count; ++i)
            word (at + 4 * i, static_cast<std::int32_t> (2 * reversed (static_cast<unsigned> (i), m - 2)));
        word (at + 4 * count, std::int32_t { 0 });
        return roundUp64 (at + 4 * (count + 1));
    }

    // Splits the reversal into a coarse table over the m - 2s remaining bits and a swap list over
    // q = 2s - 2 bits, so only the coarse part grows with m.
    std::int64_t twoLevelIndex (int m, std::int64_t at)
    {
        const int s = shape.groupBits;
        const int coarse = 1 << (m - 2 * s);
        for (int i = 0; i < coarse; ++i)
            word (at + 4 * i, static_cast<std::int32_t> (reversed (static_cast<unsigned> (i), m - 2 * s) << s));
        const int q = 2 * s - 2;
        const int count = 1 << q;
        const std::int64_t swap = at + 4 * coarse;
        // Swap pairs fill the list from the front and indices equal to their own reversal fill it
        // from the back; k = 0 is left out. For q = 10 there are 496 pairs and 31 nonzero
        // palindromes, so both cursors meet at slot 992, which receives a zero.
        int front = 0, back = count - 1;
        for (int k = 1; k < count; ++k)
        {
            const int r = static_cast<int> (reversed (static_cast<unsigned> (k), q));
            if (k < r)
            {
                word (swap + 4 * front++, std::int32_t { 4 * k });
                word (swap + 4 * front++, std::int32_t { 4 * r });
            }
            else if (k == r)
                word (swap + 4 * back--, std::int32_t { 4 * k });
        }
        EXPECT_EQ (front, back) << "one slot between the pairs and the palindromes";
        word (swap + 4 * front, std::int32_t { 0 });
        word (swap + 4 * count, std::int32_t { 0 });
        return roundUp64 (swap + 4 * (count + 1));
    }

    // Lays out one group of records for each pass after the first two bits. The records fill 32
    // bytes less than the 8 << m reserved, and that tail is never visited, so its content is not
    // compared.
    std::int64_t twiddles (int m, std::int64_t at)
    {
        if (m <= 3)
            return at;
        std::int64_t offset = at;
        int done = 2;
        long long span = 4;
        while (done < m)
        {
            // Radix-4 passes come first, until the remaining bits are a multiple of 3, and radix-8
            // passes finish. For m = 7 the five remaining bits become a 4 and then an 8.
            const int radix = (m - done) % 3 != 0 ? 4 : 8;
            const int bits = radix == 4 ? 2 : 3;
            span <<= bits;
            done += bits;
            for (long long j0 = 0; j0 < span / radix; j0 += 4)
                for (long long p = 1; p < radix; ++p, offset += 32)
                    record (offset, p, j0, span);
        }
        EXPECT_EQ (offset, at + (8ll << m) - 32) << "twiddles of m " << m;
        return at + (8ll << m);
    }

    // Twiddles for the passes that combine 2^y sub-transforms of length a = 2^d, stored block by
    // block so that the passes over one group of columns lie together.
    std::int64_t columnTable (int m, std::int64_t at)
    {
        const int y = splitBitsOf (shape, m);
        const int d = m - y;
        const long long a = 1ll << d;
        const long long columns = 1ll << (blockBitsOf (shape, m) - y);
        struct Pass
        {
            int radix;
            long long span, before;
            bool last;
        };
        std::vector<Pass> passes;
        long long before = 1;
        for (int j = d; j < m;)
        {
            const int left = m - j;
            // Splits of 4, 6 and 8 bits become radices 4-4, 4-4-4 and 8-8-4, so the last pass is
            // radix 4 in each case.
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const int bits = radix == 4 ? 2 : 3;
            passes.push_back ({ radix, 1ll << (j + bits), before, j + bits == m });
            before *= radix;
            j += bits;
        }
        std::int64_t offset = at;
        for (long long c0 = 0; c0 < a; c0 += columns)
            for (const auto& pass : passes)
            {
                // The last pass stores only half of its k values and only the powers 1 and 2,
                // which makes the table shorter than its reservation.
                const long long kCount = pass.last ? pass.before / 2 : pass.before;
                const long long powers = pass.last ? 2 : pass.radix - 1;
                for (long long k = 0; k < kCount; ++k)
                    for (long long l = 0; l < columns / 4; ++l)
                        for (long long p = 1; p <= powers; ++p, offset += 32)
                            record (offset, p, c0 + 4 * l + k * a, pass.span);
            }
        EXPECT_LE (offset - at, 8ll << (m - 1)) << "column table of m " << m << " fits its reservation";
        // The next table follows the full reservation, not the last record. For class 2 and m = 18
        // the records take 917504 of 1048576 bytes.
        return at + (8ll << (m - 1));
    }

    // Peels off split bits until the sub-transform fits leafLimit, and places the inner tables
    // first. Class 2 with m = 26 goes to 18 and then 14: the leaf twiddles come first, then
    // columns[1], then columns[0].
    std::int64_t level (int m, int depth, std::int64_t at, ExpectedPlan& e)
    {
        const int d = m - splitBitsOf (shape, m);
        std::int64_t position = at;
        if (d <= shape.leafLimit)
        {
            e.twiddles = at;
            position = twiddles (d, at);
            e.workBytes = 8 << d;
        }
        else
            position = level (d, depth + 1, at, e);
        e.columns[depth] = position;
        // The buffer must hold both the leaf transform and the largest column block met on the way
        // out of the recursion, at 8 bytes per complex value.
        e.workBytes = std::max (e.workBytes, 8 << blockBitsOf (shape, m));
        return columnTable (m, position);
    }

    /** Entry e (0-based) of a split table whose angle is k: pairs or groups of four by class. */
    void splitEntry (std::int64_t at, long long e, float re, float im)
    {
        // Entry 5 lands at bytes 36 and 52 in groups of four, and at 40 and 44 in pairs.
        if (shape.quadSplitSplitTables)
        {
            word (at + 32 * (e / 4) + 4 * (e % 4), re);
            word (at + 32 * (e / 4) + 16 + 4 * (e % 4), im);
        }
        else
        {
            word (at + 8 * e, re);
            word (at + 8 * e + 4, im);
        }
    }

    std::int64_t split (std::int64_t at, bool forward)
    {
        const long long n = 1ll << order;
        const bool twoLevel = order >= shape.twoLevelSplitOrder;
        // A two-level table holds 1024 fine steps plus a coarse part instead of one entry for each
        // of the n / 4 angles.
        const long long entries = twoLevel ? 1024 : n / 4;
        for (long long e = 0; visit && e < entries; ++e)
        {
            // Neighbouring angles are swapped: k runs 2, 1, 4, 3 and so on, and angle 0 is not
            // stored.
            const long long k = e % 2 == 0 ? e + 2 : e;
            const auto w = readSource (source, k, n);
            // Only the single-level forward table has the factor one half folded in. The imaginary
            // part is computed in double and rounded once, because float arithmetic could differ
            // in the last bit and fail the exact comparison.
            if (forward && ! twoLevel)
                splitEntry (at, e, 0.5f * w.first, static_cast<float> (0.5 - 0.5 * static_cast<double> (w.second)));
            else
                splitEntry (at, e, w.first, -w.second);
        }
        if (! twoLevel)
            return roundUp64 (at + 8 * entries);
        // The coarse part starts right after the 8192 bytes of fine entries, in steps of 1024
        // angles. It is stored as plain pairs even for the class that groups its fine entries by
        // four.
        for (long long c = 0; visit && c < n / 4096; ++c)
        {
            const auto w = readSource (source, 1024 * c, n);
            word (at + 8192 + 8 * c, w.first);
            word (at + 8192 + 8 * c + 4, -w.second);
        }
        return roundUp64 (at + 8 * (1024 + n / 4096));
    }
};

/** A plan of one class built into a block of exactly specBytes at a misalignment, with an init
    buffer of exactly initBytes; both inside guards. */
struct GuardedPlan
{
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    std::unique_ptr<GuardedBuffer> memory, init;
    RealFftSpec* spec = nullptr;
    VectorStatus status = ok;

    // If the size query fails, the buffers and spec stay null and status holds the error, so
    // callers must check status before using base or wordAt.
    GuardedPlan (const QuadShape& shape, int order, int flag, std::size_t offset, std::size_t initOffset = 0)
    {
        status = shape.getSize (order, flag, 0, &specBytes, &initBytes, &workBytes);
        if (status != ok)
            return;
        memory = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (specBytes), offset);
        init = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (initBytes), initOffset);
        // Init receives a null buffer when the query asks for no init bytes, and it reports
        // through spec where in the block the plan begins.
        status = shape.init (&spec, order, flag, 0, memory->bytes(), initBytes > 0 ? init->bytes() : nullptr);
    }

    const std::uint8_t* base() const { return reinterpret_cast<const std::uint8_t*> (spec); }
    std::uint32_t wordAt (std::int64_t offset) const
    {
        std::uint32_t bits;
        std::memcpy (&bits, base() + offset, 4);
        return bits;
    }
};

inline std::int64_t offsetOrNone (const RealFftSpec* spec, const void* table) { return table == nullptr ? -1 : offsetIn (spec, table); }

struct QuadRow
{
    int cls;
    int order;
    int flag;
    std::size_t offset;
};

inline std::string nameOf (const QuadRow& row)
{
    return "class " + std::to_string (row.cls) + " order " + std::to_string (row.order) + " flag " + std::to_string (row.flag)
           + " offset " + std::to_string (row.offset);
}

/** Compares a built plan with its model: every written word, every table pointer, workBytes. */
inline void expectPlanMatchesModel (const QuadRow& row, const GuardedPlan& plan)
{
    const auto& shape = quadShape (row.cls);
    long long mismatches = 0;
    std::string first;
    QuadPlanModel model (shape, row.order, [&] (std::int64_t offset, std::uint32_t bits) {
        const auto actual = plan.wordAt (offset);
        // The counter advances only on a mismatch, so the message describes the first one while
        // the total is still reported.
        if (actual != bits && mismatches++ == 0)
            first = "byte " + std::to_string (offset) + ": " + std::to_string (actual) + " instead of " + std::to_string (bits);
    });
    const auto e = model.walk();
    EXPECT_EQ (mismatches, 0) << nameOf (row) << ", first at " << first;
    // The plan may begin some bytes into its block, so those skipped bytes are taken off the
    // reserved size before the comparison.
    EXPECT_LE (e.end, static_cast<std::int64_t> (plan.specBytes) - (reinterpret_cast<std::uint8_t*> (plan.spec) - plan.memory->bytes()))
        << nameOf (row) << ": the size query reserves the tables";
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->bitReverseTable), e.bitReverse) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->twiddleTable), e.twiddles) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->forwardPostprocessTable), e.forwardSplit) << nameOf (row);
    EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->inversePreprocessTable), e.inverseSplit) << nameOf (row);
    for (int depth = 0; depth < 3; ++depth)
    {
        EXPECT_EQ (offsetOrNone (plan.spec, plan.spec->columnTwiddles[depth]), e.columns[depth]) << nameOf (row) << " depth " << depth;
        EXPECT_EQ (plan.spec->firstFactorTwiddles[depth], nullptr) << nameOf (row);
    }
    EXPECT_EQ (plan.spec->blockTwiddleTable, nullptr) << nameOf (row);
    EXPECT_EQ (plan.spec->outerBlockTwiddleTable, nullptr) << nameOf (row);
    EXPECT_EQ (plan.spec->workBytes, e.workBytes) << nameOf (row);
    // The size query adds 64 bytes to a nonzero work size: order 7 has 8 << 6 = 512 in the plan
    // and 576 from the query.
    EXPECT_EQ (plan.workBytes, e.workBytes > 0 ? e.workBytes + 64 : 0) << nameOf (row) << ": size query and plan agree";
}
} // namespace tmvtest::fft::plan
