/*
 * Checks zeroing, setting and copying of float arrays bit for bit in each supported processor
 * class. runTable crosses operations with lengths and byte offsets, and runRow performs one
 * operation, compares each element and then checks the guards around the destination. To reach
 * code that depends on cache sizes, some tests install a fake processor and count how often its
 * cache leaves are queried. Others cover refused arguments, copying an array onto itself, and a
 * length whose byte count exceeds 2 GiB.
 */
#include "vector/VectorTestSupport.h"
#include "vector/base/ProcessorFeatures.h"
#include "vector/kernels/dispatch/VectorLibrary.h"
#include "vector/kernels/entries/ClassImplementations.h"

#include <cstdlib>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
// clang-format off
enum class Op { zero, set, copy };
// Indexed by the numeric value of Op, so the order must follow the enum.
const char* opNames[] = { "vectorZero", "vectorSet", "vectorCopy" };
// clang-format on

void fillRandomBits (GuardedArray& a, std::uint32_t seed)
{
    // Any 32-bit pattern can occur, NaNs included, so a copy that changed bits on the way through
    // a float register would be noticed.
    std::mt19937 rng (seed);
    for (std::size_t i = 0; i < a.size(); ++i)
        a.setBits (i, static_cast<std::uint32_t> (rng()));
}

/** One fill or copy of n elements at the given byte offsets; empty string or the failure. */
std::string runRow (Op op, int n, int dstOffset, int srcOffset, std::uint32_t value)
{
    GuardedArray d (n, dstOffset);
    // Random old contents make a skipped element differ from the expected value.
    fillRandomBits (d, 11u + n + dstOffset);
    // Only a copy needs a source; otherwise the array has no elements and the fill below does
    // nothing.
    GuardedArray s (op == Op::copy ? n : 0, srcOffset);
    fillRandomBits (s, 17u + n + srcOffset);
    tv::VectorStatus status = tv::ok;
    switch (op)
    {
        case Op::zero: status = tv::vectorZero (d.data(), n); break;
        case Op::set: status = tv::vectorSet (floatOf (value), d.data(), n); break;
        case Op::copy: status = tv::vectorCopy (s.data(), d.data(), n); break;
    }
    if (status != tv::ok)
        return "status " + std::to_string (status);
    // The comparison is on raw bits with no exception for NaN or signed zero, because these
    // operations move or store bits and do no arithmetic.
    for (int i = 0; i < n; ++i)
    {
        // clang-format off
        const std::uint32_t expected = op == Op::zero ? 0u : op == Op::set ? value : s.bits (i);
        // clang-format on
        if (d.bits (i) != expected)
            return "index " + std::to_string (i) + ": got " + hexBits (d.bits (i)) + ", expected " + hexBits (expected);
    }
    return d.guardDamage();
}

// One set of lengths and byte offsets to be crossed with each other. The source offsets matter to
// copies only.
struct TableRow
{
    std::vector<int> lengths;
    std::vector<int> dstOffsets;
    std::vector<int> srcOffsets;
};

// All 64 positions within a 64-byte line; three out of four are not multiples of the float size.
std::vector<int> allByteOffsets()
{
    std::vector<int> offsets;
    for (int i = 0; i < 64; ++i)
        offsets.push_back (i);
    return offsets;
}

// Returns the number of failing rows, of which the first 20 are printed; the caller must compare
// it with 0.
int runTable (const std::vector<ProcessorClass>& classes, const TableRow& table, const std::vector<Op>& ops)
{
    // The patterns include -0.0, which equals zero as a float but not in its bits, and a NaN whose
    // quiet bit is clear, which arithmetic on the value could alter.
    const std::uint32_t values[] = { bitsOf (1.5f), bitsOf (-0.0f), 0x7fa12345u, 0x12345678u };
    int failures = 0;
    for (auto cls : classes)
    {
        ClassScope scope (cls);
        for (auto op : ops)
            for (int n : table.lengths)
                for (int dstOffset : table.dstOffsets)
                    for (int srcOffset : (op == Op::copy ? table.srcOffsets : std::vector<int> { 0 }))
                        for (std::size_t v = 0; v < (op == Op::set ? std::size (values) : 1u); ++v)
                        {
                            // Only a set goes through all four values and only a copy through the
                            // source offsets. With 12 source offsets, one length and one
                            // destination offset cost 1 row for zero, 4 for set and 12 for copy.
                            const auto failure = runRow (op, n, dstOffset, srcOffset, values[v]);
                            if (! failure.empty() && ++failures <= 20)
                                ADD_FAILURE() << opNames[static_cast<int> (op)] << " class " << cls << " row {n " << n
                                              << ", dst offset " << dstOffset << ", src offset " << srcOffset << ", value "
                                              << hexBits (values[v]) << "}: " << failure;
                        }
    }
    return failures;
}

