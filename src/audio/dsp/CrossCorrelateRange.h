#pragma once

#include "vector/base/VectorStatus.h"

#include <cstdint>

namespace tmv
{
/** The signal path's lag-range cross-correlation over the vector library (a DSP block; its
    caller is the input-offset analysis):
    destination[k] = sum over j of source1[j] x source2[j + lowestLag + k], k = 0 .. numLags - 1,
    where source 2 counts as 0 outside 0 .. length2 - 1 (a lag without any product gives 0).
    Unnormalised float data; the library chooses the direct or the FFT computation.

    Allocates and frees its work buffer on every call: analysing threads only, never the audio
    thread. Returns the correlation's status: its own checks cover a failed size query, and a
    failed allocation of a needed work buffer gives nullPointer with the destination unwritten. */
vector::VectorStatus crossCorrelateRange (float* destination, std::int32_t numLags, std::int32_t lowestLag,
                                          const float* source1, std::int32_t length1,
                                          const float* source2, std::int32_t length2) noexcept;
} // namespace tmv
