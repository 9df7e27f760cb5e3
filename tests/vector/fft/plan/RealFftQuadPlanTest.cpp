/*
 * Checks the plans of classes 2 to 4 in three ways: against a model that walks the layout rules,
 * against fixed offsets and sizes, and against each other or class 1 where the tables hold the
 * same angles. A guarded plan asks for the sizes, allocates and runs init, and the tests then read
 * its header and words. Later tests cover placement, rebuilding in used memory, two builds at
 * once, failure statuses and the refusal of plans that another class built. Tests that force a
 * processor class set it back before asserting, as that setting is shared.
 */
#include "RealFftPlanModel.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/dispatch/RealFft.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
using namespace tmvtest::fft;
using namespace tmvtest::fft::plan;

// Plans of classes 2-4. Each row drives the class's own realFftInit directly: the builders are
// plain code, so a class this processor lacks is still checked. The expected plan is derived from
// the layout rules (RealFftPlanModel.h) with the test's own sine source; only the bytes the rules
// say are written are compared.

TEST (RealFftPlan, Classes2To4TablesMatchTheirLayoutBitForBit)
{
    // The placement changes from row to row, so a misaligned block is tested without a further
    // loop. Order 5 of class 2 gives (85 + 2) % 64 = 23 for the plan and 63 - 23 = 40 for the init
    // block.
    std::vector<QuadRow> rows;
    for (int cls = 2; cls <= 4; ++cls)
        for (int order = 0; order <= 24 && order <= fftOrderCap(); ++order)
            rows.push_back ({ cls, order, 2, static_cast<std::size_t> ((order * 17 + cls) % 64) });
    for (const auto& row : rows)
    {
        GuardedPlan plan (quadShape (row.cls), row.order, row.flag, row.offset, 63 - row.offset);
        ASSERT_EQ (plan.status, ok) << nameOf (row);
        expectPlanMatchesModel (row, plan);
        // The model comparison covers the words that should be written; the guards cover what lies
        // outside both blocks.
        EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
        EXPECT_TRUE (plan.init->intact()) << nameOf (row);
    }
}

// Runs the four flags on orders from different layouts: tiny plans, ones with twiddle tables and,
// where the cap allows, blocked ones.
TEST (RealFftPlan, Classes2To4HeaderPerFlag)
{
    // Flag value with the two direction switches it must produce in the header.
    struct FlagRow
    {
        int flag, scaleForward, scaleInverse;
    };
    const FlagRow flags[] = { { 1, 1, 0 }, { 2, 0, 1 }, { 4, 1, 1 }, { 8, 0, 0 } };
    for (int cls = 2; cls <= 4; ++cls)
        for (int order : { 0, 4, 5, 7, 11, 16, 17, 19 })
            for (const auto& f : flags)
            {
                const QuadRow row { cls, order, f.flag, 0 };
                if (order > fftOrderCap())
                    continue;
                GuardedPlan plan (quadShape (cls), order, f.flag, 0);
                ASSERT_EQ (plan.status, ok) << nameOf (row);
                const auto* spec = plan.spec;
                EXPECT_EQ (spec->kind, 6u) << nameOf (row);
                EXPECT_EQ (spec->order, order) << nameOf (row);
                EXPECT_EQ (spec->scaleForward, f.scaleForward) << nameOf (row);
                EXPECT_EQ (spec->scaleInverse, f.scaleInverse) << nameOf (row);
                const double n = static_cast<double> (1 << order);
                // clang-format off
                const float scale = f.flag == 8 ? 0.0f : f.flag == 4 ? static_cast<float> (1.0 / std::sqrt (n)) : 1.0f / static_cast<float> (n);
                // clang-format on
                EXPECT_EQ (bitsOf (spec->scale), bitsOf (scale)) << nameOf (row);
                EXPECT_EQ (spec->reservedWord, 0u) << nameOf (row);
                // The class byte lets a transform tell its own plans from those of another class
                // whose tables are laid out differently.
                for (int b = 0; b < 16; ++b)
                    EXPECT_EQ (spec->reservedBytes[b], b == realFftPlanClassByte ? cls + 1 : 0) << nameOf (row) << " byte " << b;
                // Up to order 6 no work memory is needed. Above that it is 8 bytes for each of the
                // N / 2 complex points, so order 7 needs 4 << 7 = 512.
                const int inCache = order <= 6 ? 0 : 4 << order;
                // Beyond this order the transform is split into columns and the work size follows
                // from the split, which the next test lists.
                if (order <= quadShape (cls).lastInCacheOrder)
                {
                    EXPECT_EQ (spec->workBytes, inCache) << nameOf (row);
                }
            }
}

