#pragma once

#include <cstddef>

// Call stacks of what the counters saw on the traced thread (allocations, locks), kept in static
// storage so that taking one neither allocates nor locks. Written only by the one traced thread
// while a counter is armed, read after that thread has stopped. The unit includes no header that
// declares malloc or the pthread locks, so the interposing units may use it.

/** Makes room for up to maxTraces stacks (at most maxCallTraces) and drops those kept so far.
    Warms the unwinder up (its first use allocates); call before the traced thread starts. */
void enableCallTraces (int maxTraces) noexcept;

/** Keeps the calling thread's stack with a label and a size, while room is left. */
void recordCallTrace (const char* label, std::size_t size) noexcept;

/** True while the calling thread is inside recordCallTrace: what the unwinder itself allocates
    or locks is neither counted nor traced. */
bool isRecordingCallTrace() noexcept;

constexpr int maxCallTraces = 16;
constexpr int maxCallTraceFrames = 32;

int numCallTraces() noexcept;

/** The return addresses of trace i, innermost first, and their number. */
void* const* callTraceFrames (int index, int& numFrames) noexcept;
const char* callTraceLabel (int index) noexcept;
std::size_t callTraceSize (int index) noexcept;
