/*
 * Translates between a host that addresses parameters by list index with normalised values and a
 * parameter set that holds plain ones. The per-index queries and the host's write go through
 * descriptorAt, which turns a bad index into null, so they answer with an empty string or 0 and a
 * write is dropped. Changes on the set's side travel the other way, through parametersChanged to
 * the callback. No value is cached here: each read goes to the set.
 */
#include "core/HostParameterHandler.h"

namespace tmv
{
HostParameterHandler::HostParameterHandler (ParameterSet& instanceParameters) : parameters (instanceParameters)
{
    listenToHostParameters();
}

HostParameterHandler::~HostParameterHandler()
{
    leaveAllLists();
}

void HostParameterHandler::listenToHostParameters()
{
    // The ids are entered before this object joins the set's listeners, so it knows what it
    // follows by the time a call can arrive.
    for (auto* d : parameters.getHostList())
    {
        hostIds.add (d->id);
        addParameterId (d->id);
    }

    parameters.getListeners().addListener (this);
}

const ParameterDescriptor* HostParameterHandler::descriptorAt (int index) const noexcept
{
    auto& list = parameters.getHostList();
    return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : nullptr;
}

void HostParameterHandler::parametersChanged()
{
    auto& list = parameters.getHostList();

    // The notification does not say which parameter changed, so the whole host list is reported.
    for (int i = 0; i < list.size(); ++i)
        if (onHostValueChanged != nullptr)
            onHostValueChanged (i, normalise (parameters.getFloat (*list.getUnchecked (i)), *list.getUnchecked (i)));
}

int HostParameterHandler::getNumParameters() const noexcept
{
    return parameters.getHostList().size();
}

juce::String HostParameterHandler::getName (int index) const
{
    auto* d = descriptorAt (index);
    return d != nullptr ? d->name : juce::String();
}

juce::String HostParameterHandler::getLabel (int index) const
{
    auto* d = descriptorAt (index);
    return d != nullptr ? d->unit : juce::String();
}

float HostParameterHandler::getValue (int index) const
{
    auto* d = descriptorAt (index);
    return d != nullptr ? normalise (parameters.getFloat (*d), *d) : 0.0f;
}

float HostParameterHandler::getDefaultValue (int index) const
{
    auto* d = descriptorAt (index);
    return d != nullptr ? normalise ((float) (double) d->getDefaultValue(), *d) : 0.0f;
}

juce::String HostParameterHandler::getText (int index) const
{
    auto* d = descriptorAt (index);
    return d != nullptr ? juce::String (parameters.getFloat (*d)) : juce::String();
}

void HostParameterHandler::setHostValue (int index, float normalisedValue)
{
    if (auto* d = descriptorAt (index))
        parameters.setValue (*d, (double) denormalise (normalisedValue, *d));
}

float HostParameterHandler::normalise (float value, const ParameterDescriptor& descriptor) noexcept
{
    const auto maximum = (float) (double) descriptor.maximum;
    const auto minimum = (float) (double) descriptor.minimum;
    // The width test avoids a division by zero when both limits are equal. With limits -12 and 12,
    // a value of 6 gives 18 / 24 = 0.75.
    return std::abs (maximum - minimum) > 0.0001f ? (value - minimum) / (maximum - minimum) : 0.0f;
}

float HostParameterHandler::denormalise (float normalisedValue, const ParameterDescriptor& descriptor) noexcept
{
    const auto maximum = (float) (double) descriptor.maximum;
    const auto minimum = (float) (double) descriptor.minimum;
    // Undoes normalise: with limits -12 and 12, 0.75 gives 24 * 0.75 - 12 = 6. The input is not
    // clamped.
    return (maximum - minimum) * normalisedValue + minimum;
}
} // namespace tmv
