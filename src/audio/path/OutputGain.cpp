/*
 * Folds the instance's level, mute and solo with the global level into one linear target for a
 * ramp. The constructor computes a first target before it joins the listener lists, and later
 * parameter or solo changes rerun the same calculation. The audio side meets the result only
 * through the ramp.
 */
#include "audio/path/OutputGain.h"

#include "state/ParameterLevels.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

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

OutputGain::OutputGain (ParameterSet& instanceParametersToUse, EnsembleServices* ensemble)
    : instanceParameters (instanceParametersToUse)
{
    for (auto id : { outputGainId, muteId, soloId, globalOutputGainId })
        addParameterId (id);

    if (ensemble != nullptr)
    {
        globalParameters = &ensemble->getGlobalParameters();
        soloState = &ensemble->getSoloState();
        soloState->addListener (this);
    }

    handleParameterChanges();
    instanceParameters.getListeners().addListener (this);

    if (globalParameters != nullptr)
        globalParameters->getListeners().addListener (this);
}

OutputGain::~OutputGain()
{
    // The solo state and the global set are assigned together, so this one check covers both
    // pointers.
    if (soloState != nullptr)
    {
        soloState->removeListener (this);
        leaveList (globalParameters->getListeners());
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
    // Mute is a factor of its own, so it silences even a soloed instance. An instance's own solo
    // is tested first and keeps it audible while others are soloed too.
    const auto mute = instanceParameters.getBool (muteId) ? 0.0f : 1.0f;
    // clang-format off
    const auto solo = instanceParameters.getBool (soloId) ? 1.0f
                    : (soloState != nullptr && soloState->isAnySoloed()) ? 0.0f : 1.0f;
    // clang-format on

    // +4.5 dB of headroom compensation, part of every product.
    const auto base = std::pow (10.0f, 0.225f);
    // The base is about 1.679, which is the whole target when both levels are 0 dB and nothing is
    // muted or soloed.
    gain.setTarget (base * outputGain * mute * solo * globalGain);
}

void OutputGain::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    // At 48000 Hz the ramp takes 9600 samples.
    gain.setRampLength ((float) juce::roundToInt (0.2 * configuration.getSampleRate()));
}

void OutputGain::reset() noexcept
{
    gain.jumpToTarget();
}
} // namespace tmv
