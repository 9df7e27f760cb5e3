#include "audio/path/TmvAudioSignalPath.h"

#include "audio/dsp/RampedBlocks.h"

namespace tmv
{
namespace
{
constexpr auto bypassId = fourCharCode ("PiBy");
constexpr auto prelistenId = fourCharCode ("IOPr");

/** The room stage of a path without an ensemble: both channels delayed by the path's latency. */
class LatencyOnlyRoomStage final : public AudioProcessingComponent
{
public:
    void prepare (const PlaybackConfiguration& newConfiguration) override
    {
        AudioProcessingComponent::prepare (newConfiguration);

        for (auto& d : delays)
            d.setSize (configuration, TmvAudioSignalPath::latencySamples);
    }

    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int n) noexcept override
    {
        for (int c = 0; c < 2; ++c)
            delays[c].process (input.getReadPointer (c), output.getWritePointer (c), n);
    }

    void reset() noexcept override
    {
        for (auto& d : delays)
            d.clear();
    }

private:
    LatencyDelay delays[2];
};

/** A room simulator on the ensemble's global set and pipeline, or the latency-only stage. */
std::unique_ptr<AudioProcessingComponent> createRoomStage (ParameterSet& instanceParameters, EnsembleServices* ensemble,
                                                           RoomSimulator*& simulator)
{
    if (ensemble != nullptr)
    {
        auto room = std::make_unique<RoomSimulator> (instanceParameters, ensemble->getGlobalParameters(),
                                                     &ensemble->getRenderPipeline());
        room->getSignalPath().getReflections().setSharedTables (ensemble->getReflectionTables());
        simulator = room.get();
        return room;
    }

    simulator = nullptr;
    return std::make_unique<LatencyOnlyRoomStage>();
}
} // namespace

TmvAudioSignalPath::TmvAudioSignalPath (ParameterSet& instanceParameters, EnsembleServices* ensemble)
    : parameters (instanceParameters),
      inputOffset (instanceParameters),
      detector (instanceParameters),
      roomStage (createRoomStage (instanceParameters, ensemble, roomSimulator)),
      outputGain (instanceParameters, ensemble)
{
    bypass.setDryDelay (latencySamples);
    prelisten.setDryDelay (latencySamples);

    children.add (converter);
    children.add (bypass);
    children.add (inputOffset);
    children.add (prelisten);
    children.add (*roomStage);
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
}

void TmvAudioSignalPath::reset() noexcept
{
    children.resetAll();
}

void TmvAudioSignalPath::applyCurrentState()
{
    handleParameterChanges();
    inputOffset.handleParameterChanges();
    outputGain.handleParameterChanges();
    roomStage->applyCurrentState();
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

    detector.capture (output, numSamples);
    bypass.beginBlock (output, numSamples);

    // The host buffer itself while the input offset is fully bypassed or neutral, else the stage's own buffer.
    const auto& offsetSignal = inputOffset.process (output, numSamples);
    prelisten.beginBlock (offsetSignal, numSamples);

    roomStage->process (offsetSignal, output, numSamples);

    prelisten.endBlock (output, numSamples);
    applyRampedGainToBuffer (output, outputGain.getGain(), numSamples);
    bypass.endBlock (output, numSamples);
    levels.publish (output, numSamples);
}
} // namespace tmv
