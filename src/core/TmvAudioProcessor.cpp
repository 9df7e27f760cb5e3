#include "core/TmvAudioProcessor.h"

#include "audio/path/TmvAudioSignalPath.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"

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

    EnsembleServices* ensemble = nullptr;
    {
        const juce::ScopedLock sl (PluginInstanceDatabase::getLock());

        if (auto* db = getPluginInstanceDatabase())
            ensemble = db->getGlobalProcessor();
    }

    getSignalPath().setSignalPath (std::make_unique<TmvAudioSignalPath> (parameters, ensemble));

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

namespace tmv
{
namespace
{
// Serialises parameter definition and the whole construction of a processor.
juce::CriticalSection factoryLock;
} // namespace

std::unique_ptr<TmvAudioProcessor> createTmvAudioProcessor (EditorFactory editorFactory)
{
    const juce::ScopedLock sl (factoryLock);
    defineParameters();
    auto processor = std::make_unique<TmvAudioProcessor>();
    processor->setEditorFactory (editorFactory);
    return processor;
}
} // namespace tmv
