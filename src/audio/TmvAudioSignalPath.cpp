#include "audio/TmvAudioSignalPath.h"

namespace tmv
{
namespace
{
constexpr auto bypassId = fourCharCode ("PiBy");
constexpr auto prelistenId = fourCharCode ("IOPr");
} // namespace

TmvAudioSignalPath::TmvAudioSignalPath (ParameterSet& instanceParameters)
    : parameters (instanceParameters)
{
    children.add (converter);

    addParameterId (bypassId);
    addParameterId (prelistenId);
    handleParameterChanges();
    parameters.getListeners().addListener (this);
}

TmvAudioSignalPath::~TmvAudioSignalPath()
{
    // Leave the set's list before the members go, so no notification reaches a half-destroyed path.
    leaveAllLists();
}

void TmvAudioSignalPath::handleParameterChanges()
{
    bypassOn.store (parameters.getBool (bypassId));
    prelistenOn.store (parameters.getBool (prelistenId));
}

void TmvAudioSignalPath::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    children.prepareAll (configuration);
}

void TmvAudioSignalPath::reset() noexcept
{
    children.resetAll();
}

void TmvAudioSignalPath::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                  int numSamples) noexcept
{
    // The chain is stereo: a buffer with fewer channels is left as it is.
    if (output.getNumChannels() < 2)
        return;

    if (&input != &output)
        converter.process (input, output, numSamples);
    else
        converter.duplicateMono (output, numSamples);
}
} // namespace tmv
