/*
 * Keeps an atomic copy of one integer parameter, the sort key of a list, in step with the
 * parameter set. A notified write arrives in parametersChanged, which updates the copy and asks
 * the list to move the instance. The list writes corrected keys back through
 * storePositionIndexSilently, which notifies nobody and so starts no further round.
 */
#include "core/PluginInstance.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

namespace tmv
{
namespace
{
constexpr auto positionIndexId = fourCharCode ("PoSi");
} // namespace

PluginInstance::PluginInstance (ParameterSet& parametersToUse, juce::AudioProcessor& processorToUse,
                                const PlaybackConfiguration& wantedConfiguration, PresetManager* presetManagerToUse)
    : parameters (parametersToUse),
      processor (processorToUse),
      configuration (wantedConfiguration),
      presetManager (presetManagerToUse)
{
    parameters.addParameter (Parameters::positionIndex);
    addParameterId (positionIndexId);

    // The list is still null here, so a differing value is only cached.
    const auto value = parameters.getInt (positionIndexId);

    if (value != positionIndex.load())
    {
        positionIndex.store (value);

        if (auto* l = list.load())
            l->instancePositionChanged (*this);
    }

    parameters.getListeners().addListener (this);
}

PluginInstance::~PluginInstance()
{
    leaveAllLists();
}

void PluginInstance::parametersChanged()
{
    const auto value = parameters.getInt (positionIndexId);

    if (value == positionIndex.load())
        return;

    positionIndex.store (value);

    if (auto* l = list.load())
        l->instancePositionChanged (*this);
}

void PluginInstance::storePositionIndexSilently (std::int32_t newIndex)
{
    // Cached before the set is written, so a parametersChanged that reads the new value finds no
    // difference and leaves the list alone.
    positionIndex.store (newIndex);
    parameters.setValue (positionIndexId, newIndex, false);
}
} // namespace tmv
