/*
 * Turns unchecked parameter values into finite dB levels and those levels into linear gain;
 * sanitisedLevelDb replaces a non-finite value before it clamps, because clamping would not remove
 * a NaN.
 */
#include "state/ParameterLevels.h"

#include <cmath>

namespace tmv
{
namespace
{
bool isNumber (const juce::var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
}
} // namespace

double sanitisedLevelDb (const juce::var& value, const ParameterDescriptor& descriptor)
{
    auto db = (double) value;

    if (! std::isfinite (db))
    {
        const auto fallback = (double) descriptor.defaultValue;
        db = std::isfinite (fallback) ? fallback : 0.0;
    }

    if (isNumber (descriptor.minimum) && isNumber (descriptor.maximum))
    {
        const auto low = (double) descriptor.minimum;
        const auto high = (double) descriptor.maximum;

        // An inverted or non-finite range falls through to the fixed limits below.
        if (std::isfinite (low) && std::isfinite (high) && low <= high)
            return juce::jlimit (low, high, db);
    }

    return juce::jlimit (lowestLevelDb, highestUnrangedLevelDb, db);
}

float decibelsToGain (double decibels) noexcept
{
    // Written as a negation so that NaN gives 0 too; -6 dB passes and gives about 0.501.
    if (! (decibels > lowestLevelDb))
        return 0.0f;

    return (float) std::pow (10.0, 0.05 * decibels);
}
} // namespace tmv
