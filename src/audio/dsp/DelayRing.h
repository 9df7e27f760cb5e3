#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tmv
{
/** One-channel circular delay memory of (maximum delay + 1) + block size samples.

    A block is written at the write position first and read relative to it, so a delay of d
    samples returns the input of d samples earlier and a delay of 0 the block just written.
    setSize allocates (message or preparing thread); everything else is audio-thread work without
    allocation. */
class DelayRing
{
public:
    DelayRing() = default;

    /** Sizes the ring for delays up to m + 1 samples and blocks up to b samples (length m + b + 1),
        reallocating only when the length changes; write position 0, storage cleared. */
    void setSize (std::int32_t maximumDelaySamples, std::int32_t blockSize);

    /** Copies n samples to the ring from the write position on, wrapping; the position stays. */
    void write (const float* input, int n) noexcept;

    /** Copies the n samples that start d samples before the write position into the output. */
    void readDelayed (std::int32_t delaySamples, float* output, int n) const noexcept;

    /** Adds the same range as readDelayed, multiplied by the gain (linear), to the output. */
    void addDelayed (std::int32_t delaySamples, float gain, float* output, int n) const noexcept;

    /** Linear interpolation at a fractional delay in samples, relative to the write position
        moved on by ahead samples (0 .. block size, without moving it). */
    float readInterpolated (float delaySamples, std::int32_t ahead = 0) const noexcept;

    /** output[k] += the interpolated read at delays[k] (samples), ahead + k samples past the write
        position, x gains[k] x scale (linear); ahead + n <= block size. */
    void addInterpolated (const float* delays, const float* gains, float scale, std::int32_t ahead,
                          float* output, int n) const noexcept;

    /** Moves the write position on by n samples, modulo the ring length. */
    void advance (int n) noexcept;

    /** Write position 0, storage cleared; keeps the memory. */
    void clear() noexcept;

    /** The largest delay in samples a read may use: the maximum delay given to setSize + 1. */
    std::int32_t getMaximumDelay() const noexcept { return maximumDelay; }

    std::int32_t getRingLength() const noexcept { return ringLength; }
    std::int32_t getBlockSize() const noexcept { return blockSize; }
    std::int32_t getWritePosition() const noexcept { return writePosition; }

private:
    std::int32_t startOf (std::int32_t delaySamples) const noexcept { return startOf (writePosition, delaySamples); }
    std::int32_t startOf (std::int32_t position, std::int32_t delaySamples) const noexcept;

    juce::AudioBuffer<float> storage;
    float* data = nullptr;
    std::int32_t writePosition = 0;
    std::int32_t ringLength = 0;
    std::int32_t maximumDelay = 0;
    std::int32_t blockSize = 0;
};
} // namespace tmv