/** An Intel processor with leaf-2 descriptor 0xD0 (512 KiB) and leaf-4 caches up to 1 MiB. */
tv::testing::FakeProcessor intelWithCaches (std::uint32_t sharingBits = 0)
{
    tv::testing::FakeProcessor f;
    f.maxLeaf = 4;
    // In CPUID leaf 1 these EDX bits announce MMX, SSE and SSE2.
    f.leaf1.edx = (1u << 23) | (1u << 25) | (1u << 26);
    // The low byte 01 is the leaf's repeat count and not a descriptor; D0 in the next byte is the
    // descriptor.
    f.leaf2.eax = 0x0000D001u;
    // Packs one leaf-4 record. CPUID stores ways, line size and sets each reduced by one, and the
    // size is their product: 16 * 64 * 1024 is 1 MiB for the last cache, 8 * 64 * 64 is 32 KiB for
    // the first two. The partition field stays 0, which means one partition.
    auto cache = [] (std::uint32_t type, std::uint32_t ways, std::uint32_t line, std::uint32_t sets, std::uint32_t sharing) {
        tv::CpuidRecord r;
        r.eax = type | (sharing << 26);
        r.ebx = ((ways - 1) << 22) | (line - 1);
        r.ecx = sets - 1;
        return r;
    };
    // Types 1, 2 and 3 are a data, an instruction and a unified cache.
    f.leaf4[0] = cache (1, 8, 64, 64, sharingBits);
    f.leaf4[1] = cache (2, 8, 64, 64, sharingBits);
    f.leaf4[2] = cache (3, 16, 64, 1024, sharingBits);
    f.leaf4Count = 4;
    return f;
}

// Installs a fake for the length of a block. It passes on a pointer, so the fake must be declared
// before the scope and outlive it. The destructor installs null and not the previous fake, so
// these scopes do not nest; being a destructor, it also runs when an ASSERT leaves the test early.
struct FakeScope
{
    explicit FakeScope (tv::testing::FakeProcessor& f) { tv::testing::installFakeProcessor (&f); }
    ~FakeScope() { tv::testing::installFakeProcessor (nullptr); }
};
} // namespace

TEST (FillCopy, EveryClassExactAtEveryByteOffset)
{
    // Lengths 1 to 33 are covered without a gap; the longer ones stand around multiples of 16 such
    // as 48, 64 and 128, where a vector loop ends with nothing or very little left over.
    std::vector<int> lengths;
    for (int n = 1; n <= 33; ++n)
        lengths.push_back (n);
    for (int n : { 47, 48, 49, 63, 64, 65, 95, 96, 97, 127, 128, 129, 255, 256, 257, 1003 })
        lengths.push_back (n);
    EXPECT_EQ (runTable (supportedClasses(), { lengths, allByteOffsets(), { 0, 1, 2, 3, 4, 7, 8, 12, 16, 31, 33, 60 } },
                         { Op::zero, Op::set, Op::copy }),
               0);
}

// At 4 bytes per float, 4096 and 8192 elements are exactly 16 and 32 KiB, and 524288 is exactly 2
// MiB. Neighbouring lengths put rows on both sides of these limits.
TEST (FillCopy, LargeEveryClassExactAcrossThresholds)
{
    // 16 KiB and 32 KiB (block and string paths of classes 5, 6), 128 KiB .. 2 MiB (streaming gates).
    EXPECT_EQ (runTable (supportedClasses(),
                         { { 4095, 4096, 4097, 8191, 8192, 8193, 32771, 131075, 262147, 524288, 524289 },
                           { 0, 1, 2, 4, 12, 32, 60 },
                           { 0, 3, 4, 16, 44 } },
                         { Op::zero, Op::set, Op::copy }),
               0);
}

TEST (FillCopy, StatusesPointersBeforeLengthsAndNothingWritten)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        for (int n : { 0, -1, 5 })
        {
            // The arrays hold four elements although n can be 5; that length is used only together
            // with a null pointer.
            GuardedArray d (4, 0), s (4, 0);
            const auto nullExpected = tv::nullPointer;
            EXPECT_EQ (tv::vectorZero (nullptr, n), nullExpected) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorSet (1.0f, nullptr, n), nullExpected) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorCopy (nullptr, d.data(), n), nullExpected) << "class " << cls << " n " << n;
            EXPECT_EQ (tv::vectorCopy (s.data(), nullptr, n), nullExpected) << "class " << cls << " n " << n;
            if (n <= 0)
            {
                EXPECT_EQ (tv::vectorZero (d.data(), n), tv::badLength) << "class " << cls << " n " << n;
                EXPECT_EQ (tv::vectorSet (1.0f, d.data(), n), tv::badLength) << "class " << cls << " n " << n;
                EXPECT_EQ (tv::vectorCopy (s.data(), d.data(), n), tv::badLength) << "class " << cls << " n " << n;
            }
            // Neither array is filled, so an untouched destination still shows guardPattern.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (d.bits (i), guardPattern) << "class " << cls << " n " << n << " index " << i;
        }
    }
}

