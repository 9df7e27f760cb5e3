/*
 * Hands out 64-byte-aligned blocks cut from larger heap allocations, and finds the heap's own
 * address again when a block is freed. Both directions go through a shared, replaceable hook
 * table.
 */
#include "vector/base/AlignedAllocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tmv::vector
{
namespace
{
const AllocatorHooks runtimeHeap { &std::malloc, &std::calloc, &std::realloc, &std::free };
std::atomic<const AllocatorHooks*> hooksInForce { &runtimeHeap };

constexpr std::uintptr_t overhead = 72;
} // namespace

void* alignedAlloc (std::int32_t bytes) noexcept
{
    if (bytes <= 0)
        return nullptr;
    const auto* hooks = hooksInForce.load (std::memory_order_relaxed);
    auto* raw = static_cast<unsigned char*> (hooks->allocate (static_cast<std::size_t> (bytes) + overhead));
    if (raw == nullptr)
        return nullptr;
    const auto r = reinterpret_cast<std::uintptr_t> (raw);
    // The offset is 8 to 71, so the saved address fits before the block and the 72 extra bytes
    // cover the shift: r = 1000 gives 1071, rounded down to 1024, offset 24.
    auto* block = raw + (((r + 71) & ~std::uintptr_t { 63 }) - r);
    std::memcpy (block - 8, &raw, sizeof (raw));
    return block;
}

void alignedFree (void* block) noexcept
{
    if (block == nullptr)
        return;
    void* raw = nullptr;
    std::memcpy (&raw, static_cast<unsigned char*> (block) - 8, sizeof (raw));
    // Uses the hooks in force now, so a block must be freed under hooks that match its allocation.
    hooksInForce.load (std::memory_order_relaxed)->release (raw);
}

namespace testing
{
void setAllocatorHooks (const AllocatorHooks* hooks) noexcept
{
    hooksInForce.store (hooks != nullptr ? hooks : &runtimeHeap, std::memory_order_relaxed);
}
} // namespace testing
} // namespace tmv::vector
