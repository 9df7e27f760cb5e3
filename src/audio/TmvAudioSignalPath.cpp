#include "audio/TmvAudioSignalPath.h"

#include "audio/RampedBlocks.h"

namespace tmv
{
namespace
{
constexpr auto bypassId = fourCharCode ("PiBy");
constexpr auto prelistenId = fourCharCode ("IOPr");
} // namespace

TmvAudioSignalPath::TmvAudioSignalPath (ParameterSet& instanceParameters)
    : parameters (instanceParameters),
      inputOffset (instanceParameters),
      detector (instanceParameters),
      outputGain (instanceParameters)
{
    bypass.setDryDelay (latencySamples);
    prelisten.setDryDelay (latencySamples);

    children.add (converter);
    children.add (bypass);
    children.add (inputOffset);
    children.add (prelisten);
    children.add (outputGain);

    addParameterId (bypassId);
    addParameterId (prelistenId);
    handleParameterChanges();
    parameters.getListeners().addListener (this);
    parameters.getMeteringRegistry().addBroadcaster (&levels);
}

TmvAudioSignalPath::~TmvAudioSignalPath()
{
    // Leave the set's list before the members go, so no notification reaches a half-destroyed
    // path; listeners still connected to the meters become unconnected.
    leaveAllLists();
    parameters.getMeteringRegistry().removeBroadcaster (&levels);
}

void TmvAudioSignalPath::handleParameterChanges()
{
    const auto bypassed = parameters.getBool (bypassId);
    const auto prelistened = parameters.getBool (prelistenId);
    bypass.setBypassed (bypassed);
    prelisten.setBypassed (prelistened);
    bypassOn.store (bypassed);
    prelistenOn.store (prelistened);
}

void TmvAudioSignalPath::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    children.prepareAll (configuration);
    detector.prepare (configuration);

    for (auto& d : roomSimulatorStandIn)
        d.setSize (configuration, latencySamples);
}

void TmvAudioSignalPath::reset() noexcept
{
    children.resetAll();

    for (auto& d : roomSimulatorStandIn)
        d.clear();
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

    detector.capture (output, numSamples);
    bypass.beginBlock (output, numSamples);

    // The host buffer itself while the input offset is fully bypassed, else the stage's own buffer.
    const auto& offsetSignal = inputOffset.process (output, numSamples);
    prelisten.beginBlock (offsetSignal, numSamples);

    // ROOM SIMULATOR: processes the offset signal into the output here.
    for (int c = 0; c < 2; ++c)
        roomSimulatorStandIn[c].process (offsetSignal.getReadPointer (c), output.getWritePointer (c), numSamples);

    prelisten.endBlock (output, numSamples);
    applyRampedGainToBuffer (output, outputGain.getGain(), numSamples);
    bypass.endBlock (output, numSamples);
    levels.publish (output, numSamples);
}
} // namespace tmv
