/*
 * Runs processor detection, class selection and the data cache size query against made-up cpuid
 * answers, so the results don't depend on the machine. The fake tests start from one full Intel
 * description, change a few registers, install it through a scope object and compare what the
 * library reports. Detected features and cache sizes are remembered after the first query, so the
 * scope has to clear the shared state between cases. The last test alone uses the real processor.
 */
#include "vector/base/ProcessorFeatures.h"
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

using namespace tmvtest::vector;
namespace tv = tmv::vector;
using tv::testing::FakeProcessor;

namespace
{
// n must lie in 0 to 31, since a wider shift of a 32-bit value is undefined. The unsigned 1 keeps
// bit (31) well defined.
constexpr std::uint32_t bit (int n) { return 1u << n; }

/** A current Intel desktop processor: every feature of class 6. */
FakeProcessor intelHaswell()
{
    FakeProcessor f;
    // Leaf 7, which holds the AVX2, BMI1 and BMI2 bits, is within this limit. The row that lowers
    // it to 6 loses class avx2 although leaf7.ebx is unchanged.
    f.maxLeaf = 0xd;
    f.leaf1.eax = 0x000306c3u;
    f.leaf1.edx = bit (23) | bit (25) | bit (26);
    f.leaf1.ecx = bit (0) | bit (1) | bit (9) | bit (12) | bit (19) | bit (20) | bit (22) | bit (25) | bit (27) | bit (28)
                  | bit (29) | bit (30);
    f.leaf7.ebx = bit (3) | bit (5) | bit (8) | bit (18) | bit (19);
    f.extended1.ecx = bit (8);
    // Bits 0 to 2 say that the operating system saves x87, SSE and YMM state. Without bit 2 the
    // AVX bit in leaf 1 doesn't count.
    f.xcr0 = 0x7;
    return f;
}

// Installs a fake for the enclosing block, then removes it and resets the selected class. Declare
// it after the FakeProcessor: locals are destroyed in reverse order, so the pointer is withdrawn
// while the fake still exists.
struct FakeScope
{
    explicit FakeScope (FakeProcessor& f) { tv::testing::installFakeProcessor (&f); }
    ~FakeScope()
    {
        tv::testing::installFakeProcessor (nullptr);
        tv::testing::resetProcessorClass();
    }
};

// Encodes one cpuid leaf 4 answer. The hardware format stores each count minus one, so no count
// may be 0. The size is ways * partitions * line * sets: 16, 1, 64 and 8192 give 8 MiB. Type 1 is
// a data cache, 2 an instruction cache and 3 a unified one.
tv::CpuidRecord cacheLeaf (std::uint32_t type, std::uint32_t ways, std::uint32_t partitions, std::uint32_t line, std::uint32_t sets)
{
    tv::CpuidRecord r;
    r.eax = type;
    r.ebx = ((ways - 1) << 22) | ((partitions - 1) << 12) | (line - 1);
    r.ecx = sets - 1;
    return r;
}
} // namespace

