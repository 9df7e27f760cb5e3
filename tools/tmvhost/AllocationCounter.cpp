/*
 * Wraps the malloc family in functions that note a call and then hand it to glibc's allocator.
 * Arming zeroes the thread's two counts, and the wrappers raise them until it is disarmed.
 * Disarming keeps the values, so the frees can still be read afterwards.
 */
#include "AllocationCounter.h"

#include "CallTraces.h"

#include <cerrno>
#include <cstddef>
#include <new>

namespace
{
// Plain thread-locals in the executable live in static TLS: reading them never allocates.
thread_local bool armed = false;
thread_local bool tracing = false;
thread_local std::uint64_t allocations = 0;
thread_local std::uint64_t frees = 0;

inline void noteAllocation (std::size_t bytes) noexcept
{
    // Allocations made while a trace is being recorded are left out, so recording cannot trigger
    // itself.
    if (! armed || isRecordingCallTrace())
        return;

    ++allocations;

    if (tracing)
        recordCallTrace ("allocation", bytes);
}
} // namespace

#if TMVHOST_INTERPOSE_MALLOC

// No header that declares malloc is included: the definitions below must be the only ones here.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* pointer, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);
void __libc_free (void* pointer);
}

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    // The product is only the size reported to the trace; the allocator gets both factors and does
    // its own overflow check.
    noteAllocation (count * size);
    return __libc_calloc (count, size);
}

// Counts as one allocation whatever the sizes, and never as a free.
void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_realloc (pointer, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // The alignment must be a power of two and a multiple of the pointer size: with 8-byte
    // pointers 24 is a multiple, but 24 & 23 = 16 rejects it. Rejected calls are not counted.
    if (alignment == 0 || alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    noteAllocation (size);
    auto* pointer = __libc_memalign (alignment, size);

    if (pointer == nullptr)
        return ENOMEM;

    *result = pointer;
    return 0;
}

void free (void* pointer) noexcept
{
    if (armed && pointer != nullptr && ! isRecordingCallTrace())
        ++frees;

    __libc_free (pointer);
}
}

#endif

void armAllocationCounter (bool traced) noexcept
{
    allocations = 0;
    frees = 0;
    tracing = traced;
    armed = true;
}

std::uint64_t disarmAllocationCounter() noexcept
{
    armed = false;
    tracing = false;
    return allocations;
}

std::uint64_t lastArmedFrees() noexcept
{
    return frees;
}

bool allocationCounterIsActive() noexcept
{
    // This resets the thread's counts and leaves it disarmed, so do not call it within an armed
    // stretch.
    armAllocationCounter();
    void* volatile probe = ::operator new (16, std::nothrow);
    const auto seen = disarmAllocationCounter();
    ::operator delete (probe);
    return seen > 0;
}