TEST (FillCopy, CopyOntoItselfLeavesBufferUnchanged)
{
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // In bytes, 5000 elements lie between 16 and 32 KiB, 9000 lie above 32 KiB and 300000
        // above 1 MiB, so the copy onto itself is tried in several size ranges.
        for (int n : { 1, 17, 100, 5000, 9000, 300000 })
        {
            GuardedArray a (n, 4);
            fillRandomBits (a, n);
            // Source and destination are the same memory, so the original bits have to be saved
            // first.
            std::vector<std::uint32_t> before (n);
            for (int i = 0; i < n; ++i)
                before[i] = a.bits (i);
            ASSERT_EQ (tv::vectorCopy (a.data(), a.data(), n), tv::ok);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a.bits (i), before[i]) << "class " << cls << " n " << n << " index " << i;
        }
    }
}

// Calls the kernels by class, without selecting one through ClassScope. Each call has a null
// pointer or a length below 1 and must be refused; the null one with length 0 shows that pointers
// are tested first here too.
TEST (FillCopy, CopyKernelOfAvxClassesChecksItsArguments)
{
    float buffer[4] = {};
    EXPECT_EQ (tv::class5::vectorCopyKernel (nullptr, buffer, 4), tv::nullPointer);
    EXPECT_EQ (tv::class6::vectorCopyKernel (buffer, nullptr, 0), tv::nullPointer);
    EXPECT_EQ (tv::class5::vectorCopyKernel (buffer, buffer + 2, 0), tv::badLength);
    EXPECT_EQ (tv::class6::vectorCopyKernel (buffer, buffer + 2, -3), tv::badLength);
}

// The streaming decisions read the (fake) processor's cache descriptors: an Intel fake makes
// the large fills and copies stream on this machine too; the contents must be exact either way.
TEST (FillCopy, LargeStreamingPathsThroughFakeIntelCaches)
{
    // Declared before the scope, which keeps a pointer to it, and read afterwards for its call
    // counts.
    auto fake = intelWithCaches();
    FakeScope scope (fake);
    struct Row
    {
        ProcessorClass cls;
        Op op;
        int n;
        bool asksLeaf2;  // the class 1-4 lookup runs only past the size gate
    };
    // clang-format off
    const Row rows[] = {
        { tv::sse3, Op::zero, 262150, true }, { tv::sse3, Op::zero, 100000, false },
        { tv::sse3, Op::set, 262150, true }, { tv::sse3, Op::set, 262144, false },
        { tv::sse3, Op::copy, 262150, true }, { tv::sse3, Op::copy, 100000, false },
        { tv::ssse3, Op::zero, 262150, true }, { tv::ssse3, Op::set, 262150, true },
        { tv::ssse3, Op::copy, 262150, true }, { tv::ssse3, Op::copy, 32000, false },
        { tv::ssse3Movbe, Op::zero, 262150, true }, { tv::ssse3Movbe, Op::copy, 262150, true },
        { tv::sse41, Op::zero, 262150, true }, { tv::sse41, Op::set, 262150, true },
        { tv::sse41, Op::copy, 262160, true }, { tv::sse41, Op::copy, 200000, false },
    };
    // clang-format on
    for (std::size_t r = 0; r < std::size (rows); ++r)
    {
        const auto& row = rows[r];
        // The fake changes only what CPUID reports; the kernels still execute real instructions,
        // so a class this machine lacks is skipped.
        if (! tv::testing::processorSupports (row.cls))
            continue;
        ClassScope classScope (row.cls);
        for (int offset : { 0, 4, 6 })
        {
            // Call counts add up over the whole test, so each row compares with the count just
            // before it. Offset 6 shows that the decision to ask does not depend on float
            // alignment.
            const int before = fake.calls[2];
            EXPECT_EQ (runRow (row.op, row.n, offset, 8, 0x3f800001u), "") << "row " << r << " offset " << offset;
            EXPECT_EQ (fake.calls[2] > before, row.asksLeaf2) << "row " << r << " offset " << offset;
        }
    }

    // Classes 5 and 6 ask the cache query (leaf 4: 1 MiB) once, on the first fill above 2 MiB.
    for (auto cls : { tv::avx, tv::avx2 })
    {
        if (! tv::testing::processorSupports (cls))
            continue;
        tv::testing::installFakeProcessor (&fake);
        ClassScope classScope (cls);
        // Taken before the exact 2 MiB fill, which must leave it unchanged; the fills one or more
        // floats longer must then raise it.
        const int before = fake.calls[4];
        EXPECT_EQ (runRow (Op::zero, 524288, 0, 0, 0), "") << "class " << cls;
        EXPECT_EQ (fake.calls[4], before) << "class " << cls << ": exactly 2 MiB stays with the ordinary kernel";
        // Starting with 524289 floats, each length is past 2 MiB. The value is the bit pattern of
        // -0.0, so a set that treated it as plain zero would lose the sign bit.
        for (auto op : { Op::zero, Op::set })
            for (int offset : { 0, 4, 20, 3 })
                EXPECT_EQ (runRow (op, 524289 + offset, offset, 0, 0x80000000u), "") << "class " << cls << " offset " << offset;
        EXPECT_GT (fake.calls[4], before) << "class " << cls;
        // 600000 floats are 2.4 million bytes, again past the limit, yet the count must not move
        // any more.
        const int asked = fake.calls[4];
        EXPECT_EQ (runRow (Op::zero, 600000, 0, 0, 0), "");
        EXPECT_EQ (fake.calls[4], asked) << "class " << cls << ": the cache answer is kept";
    }
}