TEST (ProcessorFeatures, SelectionEdgeCases)
{
    struct Row
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*edit) (FakeProcessor&);
        tv::ProcessorClass expectedClass;
        tv::VectorStatus expectedStatus;
    };
    // A row takes features away from the full description, and the class must drop to the highest
    // one whose needs are all still met. With XCR0 at 0x3, for example, the AVX bit is still
    // reported but the result is sse41. A different vendor changes the status and not the class.
    const Row rows[] = {
        { "Intel with AVX2, FMA, BMI1, BMI2", [] (FakeProcessor&) {}, tv::avx2, tv::ok },
        { "AVX without OS state (XCR0 lacks YMM)", [] (FakeProcessor& f) { f.xcr0 = 0x3; }, tv::sse41, tv::ok },
        { "AVX without OSXSAVE", [] (FakeProcessor& f) { f.leaf1.ecx &= ~bit (27); }, tv::sse41, tv::ok },
        { "AVX without OS state and without SSE4.1",
          [] (FakeProcessor& f) { f.xcr0 = 0x1; f.leaf1.ecx &= ~bit (19); }, tv::ssse3Movbe, tv::ok },
        { "AVX2 without FMA", [] (FakeProcessor& f) { f.leaf1.ecx &= ~bit (12); }, tv::avx, tv::ok },
        { "AVX2 without BMI1", [] (FakeProcessor& f) { f.leaf7.ebx &= ~bit (3); }, tv::avx, tv::ok },
        { "AVX2 without BMI2", [] (FakeProcessor& f) { f.leaf7.ebx &= ~bit (8); }, tv::avx, tv::ok },
        { "no AVX2", [] (FakeProcessor& f) { f.leaf7.ebx &= ~bit (5); }, tv::avx, tv::ok },
        { "maximum leaf below 7", [] (FakeProcessor& f) { f.maxLeaf = 6; }, tv::avx, tv::ok },
        { "SSE4.1 without AVX", [] (FakeProcessor& f) { f.leaf1.ecx &= ~(bit (28) | bit (27)); }, tv::sse41, tv::ok },
        { "SSSE3 with MOVBE", [] (FakeProcessor& f) { f.leaf1.ecx = bit (0) | bit (9) | bit (22); }, tv::ssse3Movbe, tv::ok },
        { "SSSE3 without MOVBE", [] (FakeProcessor& f) { f.leaf1.ecx = bit (0) | bit (9); }, tv::ssse3, tv::ok },
        { "MOVBE without SSSE3", [] (FakeProcessor& f) { f.leaf1.ecx = bit (0) | bit (22); }, tv::sse3, tv::ok },
        { "MOVBE without SSSE3 or SSE3", [] (FakeProcessor& f) { f.leaf1.ecx = bit (22); }, tv::sse2, tv::ok },
        { "SSE2 only", [] (FakeProcessor& f) { f.leaf1.ecx = 0; f.leaf7.ebx = 0; }, tv::sse2, tv::ok },
        { "another vendor with AVX2",
          [] (FakeProcessor& f) { std::snprintf (f.vendor, sizeof (f.vendor), "%s", "AuthenticAMD"); }, tv::avx2,
          tv::nonIntelProcessor },
    };
    for (const auto& row : rows)
    {
        auto fake = intelHaswell();
        row.edit (fake);
        FakeScope scope (fake);
        // These two checks must come before selectProcessorClass, which replaces the starting
        // class and mask.
        EXPECT_EQ (tv::currentProcessorClass(), tv::sse2) << row.name << ": class 0 before selection";
        EXPECT_EQ (tv::activeFeatureMask(), 7u) << row.name;
        EXPECT_EQ (tv::selectProcessorClass(), row.expectedStatus) << row.name;
        EXPECT_EQ (tv::currentProcessorClass(), row.expectedClass) << row.name;
        std::uint64_t mask = 0;
        tv::detectProcessorFeatures (&mask);
        // Detected features outside the selected class stay inactive. In the sse41 rows nothing
        // above bit 11 can be active, because that class mask is 0xcdf, even if detection found
        // RDSEED.
        EXPECT_EQ (tv::activeFeatureMask(), mask & tv::classFeatureMask (row.expectedClass)) << row.name;
        EXPECT_EQ (tv::processorClassForFeatures (mask), row.expectedClass) << row.name;
    }
}

TEST (ProcessorFeatures, MaskBitsFromTheirLeaves)
{
    auto fake = intelHaswell();
    FakeScope scope (fake);
    std::uint64_t mask = 0;
    EXPECT_EQ (tv::detectProcessorFeatures (&mask), 1);
    namespace f = tv::feature;
    const std::uint64_t expected = f::mmx | f::sse | f::sse2 | f::sse3 | f::ssse3 | f::movbe | f::sse41 | f::sse42 | f::avx
                                   | f::avxState | f::aes | f::pclmulqdq | f::rdrand | f::f16c | f::fmaAvx2Bmi | f::adx
                                   | f::rdseed | f::prefetchw;
    // Compares the whole mask, so an unexpected extra bit fails as well as a missing one.
    EXPECT_EQ (mask, expected);
    // Each lower mask is a subset of the one above. Going from avx2 to avx drops bits 5 and 15 to
    // 18, and going on to sse41 drops bits 8, 9, 13 and 14.
    EXPECT_EQ (tv::classFeatureMask (tv::avx2), 0x7efffu);
    EXPECT_EQ (tv::classFeatureMask (tv::avx), 0x6fdfu);
    EXPECT_EQ (tv::classFeatureMask (tv::sse41), 0xcdfu);
}

