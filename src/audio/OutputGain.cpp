/*
 * Folds the output gain, mute, solo and global gain parameters into one linear target for a ramped
 * gain. The constructor finds the global processor through the database, sets a first target and
 * then joins the parameter lists; later changes recompute the whole product from the current
 * values, so no factor is tracked separately. prepare sets the ramp's length and reset ends a
 * running ramp.
 */
#include "audio/OutputGain.h"

#include "core/ParameterLevels.h"
#include "core/ParameterSet.h"
#include "core/ParameterTable.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr auto outputGainId = fourCharCode ("PiOG");
constexpr auto muteId = fourCharCode ("PiMu");
constexpr auto soloId = fourCharCode ("PiSo");
constexpr auto globalOutputGainId = fourCharCode ("GOLv");
} // namespace

OutputGain::OutputGain (ParameterSet& instanceParametersToUse)
    : instanceParameters (instanceParametersToUse)
{
    for (auto id : { outputGainId, muteId, soloId, globalOutputGainId })
        addParameterId (id);

    {
        const juce::ScopedLock sl (PluginInstanceDatabase::getLock());

        if (auto* db = getPluginInstanceDatabase())
        {
            if ((globalProcessor = db->getGlobalProcessor()) != nullptr)
            {
                globalParameters = &globalProcessor->getGlobalParameters();
                soloManager = &globalProcessor->getSoloManager();
                soloManager->addListener (this);
            }
        }
    }

    // Runs after the global pointers are set, so the first target already includes the global gain
    // and the solo state.
    handleParameterChanges();
    instanceParameters.getListeners().addListener (this);

    if (globalParameters != nullptr)
        globalParameters->getListeners().addListener (this);
}

OutputGain::~OutputGain()
{
    {
        // The last instance's path outlives the global processor; a global processor at the same
        // address is a new one, from whose lists removing this changes nothing.
        const juce::ScopedLock sl (PluginInstanceDatabase::getLock());
        auto* db = getPluginInstanceDatabase();

        // soloManager and globalParameters were obtained from globalProcessor, so they are
        // followed only while the database still reports that same address.
        if (globalProcessor != nullptr && db != nullptr && db->getGlobalProcessor() == globalProcessor)
        {
            soloManager->removeListener (this);
            leaveList (globalParameters->getListeners());
        }
    }

    stopTimer();
    leaveAllLists();
}

void OutputGain::handleParameterChanges()
{
    const auto outputGain = decibelsToGain (sanitisedLevelDb (instanceParameters.getValue (outputGainId),
                                                              findParameterDescriptor (outputGainId)));
    const auto globalGain = globalParameters == nullptr
                              ? 1.0f
                              : decibelsToGain (sanitisedLevelDb (globalParameters->getValue (globalOutputGainId),
                                                                  findParameterDescriptor (globalOutputGainId)));
    const auto mute = instanceParameters.getBool (muteId) ? 0.0f : 1.0f;
    // This instance's own solo gives 1 even while others are soloed; without it, any solo
    // elsewhere gives 0. Mute is a separate factor, so an instance both muted and soloed is
    // silent: 0 x 1 = 0.
    const auto solo = instanceParameters.getBool (soloId) ? 1.0f
                    : (soloManager != nullptr && soloManager->isAnySoloed()) ? 0.0f : 1.0f;

    // +4.5 dB of headroom compensation, part of every product.
    const auto base = std::pow (10.0f, 0.225f);
    // 4.5 dB is 10^(4.5 / 20) = 10^0.225, about 1.679, which is the target when every other factor
    // is 1.
    gain.setTarget (base * outputGain * mute * solo * globalGain);
}

void OutputGain::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    // A ramp of 0.2 s in whole samples: 9600 at 48000 Hz, 8820 at 44100 Hz.
    gain.setRampLength ((float) juce::roundToInt (0.2 * configuration.getSampleRate()));
}

void OutputGain::reset() noexcept
{
    // Otherwise the first block after a reset would play the rest of an old ramp.
    gain.jumpToTarget();
}
} // namespace tmv
