/*
 * Tests the library's 64-byte aligned allocators against one shared block layout: the heap's own
 * pointer is stored in the 8 bytes before the address handed out, and release reads it back from
 * there. Hooks replace the heap with a static arena, which lets the tests choose the raw address,
 * make requests fail and see what was asked for. The last test installs no hooks and frees each
 * allocator's blocks with every allocator's release function.
 */
#include "vector/base/AlignedAllocation.h"
#include "vector/VectorTestSupport.h"
#include "vector/kernels/dispatch/VectorLibrary.h"
#include "vector/kernels/entries/ClassImplementations.h"

#include <cstdlib>

using namespace tmvtest::vector;
namespace tv = tmv::vector;

namespace
{
// A heap that hands out a chosen address inside a static arena, and records its calls.
struct RecordingHeap
{
    // Aligned to 64 so that shift alone decides how far the raw address lies from a boundary.
    alignas (64) static inline unsigned char arena[4096];
    static inline std::size_t shift = 0;
    static inline bool fail = false;
    static inline int allocations = 0, releases = 0;
    static inline std::size_t lastSize = 0;
    static inline void* lastReleased = nullptr;

    static void* allocate (std::size_t bytes)
    {
        ++allocations;
        lastSize = bytes;
        // Every call returns the same address, so only one block can be in use at a time.
        return fail ? nullptr : arena + shift;
    }
    static void release (void* p)
    {
        ++releases;
        lastReleased = p;
    }
    static void reset (std::size_t s, bool f)
    {
        shift = s;
        fail = f;
        allocations = releases = 0;
        lastSize = 0;
        lastReleased = nullptr;
        // A known fill, so that a stray write into the arena can be found afterwards.
        std::memset (arena, 0xa5, sizeof (arena));
    }
};

const tv::AllocatorHooks recordingHooks { &RecordingHeap::allocate, nullptr, nullptr, &RecordingHeap::release };

// Uninstalls the hooks even when a failed ASSERT leaves the test early. It sets null and not the
// previous hooks, so scopes must not be nested.
struct HookScope
{
    HookScope() { tv::testing::setAllocatorHooks (&recordingHooks); }
    ~HookScope() { tv::testing::setAllocatorHooks (nullptr); }
};

using AllocFunction = void* (*) (std::int32_t) noexcept;
using FreeFunction = void (*) (void*) noexcept;
// Pairs an allocation function with its own release, so one loop can run the same checks on each
// implementation.
struct Allocator
{
    const char* name;
    AllocFunction alloc;
    FreeFunction release;
};
const Allocator allocators[] = {
    { "alignedAlloc", &tv::alignedAlloc, &tv::alignedFree },
    { "class 0, 1, 4 vectorAlloc", &tv::class0::vectorAlloc, &tv::class0::vectorFree },
    { "class 2, 3 vectorAlloc", &tv::class2::vectorAlloc, &tv::class2::vectorFree },
    { "class 5, 6 vectorAlloc", &tv::class5::vectorAlloc, &tv::class5::vectorFree },
    { "vectorAlloc entry", &tv::vectorAlloc, &tv::vectorFree },
};
} // namespace

TEST (AlignedAllocation, BlockLayoutForEveryHeapAlignment)
{
    HookScope hooks;
    for (const auto& a : allocators)
        for (std::size_t shift = 0; shift < 64; ++shift)
        {
            RecordingHeap::reset (shift, false);
            auto* p = static_cast<unsigned char*> (a.alloc (1));
            const auto r = RecordingHeap::arena + shift;
            ASSERT_NE (p, nullptr) << a.name << " shift " << shift;
            // 1 byte asked for plus 72 of overhead: 8 for the stored pointer and 64 to reach a
            // boundary.
            EXPECT_EQ (RecordingHeap::lastSize, 73u) << a.name << " shift " << shift;
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u) << a.name << " shift " << shift;
            // With shift 56 the next boundary is 8 bytes on, just enough for the pointer. With
            // shift 57 it is only 7 on, so the block moves to the one after, 7 + 64 = 71.
            EXPECT_GE (p - r, 8) << a.name << " shift " << shift;
            EXPECT_LE (p - r, 71) << a.name << " shift " << shift;
            if (shift == 0)
            {
                EXPECT_EQ (p, r + 64) << a.name << ": an aligned heap block starts 64 bytes in";
            }
            void* stored = nullptr;
            std::memcpy (&stored, p - 8, 8);
            EXPECT_EQ (stored, r) << a.name << " shift " << shift;
            a.release (p);
            EXPECT_EQ (RecordingHeap::lastReleased, r) << a.name << " shift " << shift;
        }
}

TEST (AlignedAllocation, NonPositiveSizesAndHeapFailure)
{
    HookScope hooks;
    for (const auto& a : allocators)
    {
        // The sign must be checked before the overhead is added, since -5 + 72 = 67 would look
        // like a valid request.
        for (std::int32_t n : { 0, -5, std::numeric_limits<std::int32_t>::min() })
        {
            RecordingHeap::reset (0, false);
            EXPECT_EQ (a.alloc (n), nullptr) << a.name << " n " << n;
            EXPECT_EQ (RecordingHeap::allocations, 0) << a.name << " n " << n << ": the heap is not called";
        }
        RecordingHeap::reset (8, true);
        EXPECT_EQ (a.alloc (100), nullptr) << a.name;
        // A null from the heap must be noticed before the pointer is stored in front of the block.
        for (unsigned char b : RecordingHeap::arena)
            ASSERT_EQ (b, 0xa5) << a.name << ": nothing written on failure";
        RecordingHeap::reset (0, false);
        a.release (nullptr);
        EXPECT_EQ (RecordingHeap::releases, 0) << a.name;
    }
}

TEST (AlignedAllocation, LargestCountDoesNotWrap)
{
    HookScope hooks;
    RecordingHeap::reset (0, true);
    EXPECT_EQ (tv::alignedAlloc (std::numeric_limits<std::int32_t>::max()), nullptr);
    // 2147483647 + 72 doesn't fit in 32 signed bits, so the sum must be made in size_t. The heap
    // is set to fail because the arena is far too small for such a block.
    EXPECT_EQ (RecordingHeap::lastSize, static_cast<std::size_t> (std::numeric_limits<std::int32_t>::max()) + 72u);
}

TEST (AlignedAllocation, BlocksAreInterchangeableOnTheRealHeap)
{
    for (const auto& a : allocators)
        for (const auto& b : allocators)
        {
            auto* p = static_cast<unsigned char*> (a.alloc (1000));
            ASSERT_NE (p, nullptr) << a.name;
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u) << a.name;
            // Writes all 1000 bytes, so a block that is too short or a damaged stored pointer can
            // upset the release that follows.
            std::memset (p, 0x11, 1000);
            b.release (p);
        }
}
