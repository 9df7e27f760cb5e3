/*
 * Delays one channel through a ring in which a block is written first and then read back from
 * delay samples before the write position. process and push both move that position, so they can
 * be mixed freely on one stream.
 */
#include "audio/dsp/LatencyDelay.h"

#include "audio/dsp/LocalVectorOps.h"

namespace tmv
{
void LatencyDelay::setSize (const PlaybackConfiguration& configuration, std::int32_t delaySamples)
{
    delay = juce::jmax (0, delaySamples);
    const auto blockSize = juce::jmax (1, configuration.getBlockSize());
    // Always longer than delay plus one block, so writing a block cannot overwrite samples still
    // to be read: delay 100 with blocks of 64 gives 3 x 64 = 192, above 164.
    const auto length = (delay / blockSize + 2) * blockSize;

    if (length != ringLength)
    {
        ring.free();
        ring.allocate ((size_t) length, true);
        ringLength = length;
    }

    clear();
}

void LatencyDelay::clear() noexcept
{
    if (ringLength > 0)
        localvec::vectorZero (ring.get(), ringLength);

    position = 0;
}

void LatencyDelay::write (const float* input, int n) noexcept
{
    const auto first = juce::jmin (n, ringLength - position);
    localvec::vectorCopy (input, ring.get() + position, first);
    localvec::vectorCopy (input + first, ring.get(), n - first);
}

void LatencyDelay::read (float* output, int n) const noexcept
{
    auto start = position - delay;

    if (start < 0)
        start += ringLength;

    const auto first = juce::jmin (n, ringLength - start);
    localvec::vectorCopy (ring.get() + start, output, first);
    localvec::vectorCopy (ring.get(), output + first, n - first);
}

void LatencyDelay::process (const float* input, float* output, int n) noexcept
{
    if (ringLength <= 0 || n <= 0)
        return;

    // Storing the whole block before reading lets input and output share an array and makes a
    // delay of 0 return the block itself.
    write (input, n);
    read (output, n);
    position = (position + n) % ringLength;
}

void LatencyDelay::push (const float* input, int n) noexcept
{
    if (ringLength <= 0 || n <= 0)
        return;

    // A later read reaches back at most delay samples from the write position, so older samples
    // of this block would never be read.
    const auto kept = juce::jmin (n, delay);
    // Skips the slots of the dropped samples to keep the timing: with n = 500 and delay 100, the
    // position moves on by 400, then the last 100 are stored.
    position = (position + n - kept) % ringLength;
    write (input + n - kept, kept);
    position = (position + kept) % ringLength;
}
} // namespace tmv
