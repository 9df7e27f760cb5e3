#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
class ParameterSet;

/** An instance's air absorption ('AirA'): the amount as edited (percent, -100 to 100, 0 neutral)
    and the off switch. Message thread. */
class AirAbsorptionSetting
{
public:
    static constexpr int blobBytes = 9;

    AirAbsorptionSetting() = default;

    /** Empty value, another kind or fewer than 9 bytes: {0.0, false}. */
    void fromVar (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'AirA'. */
    void writeToParameters (ParameterSet& set) const;

    double getAmount() const noexcept { return amount; }
    void setAmount (double newAmount) noexcept { amount = newAmount; }
    bool isOff() const noexcept { return off; }
    void setOff (bool shouldBeOff) noexcept { off = shouldBeOff; }

    /** The distance in m the air-absorption filter is designed for, from the base distance in m:
        base - 6 + amount x (0.02 when amount >= 0, else 0.01) x 40. */
    double effectiveDistance (double baseDistance) const noexcept;

private:
    double amount = 0.0;
    bool off = false;
};
} // namespace tmv
