#pragma once

#include <cstdint>

// Counts the heap allocations the calling thread makes while it is armed. The unit replaces the
// C library's malloc family for the whole process (forwarding to glibc's own allocator), so every
// operator new of the loaded plug-ins and of JUCE's hosting code is seen as well. The state is per
// thread: arm and disarm on the thread whose allocations matter, the host's audio thread.
// Built with TMVHOST_INTERPOSE_MALLOC=0 (under a sanitizer, whose runtime owns malloc) nothing is
// interposed and the counter stays at zero.

/** Starts counting on the calling thread from zero; with traced set, the call stacks of the
    allocations seen are also kept, while room is left (see CallTraces.h). */
void armAllocationCounter (bool traced = false) noexcept;

/** Stops counting on the calling thread and returns the allocations seen since it was armed. */
std::uint64_t disarmAllocationCounter() noexcept;

/** The frees of non-null pointers in the calling thread's last armed stretch. */
std::uint64_t lastArmedFrees() noexcept;

/** True when an allocation made inside a shared library (libstdc++'s operator new) reaches the
    counter, that is when the executable's malloc really interposes the C library's. */
bool allocationCounterIsActive() noexcept;