TEST (RealFftPlan, Classes2To4WorkBytesOfTheBlockedOrders)
{
    // Orders 19 .. 29; class 3 from order 17.
    const int classes2And4[] = { 131072, 262144, 131072, 131072, 131072, 262144, 524288, 1048576, 131072, 262144, 131072 };
    const int class3[] = { 32768, 65536, 131072, 131072, 131072, 131072, 131072, 262144, 131072, 131072, 131072, 131072, 131072 };
    for (int cls = 2; cls <= 4; ++cls)
    {
        // Index 0 of a list belongs to the first order at which that class splits into columns.
        const int first = cls == 3 ? 17 : 19;
        for (int order = first; order <= 29; ++order)
        {
            const int expected = cls == 3 ? class3[order - first] : classes2And4[order - first];
            // The model derives the same figure from the decomposition rules without building.
            ExpectedPlan e;
            // The model runs without a callback here, so it derives sizes but reports no words.
            // Above order 24 just the size query is checked, which needs no plan memory.
            if (order <= 24)
            {
                QuadPlanModel model (quadShape (cls), order, nullptr);
                e = model.walk();
                EXPECT_EQ (e.workBytes, expected) << "class " << cls << " order " << order;
            }
            std::int32_t specBytes, initBytes, workBytes;
            ASSERT_EQ (quadShape (cls).getSize (order, 2, 0, &specBytes, &initBytes, &workBytes), ok);
            // The query reports 64 bytes more than the plan records. For class 3 at order 18 that
            // is 65536 + 64 = 65600.
            EXPECT_EQ (workBytes, expected + 64) << "class " << cls << " order " << order;
        }
    }
}

