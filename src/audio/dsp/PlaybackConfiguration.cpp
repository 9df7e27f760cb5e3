/*
 * Holds the playback settings as separate atomics, with change messages sent only through
 * storeAndNotify. Each value is consistent by itself, but the record is not locked as a whole, so
 * a reader running alongside copyFrom can see old and new values mixed.
 */
#include "audio/dsp/PlaybackConfiguration.h"

namespace tmv
{
PlaybackConfiguration::PlaybackConfiguration (std::int32_t newSampleRate, std::int32_t newNumInputs,
                                              std::int32_t newNumOutputs, std::int32_t newBlockSize)
    : sampleRate (newSampleRate), numInputs (newNumInputs), numOutputs (newNumOutputs), blockSize (newBlockSize)
{
}

void PlaybackConfiguration::storeAndNotify (std::atomic<std::int32_t>& field, std::int32_t value)
{
    // The exchange returns the old value in the same step, so when two threads set the same new
    // value, only one of them sees a change and notifies.
    if (field.exchange (value, std::memory_order_acq_rel) != value)
        sendChangeMessage();
}

void PlaybackConfiguration::setSampleRate (std::int32_t newSampleRate) { storeAndNotify (sampleRate, newSampleRate); }
void PlaybackConfiguration::setNumInputs (std::int32_t newNumInputs) { storeAndNotify (numInputs, newNumInputs); }
void PlaybackConfiguration::setNumOutputs (std::int32_t newNumOutputs) { storeAndNotify (numOutputs, newNumOutputs); }

void PlaybackConfiguration::setBlockSize (std::int32_t newBlockSize) noexcept
{
    blockSize.store (newBlockSize, std::memory_order_release);
}

void PlaybackConfiguration::raiseBlockSize (std::int32_t atLeast) noexcept
{
    auto known = blockSize.load (std::memory_order_acquire);

    // A failed exchange reloads known, so the test runs again on the latest value. Raising 256 to
    // 512 while another thread stores 1024 ends the loop and keeps 1024; the size is never lowered
    // here.
    while (known < atLeast && ! blockSize.compare_exchange_weak (known, atLeast, std::memory_order_acq_rel))
    {
    }
}

void PlaybackConfiguration::copyFrom (const PlaybackConfiguration& other) noexcept
{
    sampleRate.store (other.getSampleRate(), std::memory_order_release);
    numInputs.store (other.getNumInputs(), std::memory_order_release);
    numOutputs.store (other.getNumOutputs(), std::memory_order_release);
    blockSize.store (other.getBlockSize(), std::memory_order_release);
}

bool PlaybackConfiguration::isComplete() const noexcept
{
    return getSampleRate() != 0 && getNumOutputs() != 0 && getBlockSize() != 0;
}

bool PlaybackConfiguration::isSufficientFor (const PlaybackConfiguration& wanted) const noexcept
{
    // Only the block size may be larger: a path prepared for 512 serves blocks of 256 but not
    // 1024, while operator== would call 512 and 256 different.
    return getSampleRate() == wanted.getSampleRate() && getNumInputs() == wanted.getNumInputs()
           && getNumOutputs() == wanted.getNumOutputs() && getBlockSize() >= wanted.getBlockSize();
}

bool PlaybackConfiguration::operator== (const PlaybackConfiguration& other) const noexcept
{
    return getSampleRate() == other.getSampleRate() && getNumInputs() == other.getNumInputs()
           && getNumOutputs() == other.getNumOutputs() && getBlockSize() == other.getBlockSize();
}
} // namespace tmv
