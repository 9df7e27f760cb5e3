/*
 * Keeps one signed gain and one signed delay offset between two channels and resolves each into a
 * figure per channel. The sign picks the channel and the magnitude the amount, so the other
 * channel stays at gain 1 or delay 0 and nothing is boosted. Values are stored as read; the
 * channel methods treat a non-finite one as 0.
 */
#include "audio/path/InputOffsetSetting.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr auto gainOffsetId = fourCharCode ("GoLR");
constexpr auto delayOffsetId = fourCharCode ("DoLR");

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

float defaultOf (std::int32_t id)
{
    return finiteOrZero ((float) findParameterDescriptor (id).getDefaultValue());
}
} // namespace

InputOffsetSetting::InputOffsetSetting()
    : gainOffsetDb (defaultOf (gainOffsetId)),
      delayOffsetMs (defaultOf (delayOffsetId))
{
}

void InputOffsetSetting::readFromParameters (const ParameterSet& parameters)
{
    gainOffsetDb = parameters.getFloat (gainOffsetId);
    delayOffsetMs = parameters.getFloat (delayOffsetId);
}

void InputOffsetSetting::writeToParameters (ParameterSet& parameters) const
{
    parameters.setValue (gainOffsetId, (double) gainOffsetDb);
    parameters.setValue (delayOffsetId, (double) delayOffsetMs);
}

float InputOffsetSetting::channelGain (int channel) const noexcept
{
    if (channel != 0 && channel != 1)
        return 0.0f;

    const auto g = finiteOrZero (gainOffsetDb);
    const bool attenuatesLeft = g >= 0.0f;

    if ((channel == 0) != attenuatesLeft)
        return 1.0f;

    // At 100 dB or more the louder channel is muted outright.
    const auto magnitude = std::abs (g);
    // An offset of 6 dB gives channel 0 about 0.501 and channel 1 a gain of 1; -6 dB swaps them.
    return magnitude >= 100.0f ? 0.0f : std::pow (10.0f, -magnitude / 20.0f);
}

float InputOffsetSetting::channelDelayMs (int channel) const noexcept
{
    if (channel != 0 && channel != 1)
        return 0.0f;

    const auto d = finiteOrZero (delayOffsetMs);
    const bool delaysLeft = d >= 0.0f;
    // An offset of -2 ms delays channel 1 by 2 ms and channel 0 by nothing.
    return (channel == 0) == delaysLeft ? std::abs (d) : 0.0f;
}
} // namespace tmv
