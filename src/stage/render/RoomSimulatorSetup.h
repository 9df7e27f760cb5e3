#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
class ParameterSet;

/** An instance's room-simulator switches ('RoSS') and the reserved value that every render frame
    carries unchanged. Message thread. */
class RoomSimulatorSetup
{
public:
    static constexpr int blobBytes = 11;

    RoomSimulatorSetup() = default;

    /** Empty value, another kind or fewer than 11 bytes: {true, true, true, 0.0}. */
    void fromVar (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'RoSS'. */
    void writeToParameters (ParameterSet& set) const;

    bool isDirectOn() const noexcept { return directOn; }
    void setDirectOn (bool on) noexcept { directOn = on; }
    bool isPositioningOn() const noexcept { return positioningOn; }
    void setPositioningOn (bool on) noexcept { positioningOn = on; }
    bool isReflectionsOn() const noexcept { return reflectionsOn; }
    void setReflectionsOn (bool on) noexcept { reflectionsOn = on; }
    double getReservedValue() const noexcept { return reservedValue; }
    void setReservedValue (double value) noexcept { reservedValue = value; }

    /** 2 with reflections on, else 0. */
    int maxReflectionOrder() const noexcept { return reflectionsOn ? 2 : 0; }

    /** Different when a switch differs or the reserved values are ordered and unequal (two
        unordered values, NaN among them, count as equal). */
    bool operator== (const RoomSimulatorSetup& other) const noexcept;
    bool operator!= (const RoomSimulatorSetup& other) const noexcept { return ! (*this == other); }

private:
    bool directOn = true;
    bool positioningOn = true;
    bool reflectionsOn = true;
    double reservedValue = 0.0;
};
} // namespace tmv
