/*
 * Asks cpuid what the processor offers and caches two answers for the process: a feature mask and
 * the largest data cache size. Queries go through a Probe, which picks either the real instruction
 * or an installed fake, so detection logic is the same for both. buildMask() translates register
 * bits into feature bits, and detectProcessorFeatures() publishes the result. The cache size comes
 * from leaf 4 where available, otherwise from the leaf 2 descriptor table. Installing a fake
 * clears both caches.
 */
#include "vector/base/ProcessorFeatures.h"

#include <atomic>
#include <cpuid.h>

namespace tmv::vector
{
namespace
{
// Process-wide detection state: written by the first detection (or a test), every later write
// stores the same value, so relaxed loads and stores suffice on any thread.
std::atomic<std::uint64_t> detectedMask { 0 };
std::atomic<bool> maskDone { false };

// Cache-size answer: asked once, kept for the life of the process.
constexpr std::int32_t notAsked = 1;
// The sentinel shares this variable with real results, so no status stored here may have the value
// 1.
std::atomic<std::int32_t> cacheStatus { notAsked };
std::atomic<std::int32_t> cacheBytes { 0 };

std::atomic<testing::FakeProcessor*> fakeProcessor { nullptr };

void realCpuid (CpuidRecord& r, std::uint32_t leaf, std::uint32_t subleaf) noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count (leaf, subleaf, a, b, c, d);
    r.eax = a;
    r.ebx = b;
    r.ecx = c;
    r.edx = d;
}

std::uint64_t realXcr0() noexcept
{
    // Encoded xgetbv (ecx = 0), so this SSE2 unit needs no XSAVE compiler flag.
    std::uint32_t lo = 0, hi = 0;
    // xgetbv faults unless the operating system has enabled XSAVE, so call this only after
    // checking OSXSAVE, as Probe::avxState() does.
    asm volatile (".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<std::uint64_t> (hi) << 32) | lo;
}

// Packs four characters lowest byte first, as cpuid returns them: "Genu" becomes 0x756e6547. The
// unsigned char casts prevent sign extension into the higher bytes.
std::uint32_t vendorWord (const char* v) noexcept
{
    return static_cast<std::uint32_t> (static_cast<unsigned char> (v[0]))
           | static_cast<std::uint32_t> (static_cast<unsigned char> (v[1])) << 8
           | static_cast<std::uint32_t> (static_cast<unsigned char> (v[2])) << 16
           | static_cast<std::uint32_t> (static_cast<unsigned char> (v[3])) << 24;
}

void fakeCpuid (testing::FakeProcessor& f, CpuidRecord& r, std::uint32_t leaf, std::uint32_t subleaf) noexcept
{
    ++f.calls[leaf < 8 ? leaf : 8];
    // Clearing first makes an unhandled leaf or a subleaf past the end read as zeros; for leaf 4
    // that is type 0, which ends the cache enumeration.
    r = CpuidRecord {};
    switch (leaf)
    {
        case 0:
            r.eax = f.maxLeaf;
            r.ebx = vendorWord (f.vendor);
            r.edx = vendorWord (f.vendor + 4);
            r.ecx = vendorWord (f.vendor + 8);
            break;
        case 1: r = f.leaf1; break;
        case 2: r = f.leaf2; break;
        case 4:
            if (static_cast<int> (subleaf) < f.leaf4Count && subleaf < 8)
                r = f.leaf4[subleaf];
            break;
        case 7: r = subleaf == 0 ? f.leaf7 : CpuidRecord {}; break;
        case 0x20000001u: r = f.leaf20000001; break;
        case 0x80000000u: r.eax = f.maxExtendedLeaf; break;
        case 0x80000001u: r = f.extended1; break;
        default: break;
    }
}

// Holds the fake pointer read once, so a whole detection run asks the same processor even though
// it makes several queries.
struct Probe
{
    testing::FakeProcessor* fake;

    void query (CpuidRecord& r, std::uint32_t leaf, std::uint32_t subleaf) const noexcept
    {
        if (fake != nullptr)
            fakeCpuid (*fake, r, leaf, subleaf);
        else
            realCpuid (r, leaf, subleaf);
    }

    std::uint64_t xcr0() const noexcept { return fake != nullptr ? fake->xcr0 : realXcr0(); }

    int avxState() const noexcept
    {
        CpuidRecord r;
        query (r, 1, 0);
        // Leaf 1 ecx bit 27 is OSXSAVE and bit 28 is AVX; without the first, reading XCR0 is not
        // allowed.
        const std::uint32_t both = (1u << 27) | (1u << 28);
        if ((r.ecx & both) != both)
            return 0;
        // XCR0 bits 1 and 2 cover XMM and YMM state, and both are needed: 0x7 passes, 0x3 does
        // not.
        return (xcr0() & 0x6) == 0x6 ? 1 : 0;
    }
};

constexpr bool bit (std::uint32_t reg, int n) noexcept { return ((reg >> n) & 1u) != 0; }

std::uint64_t buildMask (const Probe& probe) noexcept
{
    CpuidRecord leaf0, ext0, leaf1;
    probe.query (leaf0, 0, 0);
    probe.query (ext0, 0x80000000u, 0);
    probe.query (leaf1, 1, 0);
    const auto maxLeaf = leaf0.eax;
    const auto maxExt = ext0.eax;
    const auto sig = leaf1.eax, c = leaf1.ecx, d = leaf1.edx;

    std::uint64_t m = 0;
    auto set = [&m] (bool on, std::uint64_t f) { if (on) m |= f; };
    set (bit (d, 23), feature::mmx);
    set (bit (d, 25), feature::sse);
    set (bit (d, 26), feature::sse2);
    set (bit (c, 0), feature::sse3);
    set (bit (c, 9), feature::ssse3);
    set (bit (c, 22), feature::movbe);
    set (bit (c, 19), feature::sse41);
    set (bit (c, 20), feature::sse42);
    set (bit (c, 28), feature::avx);
    set (bit (c, 25), feature::aes);
    set (bit (c, 1), feature::pclmulqdq);
    set (bit (c, 30), feature::rdrand);
    set (bit (c, 29), feature::f16c);
    if (bit (c, 27) && bit (c, 28))
        set (probe.avxState() != 0, feature::avxState);
    // Bits 8 to 11 of the signature hold the family; leaf 0x20000001 is queried for family 0xb
    // alone.
    if (((sig >> 8) & 0xf) == 0xb)
    {
        CpuidRecord r;
        probe.query (r, 0x20000001u, 0);
        set (bit (r.edx, 1), feature::familyB);
    }
    bool avx2 = false, bmi = false;
    // Intel processors can answer a leaf above the maximum with another leaf's data, so its bits
    // must not be read without this check.
    if (maxLeaf >= 7)
    {
        CpuidRecord r;
        probe.query (r, 7, 0);
        set (bit (r.ebx, 19), feature::adx);
        set (bit (r.ebx, 18), feature::rdseed);
        avx2 = bit (r.ebx, 5);
        bmi = bit (r.ebx, 3) && bit (r.ebx, 8);
    }
    // One bit stands for FMA, AVX2, BMI1 and BMI2 together; lacking a single one clears it.
    // Operating system support is not part of it and is recorded in avxState.
    set (bit (c, 12) && avx2 && bmi, feature::fmaAvx2Bmi);
    if (maxExt >= 0x80000001u)
    {
        CpuidRecord r;
        probe.query (r, 0x80000001u, 0);
        set (bit (r.ecx, 8), feature::prefetchw);
    }
    // Family and model together, stepping ignored: a signature of 0xb10 gives 0xb1.
    set (((sig >> 4) & 0xff) == 0xb1, feature::familyBModel1);
    return m;
}

Probe currentProbe() noexcept { return Probe { fakeProcessor.load (std::memory_order_relaxed) }; }

constexpr std::int32_t kib = 1024, mib = 1024 * 1024;
} // namespace

// Second- and third-level caches of the leaf-2 descriptor list, largest first.
// clang-format off
const CacheDescriptor leaf2CacheDescriptors[] = {
    { 0xEC, 24 * mib }, { 0xEB, 18 * mib }, { 0x4D, 16 * mib },
    { 0xEA, 12 * mib }, { 0x4C, 12 * mib },
    { 0xE4, 8 * mib }, { 0xDE, 8 * mib }, { 0x4B, 8 * mib }, { 0x47, 8 * mib },
    { 0x4E, 6 * mib }, { 0x4A, 6 * mib },
    { 0xE3, 4 * mib }, { 0xDD, 4 * mib }, { 0xD8, 4 * mib }, { 0x49, 4 * mib }, { 0x29, 4 * mib }, { 0x46, 4 * mib },
    { 0x48, 3 * mib },
    { 0xE2, 2 * mib }, { 0xDC, 2 * mib }, { 0xD7, 2 * mib }, { 0xD2, 2 * mib }, { 0x25, 2 * mib }, { 0x7D, 2 * mib },
    { 0x85, 2 * mib }, { 0x45, 2 * mib },
    { 0xD6, 1 * mib }, { 0xD1, 1 * mib }, { 0x23, 1 * mib }, { 0x87, 1 * mib }, { 0x7C, 1 * mib }, { 0x78, 1 * mib },
    { 0x84, 1 * mib }, { 0x44, 1 * mib },
    { 0xD0, 512 * kib }, { 0x22, 512 * kib }, { 0x7B, 512 * kib }, { 0x80, 512 * kib }, { 0x86, 512 * kib },
    { 0x3E, 512 * kib }, { 0x7F, 512 * kib }, { 0x83, 512 * kib }, { 0x43, 512 * kib },
    { 0x3D, 384 * kib },
    { 0x21, 256 * kib }, { 0x7A, 256 * kib }, { 0x82, 256 * kib }, { 0x3C, 256 * kib }, { 0x3F, 256 * kib }, { 0x42, 256 * kib },
    { 0x3A, 192 * kib },
    { 0x79, 128 * kib }, { 0x39, 128 * kib }, { 0x3B, 128 * kib }, { 0x41, 128 * kib },
    { 0, 0 }
};
// clang-format on

void cpuidQuery (CpuidRecord& record, std::uint32_t leaf, std::uint32_t subleaf) noexcept
{
    currentProbe().query (record, leaf, subleaf);
}

std::uint32_t cpuidMaxLeaf() noexcept
{
    CpuidRecord r;
    cpuidQuery (r, 0, 0);
    return r.eax;
}

int avxStateEnabled() noexcept { return currentProbe().avxState(); }

int isGenuineIntel() noexcept
{
    CpuidRecord r;
    cpuidQuery (r, 0, 0);
    // The vendor string runs through ebx, edx, ecx, in that order.
    return r.ebx == vendorWord ("Genu") && r.edx == vendorWord ("ineI") && r.ecx == vendorWord ("ntel") ? 1 : 0;
}

std::int32_t cacheDescriptorSize (const CacheDescriptor* table) noexcept
{
    CpuidRecord r;
    cpuidQuery (r, 2, 0);
    // The low byte of eax is the number of times leaf 2 must be run; values other than 1 are not
    // handled and count as not found.
    if ((r.eax & 0xff) != 1)
        return -1;
    unsigned char bytes[16];
    int count = 0;
    const std::uint32_t regs[4] = { r.eax, r.ebx, r.ecx, r.edx };
    for (int i = 0; i < 4; ++i)
    {
        // A set top bit means the register holds no valid descriptors.
        if ((regs[i] >> 31) != 0)
            continue;
        // Byte 0 of eax is the count tested above, not a descriptor, so at most 15 bytes are
        // collected.
        for (int b = (i == 0 ? 1 : 0); b < 4; ++b)
            bytes[count++] = static_cast<unsigned char> (regs[i] >> (8 * b));
    }
    // The table is the outer loop, so its order decides, not the registers': with 0x43 (512 KiB)
    // and 0x49 (4 MiB) both reported, 0x49 comes first and 4 MiB is returned. A custom table must
    // end with descriptor 0.
    for (auto* e = table; e->descriptor != 0; ++e)
        for (int i = 0; i < count; ++i)
            if (bytes[i] == e->descriptor)
                return e->bytes;
    return -1;
}

int detectProcessorFeatures (std::uint64_t* mask) noexcept
{
    // Threads arriving together may each build the mask; they store equal values. The acquire here
    // pairs with the release below, so a thread that sees true also sees the mask.
    if (! maskDone.load (std::memory_order_acquire))
    {
        detectedMask.store (buildMask (currentProbe()), std::memory_order_relaxed);
        maskDone.store (true, std::memory_order_release);
    }
    *mask = detectedMask.load (std::memory_order_relaxed);
    return 1;
}

VectorStatus queryProcessorFeatures (std::uint64_t* mask, CpuidRecord* record) noexcept
{
    if (mask == nullptr)
        return nullPointer;
    // Must be read before detection overwrites the same slot with the mask.
    const bool request = *mask == cpuidRequestWord;
    detectProcessorFeatures (mask);
    if (record != nullptr)
    {
        // The leaf and subleaf are passed by value, so the record can serve as both request and
        // answer.
        if (request)
            cpuidQuery (*record, record->eax, record->ecx);
        else
            cpuidQuery (*record, 1, 0);
    }
    return ok;
}

VectorStatus largestDataCacheSize (std::int32_t* bytes) noexcept
{
    if (bytes == nullptr)
        return nullPointer;
    // Failures are remembered as well, so a later call returns the same warning without asking
    // again.
    const auto asked = cacheStatus.load (std::memory_order_acquire);
    if (asked != notAsked)
    {
        *bytes = cacheBytes.load (std::memory_order_relaxed);
        return static_cast<VectorStatus> (asked);
    }

    std::int32_t size = 0;
    VectorStatus status = ok;
    const auto maxLeaf = cpuidMaxLeaf();
    if (maxLeaf < 2 || isGenuineIntel() == 0)
    {
        status = processorUnsupported;
    }
    else if (maxLeaf >= 4)
    {
        // 64-bit product: ways x partitions x line x sets of a large cache (or a bogus record)
        // must not wrap into a negative or small 32-bit size; it saturates instead.
        std::int64_t largest = 0;
        // The limit of 32 ends the loop even if a processor never reports type 0, the end marker.
        for (std::uint32_t i = 0; i < 32; ++i)
        {
            CpuidRecord r;
            cpuidQuery (r, 4, i);
            const auto type = r.eax & 0x1f;
            if (type == 0)
                break;
            // Type 2 is an instruction cache.
            if (type == 2)
                continue;
            // Each field is stored minus one: ebx 0x01c0003f and ecx 63 mean 8 ways x 1 partition
            // x 64 bytes x 64 sets = 32768.
            const std::int64_t bytesOfCache = static_cast<std::int64_t> ((r.ebx >> 22) + 1) * (((r.ebx >> 12) & 0x3ff) + 1)
                                              * ((r.ebx & 0xfff) + 1) * (static_cast<std::int64_t> (r.ecx) + 1);
            if (bytesOfCache > largest)
                largest = bytesOfCache;
        }
        if (largest > 0x7fffffff)
            largest = 0x7fffffff;
        size = static_cast<std::int32_t> (largest);
        status = size == 0 ? cacheSizeUnknown : ok;
    }
    else
    {
        // Reached with a maximum leaf of 2 or 3.
        const auto found = cacheDescriptorSize (leaf2CacheDescriptors);
        size = found >= 0 ? found : 0;
        status = found >= 0 ? ok : cacheSizeUnknown;
    }

    // The size goes first; the release store of the status then makes it visible to readers that
    // see the status.
    cacheBytes.store (size, std::memory_order_relaxed);
    cacheStatus.store (status, std::memory_order_release);
    *bytes = size;
    return status;
}

namespace testing
{
// The pointer is kept, not the object, so the fake must outlive its installation. The class in
// force is not touched; selectProcessorClass() must run again to follow the new processor.
void installFakeProcessor (FakeProcessor* fake) noexcept
{
    fakeProcessor.store (fake, std::memory_order_relaxed);
    maskDone.store (false, std::memory_order_relaxed);
    detectedMask.store (0, std::memory_order_relaxed);
    cacheStatus.store (notAsked, std::memory_order_relaxed);
    cacheBytes.store (0, std::memory_order_relaxed);
}

// Bypasses the cached mask too, running cpuid anew on each call.
std::uint64_t realProcessorFeatures() noexcept { return buildMask (Probe { nullptr }); }
} // namespace testing
} // namespace tmv::vector
