#pragma once

#include "state/ParameterDescriptor.h"

#include <juce_core/juce_core.h>

namespace tmv
{
/** Levels in dB as read from parameter values, which come unchecked from state chunks and preset
    files. Any thread. */

/** Lowest and highest level (dB) of a level parameter that has no range of its own. */
constexpr double lowestLevelDb = -100.0;
constexpr double highestUnrangedLevelDb = 24.0;

/** The value as dB: a non-finite value gives the descriptor's default (0 dB when that is not a
    finite number either), then the result is clamped to the descriptor's range, or to
    [-100, +24] dB when it has none. */
double sanitisedLevelDb (const juce::var& value, const ParameterDescriptor& descriptor);

/** 10^(dB / 20) computed in double and rounded to float (linear gain); exactly 0 at or below
    -100 dB. */
float decibelsToGain (double decibels) noexcept;
} // namespace tmv