// Pins offsets at the sizes where the layout changes form: the first twiddle tables, the first
// column split, the two-level index and the two-level split tables.
TEST (RealFftPlan, Classes2To4OffsetsOfTheListedOrders)
{
    for (int cls = 2; cls <= 4; ++cls)
    {
        const QuadRow row5 { cls, 5, 2, 0 };
        GuardedPlan p5 (quadShape (cls), 5, 2, 0);
        ASSERT_EQ (p5.status, ok);
        // Eight pairs take 64 bytes, so the inverse table follows directly at 256.
        EXPECT_EQ (offsetIn (p5.spec, p5.spec->forwardPostprocessTable), 192) << nameOf (row5);
        EXPECT_EQ (offsetIn (p5.spec, p5.spec->inversePreprocessTable), 256) << nameOf (row5);
        // k = 8 = N/4 is entry 6 (order 2, 1, 4, 3, 6, 5, 8, 7): pair 6, or group 1 lane 2.
        const int re = cls == 3 ? 8 + 2 : 12, im = cls == 3 ? 8 + 6 : 13;
        EXPECT_EQ (bitsOf (p5.spec->forwardPostprocessTable[re]), 0u) << nameOf (row5);
        EXPECT_EQ (bitsOf (p5.spec->forwardPostprocessTable[im]), 0u) << nameOf (row5);
        EXPECT_EQ (bitsOf (p5.spec->inversePreprocessTable[re]), 0u) << nameOf (row5);
        // At a quarter circle the inverse entry is the cosine 0 and the negated sine -1.
        EXPECT_EQ (p5.spec->inversePreprocessTable[im], -1.0f) << nameOf (row5);
        EXPECT_EQ (p5.spec->workBytes, 0);

        // Order 7 has 17 index words from 144, then 8 * 64 bytes of twiddles from 256, then 32
        // split pairs in 256 bytes, which gives 768 and 1024.
        GuardedPlan p7 (quadShape (cls), 7, 2, 0);
        ASSERT_EQ (p7.status, ok);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->bitReverseTable), 144);
        EXPECT_EQ (p7.spec->bitReverseTable[16], 0);
        // Entry 1 is twice the 4-bit reversal of 1, so 2 * 8. The closing zero is entry 16.
        EXPECT_EQ (p7.spec->bitReverseTable[1], 16);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->twiddleTable), 256);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->forwardPostprocessTable), 768);
        EXPECT_EQ (offsetIn (p7.spec, p7.spec->inversePreprocessTable), 1024);
        EXPECT_EQ (p7.spec->workBytes, 512);
    }
    // The rest builds plans of up to order 21, so it needs a cap that allows them.
    if (fftOrderCap() < 21)
        return;
    // The inverse table follows the forward one, so the distance between them is the size of a
    // split table including its padding.
    const auto splitBytes = [] (const GuardedPlan& p) {
        return offsetIn (p.spec, p.spec->inversePreprocessTable) - offsetIn (p.spec, p.spec->forwardPostprocessTable);
    };
    {
        GuardedPlan p18 (quadShape (2), 18, 2, 0), p19 (quadShape (2), 19, 2, 0);
        // N/4 = 65536 pairs for the angles k = 1 .. N/4, as the split step of order 18 reads them.
        EXPECT_EQ (splitBytes (p18), 8 * 65536);
        // Two-level form: 1024 fine pairs and 2^19 / 4096 = 128 coarse ones.
        EXPECT_EQ (splitBytes (p19), 8 * (1024 + 128));
        EXPECT_EQ (p18.spec->columnTwiddles[0], nullptr);
        // Class 2 is still unsplit at order 18, so the work area is the full 4 << 18 bytes.
        EXPECT_EQ (p18.spec->workBytes, 1048576);
        EXPECT_NE (p19.spec->columnTwiddles[0], nullptr);
        // Complex order 18 still has a one-level index: 2^16 entries and a closing zero.
        EXPECT_EQ (offsetIn (p19.spec, p19.spec->twiddleTable), roundUp64 (144 + 4 * 65537));
    }
    {
        GuardedPlan p16 (quadShape (3), 16, 2, 0), p17 (quadShape (3), 17, 2, 0), p18 (quadShape (3), 18, 2, 0);
        EXPECT_EQ (p16.spec->columnTwiddles[0], nullptr);
        EXPECT_EQ (offsetIn (p16.spec, p16.spec->twiddleTable), roundUp64 (144 + 4 * 8193));
        // Order 17: one-level index of m 16, then the leaf of inner order 12 (split 4).
        EXPECT_EQ (offsetIn (p17.spec, p17.spec->twiddleTable), roundUp64 (144 + 4 * 16385));
        EXPECT_EQ (offsetIn (p17.spec, p17.spec->columnTwiddles[0]), offsetIn (p17.spec, p17.spec->twiddleTable) + 8 * 4096);
        EXPECT_EQ (splitBytes (p17), 8 * 32768);
        // Order 18: two-level index of 2^(17-10) coarse entries and a 257-slot swap table.
        EXPECT_EQ (offsetIn (p18.spec, p18.spec->twiddleTable), roundUp64 (144 + 4 * (128 + 257)));
        // Coarse entries are the reversed number times the group size: 1 reversed in 7 bits is 64,
        // and class 3 groups by 32.
        EXPECT_EQ (p18.spec->bitReverseTable[1], 64 * 32);
        EXPECT_EQ (splitBytes (p18), 8 * (1024 + 64));
    }
    {
        GuardedPlan p20 (quadShape (4), 20, 2, 0), p21 (quadShape (4), 21, 2, 0);
        // Class 4 keeps one pair per angle up to order 20, where class 2 already stores two
        // levels.
        EXPECT_EQ (splitBytes (p20), 8 * (1 << 18));
        EXPECT_EQ (splitBytes (p21), 8 * (1024 + 512));
        // The same 7-bit reversal as for class 3, but with groups of 64.
        EXPECT_EQ (p20.spec->bitReverseTable[1], 64 * 64);
        // Two-level tables hold the same unscaled values for both directions.
        for (int i = 0; i < 2 * (1024 + 512); ++i)
            ASSERT_EQ (bitsOf (p21.spec->forwardPostprocessTable[i]), bitsOf (p21.spec->inversePreprocessTable[i])) << "index " << i;
    }
}