TEST (ProcessorFeatures, FamilyBBitsAndExtendedLeafGate)
{
    auto fake = intelHaswell();
    fake.leaf1.eax = 0x00000b10u;  // family 0xB, model 1
    fake.leaf20000001.edx = bit (1);
    // extended1.ecx still carries the PREFETCHW bit, so the leaf limit is what must keep it out of
    // the mask.
    fake.maxExtendedLeaf = 0x80000000u;  // leaf 0x80000001 absent: no PREFETCHW
    FakeScope scope (fake);
    std::uint64_t mask = 0;
    tv::detectProcessorFeatures (&mask);
    EXPECT_NE (mask & tv::feature::familyB, 0u);
    EXPECT_NE (mask & tv::feature::familyBModel1, 0u);
    EXPECT_EQ (mask & tv::feature::prefetchw, 0u);
    // The constant leaves out bit 31, so this check says nothing about that bit.
    EXPECT_EQ (mask & 0xffffffff7ff80000ull, 0u) << "bits 19-30 and 32-63 stay 0";
}

TEST (ProcessorFeatures, DetectionRunsCpuidOnce)
{
    auto fake = intelHaswell();
    FakeScope scope (fake);
    std::uint64_t first = 0, second = 0;
    tv::detectProcessorFeatures (&first);
    // Adds up the counters of the fake, so a repeated query shows whichever leaf it reads.
    int calls = 0;
    for (int c : fake.calls)
        calls += c;
    tv::detectProcessorFeatures (&second);
    int after = 0;
    for (int c : fake.calls)
        after += c;
    EXPECT_EQ (first, second);
    EXPECT_EQ (after, calls);
}

TEST (ProcessorFeatures, QueryProcessorFeatures)
{
    auto fake = intelHaswell();
    fake.leaf4[1] = cacheLeaf (3, 4, 1, 64, 512);
    fake.leaf4Count = 2;
    FakeScope scope (fake);
    tv::CpuidRecord record;
    EXPECT_EQ (tv::queryProcessorFeatures (nullptr, &record), tv::nullPointer);
    std::uint64_t mask = 0;
    ASSERT_EQ (tv::queryProcessorFeatures (&mask, &record), tv::ok);
    EXPECT_EQ (record.ecx, fake.leaf1.ecx) << "leaf 1 by default";
    tv::CpuidRecord request;
    request.eax = 4;
    request.ecx = 1;
    // The mask is also an input: this word asks for the leaf in eax and subleaf in ecx. The record
    // is overwritten, so ecx goes in as 1 and comes back as 511, which is 512 sets minus one.
    mask = tv::cpuidRequestWord;
    ASSERT_EQ (tv::queryProcessorFeatures (&mask, &request), tv::ok);
    EXPECT_EQ (request.ebx, fake.leaf4[1].ebx) << "the \"getinfoa\" request reads the given leaf and subleaf";
    EXPECT_EQ (request.ecx, fake.leaf4[1].ecx);
    EXPECT_NE (mask, tv::cpuidRequestWord);
    EXPECT_EQ (tv::queryProcessorFeatures (&mask, nullptr), tv::ok);
}

