#pragma once

#include "vector/base/VectorStatus.h"

#include <cstdint>

namespace tmv::vector
{
/** Bits of the processor feature mask (bits 19-30 and 32-63 are always 0). */
namespace feature
{
constexpr std::uint64_t mmx = 1u << 0;
constexpr std::uint64_t sse = 1u << 1;
constexpr std::uint64_t sse2 = 1u << 2;
constexpr std::uint64_t sse3 = 1u << 3;
constexpr std::uint64_t ssse3 = 1u << 4;
constexpr std::uint64_t movbe = 1u << 5;
constexpr std::uint64_t sse41 = 1u << 6;
constexpr std::uint64_t sse42 = 1u << 7;
constexpr std::uint64_t avx = 1u << 8;
constexpr std::uint64_t avxState = 1u << 9;
constexpr std::uint64_t aes = 1u << 10;
constexpr std::uint64_t pclmulqdq = 1u << 11;
constexpr std::uint64_t familyB = 1u << 12;
constexpr std::uint64_t rdrand = 1u << 13;
constexpr std::uint64_t f16c = 1u << 14;
constexpr std::uint64_t fmaAvx2Bmi = 1u << 15;
constexpr std::uint64_t adx = 1u << 16;
constexpr std::uint64_t rdseed = 1u << 17;
constexpr std::uint64_t prefetchw = 1u << 18;
constexpr std::uint64_t familyBModel1 = 1u << 31;
} // namespace feature

/** One cpuid result, in register order eax, ebx, ecx, edx. */
struct CpuidRecord
{
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

/** Runs cpuid (or the installed test fake) for a leaf and subleaf. Any thread. */
void cpuidQuery (CpuidRecord& record, std::uint32_t leaf, std::uint32_t subleaf) noexcept;

/** eax of leaf 0: the largest standard leaf. */
std::uint32_t cpuidMaxLeaf() noexcept;

/** 1 when leaf 1 reports OSXSAVE and AVX and the operating system saves the XMM and YMM state. */
int avxStateEnabled() noexcept;

/** 1 when the vendor string of leaf 0 is "GenuineIntel". */
int isGenuineIntel() noexcept;

/** One entry of a leaf-2 descriptor table: descriptor byte and cache size in bytes. */
struct CacheDescriptor
{
    std::int32_t descriptor;
    std::int32_t bytes;
};

/** The leaf-2 table of second- and third-level caches, largest first, ending at descriptor 0. */
extern const CacheDescriptor leaf2CacheDescriptors[];

/** Size in bytes of the first table entry found among the leaf-2 descriptors, or -1. */
std::int32_t cacheDescriptorSize (const CacheDescriptor* table) noexcept;

/** Builds the feature mask on the first call (later calls return the cached mask); returns 1. */
int detectProcessorFeatures (std::uint64_t* mask) noexcept;

/** The 64-bit request word whose bytes read "getinfoa": asks queryProcessorFeatures for the leaf
    and subleaf held in the record's eax and ecx instead of leaf 1. */
constexpr std::uint64_t cpuidRequestWord = 0x616f666e69746567ull;

/** Writes the feature mask (nullPointer for a null mask slot); when a record is given, also fills
    it with leaf 1, or with the leaf in record.eax / subleaf in record.ecx when the mask slot held
    cpuidRequestWord. */
VectorStatus queryProcessorFeatures (std::uint64_t* mask, CpuidRecord* record) noexcept;

/** Size in bytes of the largest data or unified cache: ok, processorUnsupported (maximum leaf
    below 2, or not Intel) or cacheSizeUnknown, size 0 on either warning. Asked once per process. */
VectorStatus largestDataCacheSize (std::int32_t* bytes) noexcept;

namespace testing
{
/** A processor as cpuid would describe it, for the detection and cache tests. */
struct FakeProcessor
{
    char vendor[13] = "GenuineIntel";
    std::uint32_t maxLeaf = 7;
    std::uint32_t maxExtendedLeaf = 0x80000001u;
    CpuidRecord leaf1, leaf2, leaf7, leaf20000001, extended1;
    CpuidRecord leaf4[8];
    int leaf4Count = 0;
    std::uint64_t xcr0 = 0x7;
    /** cpuid executions answered, per leaf 0..7 (index 8 counts every other leaf). */
    int calls[9] = {};
};

/** Installs a fake cpuid (null: the real processor) and forgets the detected mask and the
    cache answer, so both are asked again. Test thread only; no vector call may run meanwhile. */
void installFakeProcessor (FakeProcessor* fake) noexcept;

/** Feature mask of the real processor, ignoring any installed fake. */
std::uint64_t realProcessorFeatures() noexcept;
} // namespace testing
} // namespace tmv::vector
