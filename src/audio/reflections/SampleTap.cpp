#include "audio/reflections/SampleTap.h"

#include <algorithm>

namespace tmv
{
SampleTapList tapsToSampleTaps (const ReflectionTapList& taps, std::int32_t sampleRate, std::int32_t offset)
{
    SampleTapList result;
    result.reserve ((size_t) taps.size());

    for (const auto& tap : taps)
    {
        auto d = offset + juce::roundToInt ((double) tap.delay * 0.001 * (double) sampleRate);
        d = std::max (d, 0);
        // Multiples of 4 keep every tap's read of the ring on the same 16-byte grid as the writes.
        result.push_back ({ (d / 4) * 4, tap.gain });
    }

    return result;
}
} // namespace tmv
