#include "audio/path/InputOffsetAnalysis.h"

#include "audio/dsp/CrossCorrelateRange.h"
#include "audio/dsp/FloatBuffer.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tmv
{
namespace
{
constexpr float gainLimitDb = 20.0f;
constexpr float delayLimitMs = 6.0f;
// Accurate (double) summation of the mean.
constexpr std::int32_t accurateMean = 2;

struct ChannelLevels
{
    float rms = 0.0f;
    float peak = 0.0f;
};

// Statuses are not checked: a failed step leaves its zeroed buffer or its initial 0, which the
// limits below turn into a bounded result.
ChannelLevels measureLevels (const float* samples, std::int32_t n, FloatBuffer& squares)
{
    ChannelLevels levels;
    float mean = 0.0f;
    (void) vector::vectorSquare (samples, squares.data(), n);
    (void) vector::vectorMean (squares.data(), n, &mean, accurateMean);
    levels.rms = std::sqrt (mean);

    float minimum = 0.0f, maximum = 0.0f;
    (void) vector::vectorMinMax (samples, n, &minimum, &maximum);
    levels.peak = juce::jmax (std::abs (minimum), std::abs (maximum));
    return levels;
}

float gainOffsetDb (float ratio) noexcept
{
    if (! (ratio > 0.0f))
        return -gainLimitDb;

    const auto u = 20.0f * std::log10 (ratio);

    if (! (u > -100.0f) || u < -gainLimitDb)
        return -gainLimitDb;

    return u > gainLimitDb ? gainLimitDb : u;
}
} // namespace

InputOffsetSetting analyseInputOffset (const float* left, float* right, std::int32_t n, std::int32_t sampleRate)
{
    if (n < 1 || sampleRate < 1 || left == nullptr || right == nullptr)
        return { 0.0f, 0.0f };

    FloatBuffer squares (n);
    const auto l = measureLevels (left, n, squares);
    const auto r = measureLevels (right, n, squares);
    squares.release();

    // How much louder the left channel is (linear); infinite for a silent right channel.
    const auto t = (l.peak / r.peak + l.rms / r.rms) * 0.5f;
    const auto gainDb = gainOffsetDb (t);

    // Equal levels for the correlation; 0.1 also for a ratio that is not a number.
    const auto scale = std::isnan (t) ? 0.1f : juce::jlimit (0.1f, 10.0f, t);
    (void) vector::vectorMultiplyConstant (right, scale, right, n);

    const auto fs = (double) sampleRate;
    const auto skip = juce::roundToInt (fs * 0.015);   // samples: the lowest lag is -15 ms
    const auto numLags = juce::roundToInt (fs * 0.04); // up to about +25 ms
    const auto length = n - skip;

    std::int32_t peakIndex = -1;

    if (length >= 1 && numLags >= 1)
    {
        FloatBuffer correlation (numLags);
        // Both channels from skip on: c[k] = sum of left[skip + j] x right[j + k].
        (void) crossCorrelateRange (correlation.data(), numLags, -skip, left + skip, length, right + skip, length);
        float maximum = 0.0f;
        (void) vector::vectorMaxIndex (correlation.data(), numLags, &maximum, &peakIndex);
    }

    // Positive when the right channel lags the left (ms).
    auto delayMs = (float) (peakIndex - skip) * 1000.0f / (float) sampleRate;

    if (std::abs (delayMs) > delayLimitMs)
        delayMs = 0.0f;

    delayMs = std::floor (delayMs * 10.0f + 0.5f) * 0.1f;
    return { gainDb, delayMs };
}
} // namespace tmv
