#include "audio/room/RoomSimulatorSignalPath.h"

#include "audio/reflections/SharedReflectionTables.h"
#include "state/ParameterLevels.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <cmath>

namespace tmv
{
namespace
{
float gainOfDecibels (double dB) noexcept
{
    return dB > -100.0 ? (float) std::pow (10.0, 0.05 * dB) : 0.0f;
}
} // namespace

RoomSimulatorSignalPath::RoomSimulatorSignalPath (ParameterSet& instanceParameters, ParameterSet& globalParameters)
    : instance (instanceParameters),
      global (globalParameters),
      mixer (globalParameters)
{
    children.add (router);
    children.add (mixer);
    children.add (directSignal);
    renderComponents.add (&router);
    renderComponents.add (&mixer);
    renderComponents.add (&directSignal);
    renderComponents.add (&airAbsorption);

    addParameterId (Parameters::directSignalLevel.id);
    addParameterId (Parameters::earlyReflectionsLevel.id);
    addParameterId (Parameters::globalDryWet.id);
    handleParameterChanges();
    instance.getListeners().addListener (this);
    global.getListeners().addListener (this);
}

RoomSimulatorSignalPath::~RoomSimulatorSignalPath()
{
    leaveAllLists();
}

void RoomSimulatorSignalPath::prepare (const PlaybackConfiguration& newConfiguration)
{
    const juce::ScopedLock sl (applyLock);
    AudioProcessingComponent::prepare (newConfiguration);
    children.prepareAll (configuration);

    airAbsorption.prepare (configuration);

    reflections.prepare (configuration);

    workSets = nullptr;
    if (const auto& tables = reflections.getSharedTables())
        workSets = tables->getWorkSets (reflections.getTransformScratch().transform.getTransformLength(),
                                        juce::jmax (1, (int) configuration.getBlockSize()),
                                        airAbsorption.getTransformScratch().transform.getTransformLength());
}

bool RoomSimulatorSignalPath::swapWorkBuffers (SharedWorkSets::Set& set) noexcept
{
    auto& transform = reflections.getTransformScratch();
    auto& block = reflections.getBlockScratch();
    auto& air = airAbsorption.getTransformScratch();
    const auto points = transform.transform.getTransformLength();
    const auto samples = block.sum.size();
    const auto airPoints = air.transform.getTransformLength();

    if (! transform.fits (points) || ! set.reflection.fits (points) || ! block.fits (samples) || ! set.block.fits (samples)
        || ! air.fits (airPoints) || ! set.air.fits (airPoints))
        return false;

    transform.swap (set.reflection);
    block.swap (set.block);
    air.swap (set.air);
    return true;
}

void RoomSimulatorSignalPath::reset() noexcept
{
    const juce::ScopedLock sl (applyLock);
    children.resetAll();

    airAbsorption.reset();

    reflections.reset();
}

void RoomSimulatorSignalPath::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                       int n) noexcept
{
    const int numChannels = juce::jmin (2, output.getNumChannels(), input.getNumChannels());

    // The stages below work in place; the input is kept only as the first copy of the block.
    if (&input != &output)
        for (int c = 0; c < numChannels; ++c)
            output.copyFrom (c, 0, input, c, 0, n);

    // A warm set of the ensemble's work buffers for this block, when one is free and fits; given
    // back (and the own buffers taken back) before returning.
    auto* borrowed = workSets != nullptr ? workSets->tryClaim() : nullptr;
    if (borrowed != nullptr && ! swapWorkBuffers (*borrowed))
    {
        workSets->release (borrowed);
        borrowed = nullptr;
    }

    // The mixer's channels and the router's mixes hold nothing from one block to the next: they
    // too are made in the borrowed set when it has room for both.
    const auto mixerFloats = mixer.getScratchFloats();
    const bool channelsBorrowed = borrowed != nullptr && mixerFloats + router.getScratchFloats() <= borrowed->channels.size();
    if (channelsBorrowed)
    {
        mixer.useScratch (borrowed->channels.data());
        router.useScratch (borrowed->channels.data() + mixerFloats);
    }

    mixer.clearChannels (n);

    airAbsorption.process (output, n);

    router.buildInputs (output, n);
    reflections.process (router, mixer, n);

    if (auto* generator = directSignal.getGenerator())
        generator->render (output, router, mixer, output, n);
    else
        output.clear (0, n);

    mixer.mixInto (output, n);

    if (channelsBorrowed)
    {
        mixer.useScratch (nullptr);
        router.useScratch (nullptr);
    }

    if (borrowed != nullptr)
    {
        swapWorkBuffers (*borrowed);
        workSets->release (borrowed);
    }
}

void RoomSimulatorSignalPath::rebuildFromFrame (const RenderFrame& frame)
{
    const juce::ScopedLock sl (applyLock);

    for (auto* component : renderComponents)
        component->rebuildFromFrame (frame);

    reflections.rebuildFromFrame (frame);
    handleParameterChanges();
    reset();
}

void RoomSimulatorSignalPath::updateFromFrame (const RenderFrame& frame)
{
    const juce::ScopedLock sl (applyLock);

    for (auto* component : renderComponents)
        component->updateFromFrame (frame);

    reflections.updateFromFrame (frame);
}

void RoomSimulatorSignalPath::handleParameterChanges()
{
    const juce::ScopedLock sl (applyLock);
    // Stored levels come unchecked from state chunks and presets: 'DSLe' within its -100..12 dB,
    // 'ERLe' (no range of its own) within -100..24 dB, a non-finite one at its 0 dB default.
    float direct = decibelsToGain (sanitisedLevelDb (instance.getValue (Parameters::directSignalLevel),
                                                     Parameters::directSignalLevel));
    float reflected = decibelsToGain (sanitisedLevelDb (instance.getValue (Parameters::earlyReflectionsLevel),
                                                        Parameters::earlyReflectionsLevel));

    // A balance outside +-100 would give negative gains; NaN counts as the centre.
    double w = global.getDouble (Parameters::globalDryWet);
    w = std::isnan (w) ? 0.0 : juce::jlimit (-100.0, 100.0, w);

    if (w > 0.0)
        direct = (float) ((double) direct * (100.0 - w) * 0.01);
    else if (w < 0.0)
        reflected = (float) ((double) reflected * (w + 100.0) * 0.01);

    if (w != 0.0)
    {
        const auto y = (float) (std::abs (w) * 0.01 * 3.0); // dB, up to +3 dB at the ends
        reflected = (float) ((double) reflected * (double) gainOfDecibels ((double) y));
    }

    directGain.store (direct);
    reflectionGain.store (reflected);

    if (auto* generator = directSignal.getGenerator())
        generator->setLevel (direct);

    reflections.setGain (reflected);
}
} // namespace tmv