// Checks the structure of the two-level index without a stored copy: the coarse part must be a
// permutation, and the swap part must list proper reversal pairs, a zero, the self-reversed
// positions and a zero.
TEST (RealFftPlan, Classes2To4SwapTablesOfTheirBlocks)
{
    struct SwapRow
    {
        int cls;
        int m;
        int groupBits;
        // A 10-bit reversal has 2^5 = 32 palindromes, 31 without zero, and (1024 - 32) / 2 = 496
        // swaps. With 8 bits it is 15 palindromes and (256 - 16) / 2 = 120 swaps.
        int pairs, palindromes;
    };
    // A 4096-point block (10-bit reversal, 1025 slots), and class 3's 1024-point block (8 bits, 257).
    const SwapRow rows[] = { { 2, 19, 6, 496, 31 }, { 4, 21, 6, 496, 31 }, { 3, 17, 5, 120, 15 }, { 3, 20, 5, 120, 15 } };
    for (const auto& row : rows)
    {
        const auto build = row.cls == 2   ? class2::realFftBuildTwoLevelBitReverse
                           : row.cls == 3 ? class3::realFftBuildTwoLevelBitReverse
                                          : class4::realFftBuildTwoLevelBitReverse;
        // The group bits are taken off both ends of the index, and the bits left in the middle
        // select the coarse entry: for m = 19 and 6 group bits, 2^7 = 128.
        const int coarse = 1 << (row.m - 2 * row.groupBits);
        // The swap part reverses 2 * groupBits - 2 bits and needs one slot more than it has
        // positions, because zero is not listed but two end marks are.
        const int slots = (1 << (2 * row.groupBits - 2)) + 1;
        GuardedBuffer buffer (static_cast<std::size_t> (roundUp64 (4 * (coarse + slots))), 0);
        auto* end = build (row.m, row.groupBits, buffer.bytes());
        const std::string name = "class " + std::to_string (row.cls) + " m " + std::to_string (row.m);
        EXPECT_EQ (end - buffer.bytes(), roundUp64 (4 * (coarse + slots))) << name;
        EXPECT_TRUE (buffer.intact()) << name;
        const auto* table = reinterpret_cast<const std::int32_t*> (buffer.bytes());
        std::vector<bool> seen (static_cast<std::size_t> (coarse), false);
        for (int i = 0; i < coarse; ++i)
        {
            ASSERT_EQ (table[i] % (1 << row.groupBits), 0) << name << " coarse " << i;
            const int r = table[i] >> row.groupBits;
            // Rejects a value that is out of range or already taken, so after the loop the coarse
            // entries are known to be a permutation.
            ASSERT_TRUE (r >= 0 && r < coarse && ! seen[static_cast<std::size_t> (r)]) << name << " coarse " << i;
            seen[static_cast<std::size_t> (r)] = true;
        }
        const auto* swap = table + coarse;
        const int q = 2 * row.groupBits - 2;
        for (int i = 0; i < row.pairs; ++i)
        {
            // Stored values are positions times 4, so dividing gives back the position whose bits
            // are reversed.
            const int k = swap[2 * i] / 4, r = swap[2 * i + 1] / 4;
            ASSERT_LT (k, r) << name << " pair " << i;
            ASSERT_EQ (static_cast<int> (reversed (static_cast<unsigned> (k), q)), r) << name << " pair " << i;
        }
        // The first zero ends the swaps. Position 0 cannot occur as an entry, so the mark is
        // unambiguous.
        EXPECT_EQ (swap[2 * row.pairs], 0) << name;
        for (int i = 2 * row.pairs + 1; i < slots - 1; ++i)
        {
            const int k = swap[i] / 4;
            ASSERT_GT (k, 0) << name << " slot " << i;
            ASSERT_EQ (static_cast<int> (reversed (static_cast<unsigned> (k), q)), k) << name << " slot " << i;
            // The first palindrome has just the end mark before it, so the comparison starts with
            // the second.
            if (i > 2 * row.pairs + 1)
            {
                ASSERT_GT (swap[i - 1], swap[i]) << name << ": palindromes from the back, smallest last";
            }
        }
        // What remains of the slots after the swaps and the two end marks: 1025 - 2 - 992 = 31.
        EXPECT_EQ (slots - 2 - 2 * row.pairs, row.palindromes) << name;
        EXPECT_EQ (swap[slots - 1], 0) << name;
    }
}

/** Visits the words both plans must hold: the class-2 model's written words. */
void expectPlansAgree (const QuadRow& row, const GuardedPlan& a, const GuardedPlan& b, const QuadShape& modelShape)
{
    // Mismatches are counted and reported once with the first position; an assertion per word
    // could flood the output for a large plan.
    long long mismatches = 0;
    std::string first;
    // The model supplies the offsets and its value is ignored. Padding, which no layout rule
    // fills, is thus left out of the comparison.
    QuadPlanModel model (modelShape, row.order, [&] (std::int64_t offset, std::uint32_t) {
        // The increment sits behind the &&, so it counts differing words, and its old value is 0
        // just for the first of them.
        if (a.wordAt (offset) != b.wordAt (offset) && mismatches++ == 0)
            first = "byte " + std::to_string (offset);
    });
    model.walk();
    EXPECT_EQ (mismatches, 0) << nameOf (row) << ", first at " << first;
    // The two plans lie at different addresses, so their table pointers are compared as offsets
    // from the own header.
    const void* tablesA[] = { a.spec->bitReverseTable, a.spec->twiddleTable, a.spec->forwardPostprocessTable, a.spec->inversePreprocessTable,
                              a.spec->columnTwiddles[0], a.spec->columnTwiddles[1], a.spec->columnTwiddles[2] };
    const void* tablesB[] = { b.spec->bitReverseTable, b.spec->twiddleTable, b.spec->forwardPostprocessTable, b.spec->inversePreprocessTable,
                              b.spec->columnTwiddles[0], b.spec->columnTwiddles[1], b.spec->columnTwiddles[2] };
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ (offsetOrNone (a.spec, tablesA[t]), offsetOrNone (b.spec, tablesB[t])) << nameOf (row) << " table " << t;
    EXPECT_EQ (a.spec->workBytes, b.spec->workBytes) << nameOf (row);
    EXPECT_EQ (bitsOf (a.spec->scale), bitsOf (b.spec->scale)) << nameOf (row);
}

