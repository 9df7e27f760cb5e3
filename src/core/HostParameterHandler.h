#pragma once

#include "state/ParameterSet.h"

#include <functional>

namespace tmv
{
/** Maps the host's parameter indices (0..1 values) onto the host-visible descriptors of an
    instance set. No descriptor of this system is host visible, so the host sees no parameter;
    every index answer stays inside the (empty) host list. */
class HostParameterHandler : public ParameterListener
{
public:
    explicit HostParameterHandler (ParameterSet& instanceParameters);
    ~HostParameterHandler() override;

    /** Registers the ids of the host list with the set. */
    void listenToHostParameters();

    /** Reports every host-visible value, normalised, to onHostValueChanged. */
    void parametersChanged() override;

    int getNumParameters() const noexcept;
    juce::String getName (int index) const;
    juce::String getLabel (int index) const;
    float getValue (int index) const;           // normalised 0..1
    float getDefaultValue (int index) const;    // normalised 0..1
    juce::String getText (int index) const;     // the plain value as text

    /** Stores the denormalised host value and tells the listeners of its id. */
    void setHostValue (int index, float normalisedValue);

    /** (v - min) / (max - min), or 0 when the range is narrower than 0.0001. */
    static float normalise (float value, const ParameterDescriptor& descriptor) noexcept;

    /** (max - min) * n + min. */
    static float denormalise (float normalisedValue, const ParameterDescriptor& descriptor) noexcept;

    /** Told (index, normalised value) for every host-visible parameter after a change. */
    std::function<void (int, float)> onHostValueChanged;

private:
    const ParameterDescriptor* descriptorAt (int index) const noexcept;

    ParameterSet& parameters;
    juce::Array<std::int32_t> hostIds;
};
} // namespace tmv
