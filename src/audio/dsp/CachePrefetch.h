#pragma once

#include <cstdint>

namespace tmv
{
// Hints that ask the core's caches for memory a stage is about to read or write. Among many
// instances processed one after the other, an instance's buffers have left the core's own caches
// by the time its next block comes; asking for the next stream while the current one is worked on
// keeps the loads from waiting one after the other. Hints only: no effect on any value, no fault
// on any address. Any thread, no allocation, no lock.

/** Asks for the cache lines of floats [data, data + length). */
void prefetchFloats (const float* data, std::int32_t length) noexcept;

/** Asks for floats [start, start + length) of a ring of ringLength floats, wrapping at its end;
    start within the ring, length at most the ring's. */
void prefetchRing (const float* ring, std::int32_t ringLength, std::int32_t start, std::int32_t length) noexcept;
} // namespace tmv