// The two classes share a layout except at orders 19 and 20. Elsewhere the words, offsets, work
// size and scale must match.
TEST (RealFftPlan, Class2AndClass4PlansAgreeWhereTheirShapesDo)
{
    for (int order = 0; order <= 24 && order <= fftOrderCap(); ++order)
    {
        const QuadRow row { 4, order, 4, 0 };
        GuardedPlan two (quadShape (2), order, 4, 0), four (quadShape (4), order, 4, 0);
        ASSERT_EQ (two.status, ok);
        ASSERT_EQ (four.status, ok);
        // At these orders only the sizes of the split tables are compared, since every later
        // offset depends on them.
        if (order == 19 || order == 20)
        {
            // Class 2's split tables are two-level from order 19, class 4's from 21.
            EXPECT_NE (offsetIn (two.spec, two.spec->inversePreprocessTable) - offsetIn (two.spec, two.spec->forwardPostprocessTable),
                       offsetIn (four.spec, four.spec->inversePreprocessTable) - offsetIn (four.spec, four.spec->forwardPostprocessTable));
            continue;
        }
        expectPlansAgree (row, two, four, quadShape (2));
    }
}

/** (re, im) of split-table entry e, decoded from its class's layout. */
std::pair<float, float> splitEntryOf (const float* table, long long e, bool quadSplit)
{
    // Groups of four keep the first values together and then the second values. Entry 6 lies at
    // floats 8 + 2 and 8 + 4 + 2, while in pair layout it lies at 12 and 13.
    if (quadSplit)
        return { table[8 * (e / 4) + e % 4], table[8 * (e / 4) + 4 + e % 4] };
    return { table[2 * e], table[2 * e + 1] };
}

// Compares values across layouts: class 3's grouped split entries and class 2's pairs are decoded
// to the same entry number first.
TEST (RealFftPlan, Class3TablesDecodeToTheClass2AndClass1Values)
{
    const auto* classOne = realFftClassOf (1);
    if (classOne == nullptr)
        GTEST_SKIP() << "class 1 not supported here";
    const auto& class1Plans = *classOne;
    for (int order = 5; order <= 24 && order <= fftOrderCap(); ++order)
    {
        const QuadRow row { 3, order, 2, 0 };
        GuardedPlan two (quadShape (2), order, 2, 0), three (quadShape (3), order, 2, 0);
        BuiltPlan one (class1Plans, order, 2);
        ASSERT_EQ (one.status, ok);
        const long long n = 1ll << order;
        // First orders at which the split tables turn two-level. Order 18 is the one where classes
        // 2 and 3 differ in form.
        const bool twoLevel2 = order >= 19, twoLevel3 = order >= 18, twoLevel1 = order >= 19;
        for (int direction = 0; direction < 2; ++direction)
        {
            const float* t2 = direction == 0 ? two.spec->forwardPostprocessTable : two.spec->inversePreprocessTable;
            const float* t3 = direction == 0 ? three.spec->forwardPostprocessTable : three.spec->inversePreprocessTable;
            const float* t1 = direction == 0 ? one.spec->forwardPostprocessTable : one.spec->inversePreprocessTable;
            // Where both are one-level, or both two-level, every entry; at class 3's first two-level
            // order the fine part against class 2's inverse one-level entries of the same angles.
            const bool comparable = twoLevel2 == twoLevel3 || direction == 1;
            // In two-level form just the 1024 fine entries are decoded here. The coarse part has
            // its own loop below.
            const long long entries = twoLevel3 ? 1024 : n / 4;
            for (long long e = 0; comparable && e < entries; ++e)
            {
                const auto a = splitEntryOf (t2, e, false);
                const auto b = splitEntryOf (t3, e, true);
                ASSERT_EQ (bitsOf (a.first), bitsOf (b.first)) << nameOf (row) << " direction " << direction << " entry " << e;
                ASSERT_EQ (bitsOf (a.second), bitsOf (b.second)) << nameOf (row) << " direction " << direction << " entry " << e;
            }
            // The coarse part starts at float 2048 and is stored as pairs in both classes, so it
            // is compared without decoding.
            if (twoLevel2 && twoLevel3)
                for (long long c = 0; c < n / 4096; ++c)
                {
                    ASSERT_EQ (bitsOf (t2[2048 + 2 * c]), bitsOf (t3[2048 + 2 * c])) << nameOf (row) << " coarse " << c;
                    ASSERT_EQ (bitsOf (t2[2049 + 2 * c]), bitsOf (t3[2049 + 2 * c])) << nameOf (row) << " coarse " << c;
                }
            // Class 1 stores the same angles in class 3's layout (its zeros may be negative).
            if (twoLevel1 == twoLevel2)
                for (long long e = 0; e < (twoLevel2 ? 1024 : n / 4); ++e)
                {
                    const auto a = splitEntryOf (t2, e, false);
                    const auto b = splitEntryOf (t1, e, true);
                    ASSERT_TRUE (a.first == b.first && a.second == b.second) << nameOf (row) << " class 1, entry " << e;
                }
        }
        if (order >= 7 && order <= 16)
        {
            const std::int64_t bytes = 8ll << (order - 1);
            // Both classes use the same twiddle records at these orders. The final 32 bytes of the
            // area are left out of the comparison.
            EXPECT_EQ (std::memcmp (two.spec->twiddleTable, three.spec->twiddleTable, static_cast<std::size_t> (bytes - 32)), 0) << nameOf (row);
        }
    }
}

