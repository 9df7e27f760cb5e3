#include "audio/dsp/DelayRing.h"

#include "audio/dsp/LocalVectorOps.h"

#include <cmath>

namespace tmv
{
void DelayRing::setSize (std::int32_t maximumDelaySamples, std::int32_t newBlockSize)
{
    maximumDelaySamples = juce::jmax (0, maximumDelaySamples);
    newBlockSize = juce::jmax (0, newBlockSize);

    blockSize = newBlockSize;
    maximumDelay = maximumDelaySamples + 1;
    ringLength = maximumDelaySamples + newBlockSize + 1;

    if (storage.getNumSamples() != ringLength || storage.getNumChannels() != 1)
        storage.setSize (1, ringLength);

    data = storage.getWritePointer (0);
    clear();
}

void DelayRing::write (const float* input, int n) noexcept
{
    const int first = juce::jmin (n, ringLength - writePosition);
    localvec::vectorCopy (input, data + writePosition, first);
    localvec::vectorCopy (input + first, data, n - first);
}

std::int32_t DelayRing::startOf (std::int32_t position, std::int32_t delaySamples) const noexcept
{
    return position < delaySamples ? position - delaySamples + ringLength
                                   : position - delaySamples;
}

void DelayRing::readDelayed (std::int32_t delaySamples, float* output, int n) const noexcept
{
    const auto start = startOf (delaySamples);
    const int first = juce::jmin (n, ringLength - start);
    localvec::vectorCopy (data + start, output, first);
    localvec::vectorCopy (data, output + first, n - first);
}

void DelayRing::addDelayed (std::int32_t delaySamples, float gain, float* output, int n) const noexcept
{
    const auto start = startOf (delaySamples);
    const int first = juce::jmin (n, ringLength - start);
    localvec::vectorAddProductConstant (data + start, gain, output, first);
    localvec::vectorAddProductConstant (data, gain, output + first, n - first);
}

float DelayRing::readInterpolated (float delaySamples, std::int32_t ahead) const noexcept
{
    const float whole = std::floor (delaySamples);
    const float fraction = delaySamples - whole;
    const auto f = (std::int32_t) whole;

    // ahead <= block size < ring length, so one wrap at most.
    auto position = writePosition + ahead;
    if (position >= ringLength)
        position -= ringLength;

    const auto near = startOf (position, f);
    const auto far = startOf (position, f + 1);
    return fraction * data[far] + (1.0f - fraction) * data[near];
}

void DelayRing::addInterpolated (const float* delays, const float* gains, float scale, std::int32_t ahead,
                                 float* output, int n) const noexcept
{
    // What readInterpolated gives at ahead + k, sample for sample, without a call and a library
    // floor per sample: the read position walks on by one and wraps by comparison (ahead + n is at
    // most the block size, below the ring length, so it wraps once at most), and the floor of a
    // delay (within the ring, far inside the int range) is its truncation, one less below zero.
    auto position = writePosition + ahead;
    if (position >= ringLength)
        position -= ringLength;

    for (int k = 0; k < n; ++k)
    {
        const float delay = delays[k];
        auto f = (std::int32_t) delay;
        auto whole = (float) f;
        if (whole > delay)
        {
            --f;
            whole -= 1.0f;
        }
        const float fraction = delay - whole;

        const auto near = startOf (position, f);
        const auto far = startOf (position, f + 1);
        output[k] += (fraction * data[far] + (1.0f - fraction) * data[near]) * gains[k] * scale;

        if (++position == ringLength)
            position = 0;
    }
}

void DelayRing::advance (int n) noexcept
{
    if (ringLength > 0)
        writePosition = (writePosition + n) % ringLength;
}

void DelayRing::clear() noexcept
{
    writePosition = 0;
    // Zeroed through the pointer: the buffer's own clear flag does not see writes made through it.
    localvec::vectorZero (data, ringLength);
}
} // namespace tmv