TEST (FillCopy, LargeNoStreamingLookupOnAnotherVendor)
{
    // The cache leaves are the same as in the Intel case and only the vendor string differs, so
    // the vendor alone must stop the lookup. 600000 elements exceed the size gates tested above.
    auto fake = intelWithCaches();
    std::snprintf (fake.vendor, sizeof (fake.vendor), "%s", "AuthenticAMD");
    FakeScope scope (fake);
    for (auto cls : supportedClasses())
    {
        ClassScope classScope (cls);
        for (auto op : { Op::zero, Op::set, Op::copy })
            EXPECT_EQ (runRow (op, 600000, 4, 0, 0x40490fdbu), "") << opNames[static_cast<int> (op)] << " class " << cls;
    }
    // The counts cover all classes and operations of the loop, so a single query from any of them
    // fails the test.
    EXPECT_EQ (fake.calls[2], 0);
    EXPECT_EQ (fake.calls[4], 0);
}

// Byte counts are computed in 64 bits: 2^29 elements and more (2 GiB) are cleared and copied
// whole instead of wrapping to a short count while returning success.
TEST (FillCopy, HugeLengthByteCountDoesNotWrap)
{
#if defined(__SANITIZE_THREAD__)
    // Two 2 GiB buffers: ThreadSanitizer's shadow memory multiplies that beyond the machine.
    GTEST_SKIP() << "needs 4 GiB of plain memory";
#endif
    // This is 536870917 elements, or 2147483668 bytes: 20 more than 2^31 and too many for a signed
    // 32-bit count.
    const std::int32_t n = (1 << 29) + 5;
    // The cast comes before the multiplication; in 32-bit int the product would overflow.
    const std::size_t bytes = static_cast<std::size_t> (n) * 4;
    auto* d = static_cast<unsigned char*> (std::malloc (bytes));
    auto* s = static_cast<unsigned char*> (std::malloc (bytes));
    if (d == nullptr || s == nullptr)
    {
        // One of the two allocations may have succeeded; free accepts the null pointer of the
        // other.
        std::free (d);
        std::free (s);
        GTEST_SKIP() << "not enough memory for two 2 GiB buffers";
    }
    std::memset (s, 0x3c, bytes);
    // Samples one byte in 4096, about half a million reads instead of two thousand million. The
    // byte at bytes - 20 is the first one past 2 GiB and bytes - 1 is the very last, so a count
    // cut off at 2^31 is caught.
    auto allBytes = [&] (const unsigned char* p, unsigned char v) {
        for (std::size_t i = 0; i < bytes; i += 4096)
            if (p[i] != v)
                return false;
        return p[bytes - 1] == v && p[bytes - 20] == v;
    };
    for (auto cls : supportedClasses())
    {
        ClassScope scope (cls);
        // Each step starts from contents it must replace: 0xff before the clear, then zeros before
        // the copy brings in 0x3c. Refilling per class keeps one class's result from passing for
        // the next.
        std::memset (d, 0xff, bytes);
        ASSERT_EQ (tv::vectorZero (reinterpret_cast<float*> (d), n), tv::ok) << "class " << cls;
        EXPECT_TRUE (allBytes (d, 0)) << "vectorZero class " << cls;
        ASSERT_EQ (tv::vectorCopy (reinterpret_cast<const float*> (s), reinterpret_cast<float*> (d), n), tv::ok) << "class " << cls;
        EXPECT_TRUE (allBytes (d, 0x3c)) << "vectorCopy class " << cls;
    }
    std::free (d);
    std::free (s);
}