TEST (ProcessorFeatures, LargestDataCacheSize)
{
    struct Row
    {
        const char* name;
        void (*edit) (FakeProcessor&);
        tv::VectorStatus status;
        std::int32_t bytes;
    };
    // In the leaf 2 rows the low byte of eax is the iteration count and must be 1, so 0x00490002
    // gives no size despite its descriptor 0x49. A register with bit 31 set is ignored: 0x49 in
    // ecx is passed over and 0x3a in edx gives 192 KiB. The saturating row multiplies to 2^34
    // bytes, which would wrap to 0 in 32 bits.
    const Row rows[] = {
        { "leaf 4: largest data or unified cache, instruction cache skipped",
          [] (FakeProcessor& f) {
              f.leaf4[0] = cacheLeaf (1, 8, 1, 64, 64);
              f.leaf4[1] = cacheLeaf (2, 64, 1, 64, 4096);  // 16 MiB instruction cache: skipped
              f.leaf4[2] = cacheLeaf (3, 16, 1, 64, 8192);
              // A smaller cache after the 8 MiB one shows that the maximum is kept, not the last
              // entry.
              f.leaf4[3] = cacheLeaf (3, 4, 1, 64, 1024);
              f.leaf4Count = 5;
          },
          tv::ok, 8 * 1024 * 1024 },
        { "leaf 4 stops at type 0",
          [] (FakeProcessor& f) {
              f.leaf4[0] = cacheLeaf (1, 8, 1, 64, 64);
              // Entry 1 is left at type 0, which ends the list, so this 8 MiB cache isn't reached
              // and the answer is the 32 KiB of entry 0.
              f.leaf4[2] = cacheLeaf (3, 16, 1, 64, 8192);
              f.leaf4Count = 3;
          },
          tv::ok, 32 * 1024 },
        { "leaf 4 without data caches", [] (FakeProcessor& f) { f.leaf4[0] = cacheLeaf (2, 8, 1, 64, 64); f.leaf4Count = 1; },
          tv::cacheSizeUnknown, 0 },
        { "leaf 4 product above 2 GiB saturates instead of wrapping",
          [] (FakeProcessor& f) { f.leaf4[0] = cacheLeaf (3, 1024, 1024, 4096, 4); f.leaf4Count = 1; }, tv::ok, 0x7fffffff },
        { "maximum leaf 2: leaf-2 descriptors",
          [] (FakeProcessor& f) { f.maxLeaf = 2; f.leaf2.eax = 0x665b5001u; f.leaf2.edx = 0x007a7000u; }, tv::ok, 256 * 1024 },
        { "maximum leaf 3: largest descriptor first",
          [] (FakeProcessor& f) { f.maxLeaf = 3; f.leaf2.eax = 0x00224901u; f.leaf2.ebx = 0x0000002cu; }, tv::ok, 4 * 1024 * 1024 },
        { "leaf-2 register with bit 31 holds no descriptors",
          [] (FakeProcessor& f) { f.maxLeaf = 2; f.leaf2.eax = 0x00000001u; f.leaf2.ecx = 0x80004900u; f.leaf2.edx = 0x3a; },
          tv::ok, 192 * 1024 },
        { "leaf-2 iteration count other than 1",
          [] (FakeProcessor& f) { f.maxLeaf = 2; f.leaf2.eax = 0x00490002u; }, tv::cacheSizeUnknown, 0 },
        { "no known descriptor", [] (FakeProcessor& f) { f.maxLeaf = 2; f.leaf2.eax = 0x665b5001u; }, tv::cacheSizeUnknown, 0 },
        { "maximum leaf below 2", [] (FakeProcessor& f) { f.maxLeaf = 1; }, tv::processorUnsupported, 0 },
        { "another vendor",
          [] (FakeProcessor& f) { std::snprintf (f.vendor, sizeof (f.vendor), "%s", "AuthenticAMD"); f.leaf4Count = 1;
                                  // Describes a valid 8 MiB cache, so the refusal comes from the
                                  // vendor.
                                  f.leaf4[0] = cacheLeaf (3, 16, 1, 64, 8192); },
          tv::processorUnsupported, 0 },
    };
    for (const auto& row : rows)
    {
        auto fake = intelHaswell();
        row.edit (fake);
        FakeScope scope (fake);
        EXPECT_EQ (tv::largestDataCacheSize (nullptr), tv::nullPointer) << row.name;
        // Starting from -1 proves that the failing rows write 0 and don't leave the output
        // untouched.
        std::int32_t bytes = -1;
        EXPECT_EQ (tv::largestDataCacheSize (&bytes), row.status) << row.name;
        EXPECT_EQ (bytes, row.bytes) << row.name;
        int calls = 0;
        for (int c : fake.calls)
            calls += c;
        // Failures are remembered like sizes: the same status and value must come back without
        // another cpuid.
        std::int32_t again = -1;
        EXPECT_EQ (tv::largestDataCacheSize (&again), row.status) << row.name << ", asked twice";
        EXPECT_EQ (again, row.bytes) << row.name << ", asked twice";
        int after = 0;
        for (int c : fake.calls)
            after += c;
        EXPECT_EQ (after, calls) << row.name << ": the second answer runs no cpuid";
    }
}

TEST (ProcessorFeatures, RealProcessorSelectsASupportedClass)
{
    // Starts from class 0 whatever ran earlier. The reset at the end keeps this machine's class
    // from leaking into later tests.
    tv::testing::resetProcessorClass();
    const auto status = tv::selectProcessorClass();
    EXPECT_TRUE (status == tv::ok || status == tv::nonIntelProcessor);
    EXPECT_TRUE (tv::testing::processorSupports (tv::currentProcessorClass()));
    EXPECT_EQ (tv::isGenuineIntel() != 0, status == tv::ok);
    tv::testing::resetProcessorClass();
}