// Covers what the other tests hold fixed: where the blocks lie, what the memory held before, and
// whether another build runs at the same time.
TEST (RealFftPlan, Classes2To4PlacementReinitAndThreads)
{
    std::vector<QuadRow> rows;
    for (int cls = 2; cls <= 4; ++cls)
        for (int order : { 4, 5, 7, 11, 12, 17, 19, 20 })
            for (std::size_t offset = 0; offset < 64; offset += order <= 12 ? 1 : 21)
                if (order <= fftOrderCap())
                    rows.push_back ({ cls, order, 1, offset });
    for (const auto& row : rows)
    {
        // Because 7 is odd, the init offset also takes 64 different values while the plan offset
        // does, in a different order.
        GuardedPlan plan (quadShape (row.cls), row.order, row.flag, row.offset, (row.offset * 7) % 64);
        ASSERT_EQ (plan.status, ok) << nameOf (row);
        EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
        EXPECT_TRUE (plan.init->intact()) << nameOf (row);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plan.spec) % 64, 0u) << nameOf (row);
        EXPECT_LT (reinterpret_cast<std::uint8_t*> (plan.spec) - plan.memory->bytes(), 64) << nameOf (row);
    }

    for (int cls = 2; cls <= 4; ++cls)
    {
        const int order = std::min (17, fftOrderCap());
        const QuadRow row { cls, order, 2, 0 };
        GuardedPlan first (quadShape (cls), order, 2, 5);
        ASSERT_EQ (first.status, ok);
        // Rebuild into the same block after another order was built there.
        GuardedPlan again (quadShape (cls), order, 2, 5);
        RealFftSpec* other = nullptr;
        std::vector<std::uint8_t> init (static_cast<std::size_t> (again.initBytes));
        // Order 9 leaves its header and tables in the block, so a word that the rebuild of the
        // larger order fails to write shows up as a difference from the first plan.
        ASSERT_EQ (quadShape (cls).init (&other, 9, 8, 0, again.memory->bytes(), init.data()), ok);
        ASSERT_EQ (quadShape (cls).init (&again.spec, order, 2, 0, again.memory->bytes(), init.data()), ok);
        expectPlansAgree (row, first, again, quadShape (cls));

        // Two plans built at once on two threads.
        GuardedPlan a (quadShape (cls), order, 8, 0), b (quadShape (cls), order, 8, 0);
        RealFftSpec* specA = nullptr;
        RealFftSpec* specB = nullptr;
        // Each thread has its own plan block, init buffer and output pointer, so a difference
        // could come only from state the builder shares between calls.
        std::vector<std::uint8_t> initA (static_cast<std::size_t> (a.initBytes)), initB (static_cast<std::size_t> (b.initBytes));
        std::thread ta ([&] { quadShape (cls).init (&specA, order, 2, 0, a.memory->bytes(), initA.data()); });
        std::thread tb ([&] { quadShape (cls).init (&specB, order, 2, 0, b.memory->bytes(), initB.data()); });
        // Both joins must come before the pointers are read, as the threads write them.
        ta.join();
        tb.join();
        a.spec = specA;
        b.spec = specB;
        // The first plan is checked against the model and the second against the first, which
        // covers both.
        expectPlanMatchesModel (row, a);
        expectPlansAgree (row, a, b, quadShape (cls));
    }
}

