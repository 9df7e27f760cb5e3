#pragma once

#include <cstdint>

namespace tmv
{
class ParameterSet;

/** The input offset's two values and their sign rule, shared by the stage and its detector.
    A positive gain offset means the left channel is that many dB louder (it is attenuated); a
    positive delay offset means the left channel is that many ms earlier (it is delayed). The
    negative values act on the right channel. Values arrive unchecked from state chunks and
    presets: a non-finite value acts as 0. Any thread (plain record). */
struct InputOffsetSetting
{
    /** Both values from the descriptors' defaults of 'GoLR' and 'DoLR' (0 and 0). */
    InputOffsetSetting();
    InputOffsetSetting (float gainDb, float delayMs) noexcept : gainOffsetDb (gainDb), delayOffsetMs (delayMs) {}

    /** Reads 'GoLR' and 'DoLR' as floats (each under the set's read lock). */
    void readFromParameters (const ParameterSet& parameters);

    /** Stores 'GoLR', then 'DoLR' (as doubles), each under the set's write lock, and tells the
        listeners of that id after leaving the lock, on the calling thread. */
    void writeToParameters (ParameterSet& parameters) const;

    /** Linear gain of channel 0 or 1 (1 for the quieter side, 0 at 100 dB or more); 0 for any
        other channel. */
    float channelGain (int channel) const noexcept;

    /** Delay of channel 0 or 1 in ms (0 for the later side); 0 for any other channel. */
    float channelDelayMs (int channel) const noexcept;

    float gainOffsetDb = 0.0f;  ///< 'GoLR', dB
    float delayOffsetMs = 0.0f; ///< 'DoLR', ms
};
} // namespace tmv
