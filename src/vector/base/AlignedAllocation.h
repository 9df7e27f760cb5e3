#pragma once

#include <cstddef>
#include <cstdint>

namespace tmv::vector
{
/** The heap functions the allocator uses: allocate, allocate zeroed, reallocate, free. */
struct AllocatorHooks
{
    void* (*allocate) (std::size_t bytes);
    void* (*allocateZeroed) (std::size_t count, std::size_t bytes);
    void* (*reallocate) (void* block, std::size_t bytes);
    void (*release) (void* block);
};

/** A 64-byte-aligned block of the given bytes (uninitialised), or null for a count of 0 or less or
    an exhausted heap. The heap's address sits in the 8 bytes before the block. Any thread. */
void* alignedAlloc (std::int32_t bytes) noexcept;

/** Frees a block of alignedAlloc or vectorAlloc; null is ignored. Any thread. */
void alignedFree (void* block) noexcept;

namespace testing
{
/** Test seam: replaces the heap hooks (null restores the C runtime heap). Test thread only. */
void setAllocatorHooks (const AllocatorHooks* hooks) noexcept;
} // namespace testing
} // namespace tmv::vector
