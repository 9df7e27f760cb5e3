#include "core/TmvAudioProcessor.h"

#include "core/ParameterTable.h"
#include "audio/TmvAudioSignalPath.h"

namespace tmv
{
static_assert (AudioProcessorAdapter::latencySamples == TmvAudioSignalPath::latencySamples,
               "the host compensates the signal path's own latency");

TmvAudioProcessor::TmvAudioProcessor()
{
    auto& parameters = getInstanceParameters();

    for (auto* d : { &Parameters::pluginInstanceName, &Parameters::pluginInstanceColor, &Parameters::bypass,
                     &Parameters::solo, &Parameters::mute, &Parameters::outputGain, &Parameters::preset,
                     &Parameters::gainOffsetLR, &Parameters::delayOffsetLR, &Parameters::inputOffsetBypass,
                     &Parameters::inputOffsetPrelisten, &Parameters::roomSimulatorSetup,
                     &Parameters::roomSimulatorRouting, &Parameters::directSignalLevel, &Parameters::airAbsorption,
                     &Parameters::earlyReflectionsLevel, &Parameters::removeTransients, &Parameters::soundSourceSetup })
        parameters.addParameter (*d);

    joinEnsemble();

    getSignalPath().setSignalPath (std::make_unique<TmvAudioSignalPath> (parameters));

    setLatencySamples (latencySamples);
    updateHostDisplay();
}

TmvAudioProcessor::~TmvAudioProcessor()
{
    holdMessageThreadUntilDestroyed();

    // A re-preparation still running may reach the parameters and the global processor: wait for
    // it before anything it refers to goes away.
    getSignalPath().shutdown();

    // The room simulator refers to the global set and the render pipeline, which go with the
    // ensemble when this is its last instance: delete the path while the ensemble is still there.
    getSignalPath().setSignalPath (nullptr);
}
} // namespace tmv

namespace
{
// Serialises parameter definition and the whole construction of a processor.
juce::CriticalSection factoryLock;
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    const juce::ScopedLock sl (factoryLock);
    tmv::defineParameters();
    return new tmv::TmvAudioProcessor();
}