// The tests must come in the order output pointer, order, plan memory, flag, init buffer,
// whichever class is called. The second row breaks four rules and has to report the order.
TEST (RealFftPlan, Classes2To4StatusesInTheirOrderAndWhatAFailureLeaves)
{
    struct Row
    {
        bool nullOut;
        int order;
        bool nullMemory;
        int flag;
        bool nullInit;
        VectorStatus expected;
    };
    // clang-format off
    const Row rows[] = {
        { true, -1, true, 3, true, nullPointer },    { false, -1, true, 3, true, badFftOrder },
        { false, 31, false, 2, false, badFftOrder }, { false, 30, false, 2, false, badFftOrder },
        { false, 10, true, 3, true, nullPointer },   { false, 10, false, 3, true, badFftFlag },
        { false, 4, false, 0, true, badFftFlag },    { false, 11, false, 2, true, nullPointer },
        { false, 20, false, 4, true, nullPointer },  { false, 10, false, 2, true, ok },
    };
    // clang-format on
    for (int cls = 2; cls <= 4; ++cls)
        for (std::size_t i = 0; i < std::size (rows); ++i)
        {
            const auto& row = rows[i];
            const std::string name = "class " + std::to_string (cls) + " row " + std::to_string (i);
            // Enough for order 10, the one row that succeeds; the others fail before they build
            // tables.
            std::vector<std::uint8_t> memory (1 << 16, 0x5A);
            std::vector<std::uint8_t> init (1 << 16);
            RealFftSpec* sentinel = reinterpret_cast<RealFftSpec*> (memory.data() + 7);
            RealFftSpec* spec = sentinel;
            const auto status = quadShape (cls).init (row.nullOut ? nullptr : &spec, row.order, row.flag, 99,
                                                      row.nullMemory ? nullptr : memory.data(), row.nullInit ? nullptr : init.data());
            EXPECT_EQ (status, row.expected) << name;
            if (status == ok)
                continue;
            EXPECT_EQ (spec, sentinel) << name;
            auto* header = reinterpret_cast<RealFftSpec*> ((reinterpret_cast<std::uintptr_t> (memory.data()) + 63) & ~std::uintptr_t { 63 });
            // A null pointer status with output and memory present can only mean the init buffer,
            // which is tested after the header was started.
            if (status == badFftFlag || (status == nullPointer && ! row.nullOut && ! row.nullMemory))
            {
                EXPECT_EQ (header->kind, 0u) << name << ": a refused call left a plan the transforms accept";
                EXPECT_EQ (header->order, row.order) << name;
                EXPECT_EQ (header->hint, 99) << name;
            }
            else
            {
                // Covers rows that fail before the header is touched, where the start of the block
                // must keep its fill.
                for (std::size_t b = 0; b < 256; ++b)
                    ASSERT_EQ (memory[b], 0x5A) << name << ": memory written before the argument tests passed";
            }
        }
}

