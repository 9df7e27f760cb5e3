#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
/** Sample rate (Hz), channel counts and largest block (samples) that a signal path is prepared
    for, or that the host wants.

    The four values are atomics (asserted lock-free) because the audio thread raises the wanted
    block size while other threads read the record; each value is read and written whole.
    setSampleRate, setNumInputs and setNumOutputs post one asynchronous change message when the
    value changes and a change listener is registered (not from the audio thread); setBlockSize
    and copyFrom never notify. */
class PlaybackConfiguration : public juce::ChangeBroadcaster
{
public:
    PlaybackConfiguration() = default;
    PlaybackConfiguration (std::int32_t sampleRate, std::int32_t numInputs, std::int32_t numOutputs,
                           std::int32_t blockSize);
    /** A change message still pending is cancelled (the broadcaster's own destructor). */
    ~PlaybackConfiguration() override = default;

    void setSampleRate (std::int32_t newSampleRate);
    void setNumInputs (std::int32_t newNumInputs);
    void setNumOutputs (std::int32_t newNumOutputs);

    /** No notification; safe on the audio thread. */
    void setBlockSize (std::int32_t newBlockSize) noexcept;

    /** Raises the block size to at least the given one; lock-free, safe on the audio thread. */
    void raiseBlockSize (std::int32_t atLeast) noexcept;

    /** Assigns the four values, no notification. */
    void copyFrom (const PlaybackConfiguration& other) noexcept;

    std::int32_t getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }
    std::int32_t getNumInputs() const noexcept { return numInputs.load (std::memory_order_acquire); }
    std::int32_t getNumOutputs() const noexcept { return numOutputs.load (std::memory_order_acquire); }
    std::int32_t getBlockSize() const noexcept { return blockSize.load (std::memory_order_acquire); }

    /** Sample rate, outputs and block size all non-zero (inputs may be 0). */
    bool isComplete() const noexcept;

    /** Same sample rate and channel counts, and a block size at least the wanted one. */
    bool isSufficientFor (const PlaybackConfiguration& wanted) const noexcept;

    bool operator== (const PlaybackConfiguration& other) const noexcept;
    bool operator!= (const PlaybackConfiguration& other) const noexcept { return ! operator== (other); }

private:
    void storeAndNotify (std::atomic<std::int32_t>& field, std::int32_t value);

    std::atomic<std::int32_t> sampleRate { 0 };
    std::atomic<std::int32_t> numInputs { 0 };
    std::atomic<std::int32_t> numOutputs { 0 };
    std::atomic<std::int32_t> blockSize { 0 };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (PlaybackConfiguration)
};
} // namespace tmv
