#pragma once

#include "audio/dsp/PlaybackConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tmv
{
/** A fixed delay of one channel by a whole number of samples, through a ring of
    (delay / block size + 2) x block size samples. setSize allocates (message or preparing
    thread); the rest is audio-thread work without allocation. */
class LatencyDelay
{
public:
    LatencyDelay() = default;

    /** Delay in samples for blocks up to the configuration's block size; the ring is reallocated
        when its length changes, and zeroed; position 0. */
    void setSize (const PlaybackConfiguration& configuration, std::int32_t delaySamples);

    /** output = input of delay samples earlier; input and output may be the same array. */
    void process (const float* input, float* output, int n) noexcept;

    /** Only feeds the ring (the output of these samples is not needed): of the n samples, only
        the last delay ones are stored, as no later output reaches further back. */
    void push (const float* input, int n) noexcept;

    /** Ring zeroed, position 0. */
    void clear() noexcept;

    std::int32_t getDelay() const noexcept { return delay; }
    std::int32_t getRingLength() const noexcept { return ringLength; }

private:
    void write (const float* input, int n) noexcept;
    void read (float* output, int n) const noexcept;

    std::int32_t delay = 0;
    juce::HeapBlock<float> ring;
    std::int32_t ringLength = 0;
    std::int32_t position = 0;
};
} // namespace tmv