// A plan is tied to the class that built it. The first part crosses the builders of classes 0 to 4
// with each runnable class; the second repeats this through the public entries, where the
// processor class in force picks the code.
TEST (RealFftPlan, TransformsRefuseAPlanOfAnotherClass)
{
    using tmv::vector::testing::processorSupports;
    // Indexed by class number. The loop runs all five builders, even for classes whose transforms
    // this processor cannot run.
    const InitFn inits[] = { class0::realFftInit, class1::realFftInit, class2::realFftInit, class3::realFftInit, class4::realFftInit };
    const auto& withKernels = realFftClassesWithKernels();
    for (int order : { 0, 4, 6, 7, 11, 12 })
        for (int builder = 0; builder < 5; ++builder)
            for (const auto& runner : withKernels)
            {
                const std::string name = "order " + std::to_string (order) + " built by class " + std::to_string (builder) + ", run by "
                                         + runner.name;
                std::vector<std::uint8_t> memory (1 << 20), init (1 << 16);
                RealFftSpec* spec = nullptr;
                ASSERT_EQ (inits[builder](&spec, order, 2, 0, memory.data(), init.data()), ok) << name;
                const std::size_t n = std::size_t { 1 } << order;
                // n + 2 floats: the symmetric inverse reads bins 0 .. N/2 as pairs.
                const auto x = seededNoise (n + 2, 5);
                // NaN marks an output element as untouched, since a plain zero could also be a
                // result.
                std::vector<float> out (n + 2, std::numeric_limits<float>::quiet_NaN());
                const VectorStatus expected = builder == runner.cls ? ok : specMismatch;
                EXPECT_EQ (runner.forward (x.data(), out.data(), spec, nullptr), expected) << name;
                EXPECT_EQ (runner.inverse (x.data(), out.data(), spec, nullptr), expected) << name;
                EXPECT_EQ (runner.inverseFromSymmetric (x.data(), out.data(), spec, nullptr), expected) << name;
                if (expected != ok)
                {
                    for (float v : out)
                        ASSERT_TRUE (std::isnan (v)) << name << ": a refused transform wrote its output";
                }
            }

    // Through the public entries: a plan built under one class, run under each other; every class
    // runs its own code.
    const auto codeOf = [] (int cls) { return tmv::vector::testing::realFftDispatchTarget (static_cast<ProcessorClass> (cls)); };
    // One target per class: no two classes share code, so a plan should be accepted just by the
    // class it was built under.
    const int expectedTargets[numProcessorClasses] = { 0, 1, 2, 3, 4, 5, 6 };
    for (int cls = 0; cls < numProcessorClasses; ++cls)
        EXPECT_EQ (codeOf (cls), expectedTargets[cls]) << "class " << cls;
    for (int built = 0; built < numProcessorClasses; ++built)
        for (int run = 0; run < numProcessorClasses; ++run)
        {
            if (! processorSupports (static_cast<ProcessorClass> (built)) || ! processorSupports (static_cast<ProcessorClass> (run)))
                continue;
            const std::string name = "built under class " + std::to_string (built) + ", run under " + std::to_string (run);
            std::vector<std::uint8_t> memory (1 << 20), init (1 << 16);
            RealFftSpec* spec = nullptr;
            // The class is forced before init and again before the transform, because each call is
            // dispatched by the class in force at that moment.
            tmv::vector::testing::forceProcessorClass (static_cast<ProcessorClass> (built));
            const auto built_ = tmv::vector::realFftInit (&spec, 9, 2, 0, memory.data(), init.data());
            tmv::vector::testing::forceProcessorClass (static_cast<ProcessorClass> (run));
            const auto x = seededNoise (512, 6);
            std::vector<float> out (512);
            const auto status = tmv::vector::realFftForward (x.data(), out.data(), spec, nullptr);
            // Set back before the assertions: a failing ASSERT_EQ returns from the test at once
            // and would leave the forced class in place for later tests.
            tmv::vector::testing::forceProcessorClass (sse2);
            ASSERT_EQ (built_, ok) << name;
            // Compares dispatch targets instead of class numbers, so the expectation would still
            // hold if two classes ran the same code.
            EXPECT_EQ (status, codeOf (built) == codeOf (run) ? ok : specMismatch) << name;
        }
}

// Extends the model comparison to orders 25 to 29, where plans are too large for an ordinary run.
TEST (RealFftPlan, Classes2To4LargestOrdersOptIn)
{
    const char* value = std::getenv ("TMV_FFT_LARGE_ORDERS");
    if (value == nullptr || std::string (value) != "1")
        GTEST_SKIP() << "orders 25-29 need up to 1.1 GB of plan; set TMV_FFT_LARGE_ORDERS=1";
    // One plan at a time; order 29: 1.1 GB of plan and 0.55 GB of init buffer.
    for (int order = 25; order <= 29; ++order)
        for (int cls = 2; cls <= 4; ++cls)
        {
            const QuadRow row { cls, order, 2, 0 };
            // Declared inside the loop, so its memory is released before the next plan is built.
            GuardedPlan plan (quadShape (cls), order, 2, 0);
            ASSERT_EQ (plan.status, ok) << nameOf (row);
            expectPlanMatchesModel (row, plan);
            EXPECT_TRUE (plan.memory->intact()) << nameOf (row);
            if (order == 27 && cls != 3)
            {
                // With two column levels the tables need not lie in order of depth. Here the
                // second level's twiddles come before the first's, so code must follow the
                // pointers and not assume an order.
                EXPECT_LT (plan.spec->columnTwiddles[1], plan.spec->columnTwiddles[0]) << nameOf (row) << ": the depth-1 level lies first";
            }
        }
}
} // namespace
