/*
 * Supplies the defaults of a processing stage, which store the configuration and otherwise do
 * nothing, and the list through which a composite prepares and resets its stages.
 */
#include "audio/dsp/AudioProcessingComponent.h"

namespace tmv
{
AudioProcessingComponent::~AudioProcessingComponent() = default;

void AudioProcessingComponent::prepare (const PlaybackConfiguration& newConfiguration)
{
    // Overrides that call this first can then size their buffers from the configuration member.
    configuration.copyFrom (newConfiguration);
}

void AudioProcessingComponent::process (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, int) noexcept
{
}

void AudioProcessingComponent::reset() noexcept
{
}

void AudioProcessingComponent::applyCurrentState()
{
}

void AudioProcessingComponent::setConfiguration (const PlaybackConfiguration& newConfiguration) noexcept
{
    configuration.copyFrom (newConfiguration);
}

void AudioProcessingComponentList::add (AudioProcessingComponent& child)
{
    // A child listed twice would be prepared and reset twice.
    children.addIfNotAlreadyThere (&child);
}

void AudioProcessingComponentList::prepareAll (const PlaybackConfiguration& configuration)
{
    // A separate pass, so a child that reads a sibling's configuration during its own prepare
    // finds the new one.
    for (auto* child : children)
        child->setConfiguration (configuration);

    for (auto* child : children)
        child->prepare (configuration);
}

void AudioProcessingComponentList::resetAll() noexcept
{
    for (auto* child : children)
        child->reset();
}
} // namespace tmv
