#pragma once

#include "stage/geometry/ReflectionTap.h"

#include <cstdint>
#include <vector>

namespace tmv
{
/** One reflection tap as the tap renderer plays it. */
struct SampleTap
{
    /** Samples; a multiple of 4 and not negative. */
    std::int32_t delay = 0;
    /** Linear gain; its sign is the polarity. */
    float gain = 0.0f;
};

/** One tap set, in the order the taps are played. */
using SampleTapList = std::vector<SampleTap>;

/** The taps with their delays (ms) in samples at the rate (Hz), moved by offset samples, rounded
    to the nearest sample (halves to even), clamped at 0 and rounded down to a multiple of 4;
    gains unchanged. Allocates: message thread. */
SampleTapList tapsToSampleTaps (const ReflectionTapList& taps, std::int32_t sampleRate, std::int32_t offset);
} // namespace tmv
