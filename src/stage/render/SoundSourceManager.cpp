/*
 * Turns the instance's parameters and the render state into one finished RenderFrame at a time. A
 * parameter change or a new playback configuration only requests a render; rebuildRenderRequest
 * later decodes the source set-up, refreshes the routing, has the paths computed and moves the
 * frame into the slot that takeNewestFrame empties. sourceLock guards the source set-up and the
 * routing cache, handOverLock guards the slot. The routing must be in the frame before
 * computeSourceCapsulePaths runs, since that function walks the frame's entries.
 */
#include "stage/render/SoundSourceManager.h"

#include "stage/geometry/ImageSourceModel.h"
#include "stage/render/RoomRenderPipeline.h"
#include "stage/render/RoomRenderState.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <cmath>

namespace tmv
{
namespace
{
/** Second guard behind the scene records' decoding: an image whose distance or gain is not a
    finite number would turn every sample of the output into NaN. Without a finite direct sound
    the path keeps no image at all, so that no reflection stands in for the direct sound. */
void dropNonFiniteReflections (SourceCapsulePath& path)
{
    // Runs from the end so that remove (i) shifts only images already checked.
    for (int i = path.reflections.size(); --i >= 0;)
    {
        const auto image = path.reflectionDistanceAndGain (i);
        if (std::isfinite (image.distance) && std::isfinite (image.gain))
            continue;

        // Order 0 is the direct sound. Once the list is cleared no index is valid, so the loop has
        // to end here.
        if (path.reflections.getReference (i).order == 0)
        {
            path.reflections.clearQuick();
            return;
        }
        path.reflections.remove (i);
    }
}
} // namespace

void computeSourceCapsulePaths (RenderFrame& frame, const RoomRenderState& state, const SoundSourceSetup& source,
                                int maxOrder)
{
    // Held to the end of the function because array, grid and root point into the state.
    const juce::ScopedReadLock sl (state.getLock());

    if (maxOrder < 0)
        maxOrder = state.getMaxOrder();
    frame.setRoom (state.getRoom());
    frame.setReservedFlag (source.getReservedFlag());

    const auto* array = state.getMicrophoneArray();
    const auto* grid = state.getMirroredCapsules();
    const auto* root = state.getImageTreeRoot();
    const auto stage = state.getRoom() != nullptr ? state.getRoom()->getStageSize() : getDefaultRoom().getStageSize();

    for (const auto& entry : frame.getRoutingEntries())
    {
        auto path = std::make_unique<SourceCapsulePath>();
        // The routing may have been made for another array than the state's present one, so its
        // indexes are checked. A path lacking a capsule or speaker is still added, which keeps one
        // path per entry.
        if (array != nullptr && juce::isPositiveAndBelow (entry.capsuleIndex, array->getNumCapsules()))
            path->capsule = array->getCapsule (entry.capsuleIndex);
        if (juce::isPositiveAndBelow (entry.sourceIndex, source.getNumSpeakers()))
            path->speaker = source.getSpeaker (entry.sourceIndex);

        // Distances and the visibility rays both start at the constrained speaker, the point the
        // capsule images were mirrored against.
        const auto speaker = source.constrainedWorldSpeaker (entry.sourceIndex, stage);
        if (grid != nullptr && root != nullptr && grid->getNumColumns() > 0
            && juce::isPositiveAndBelow (entry.capsuleIndex, grid->getNumRows()))
            appendVisibleReflections (*root, grid->getRow (entry.capsuleIndex), speaker.position, speaker.direction,
                                      maxOrder, path->reflections);

        dropNonFiniteReflections (*path);
        frame.addPath (std::move (path));
    }
}

SoundSourceManager::SoundSourceManager (ParameterSet& instanceParameters, RoomRenderPipeline* pipeline)
    : parameters (instanceParameters),
      routingCache (instanceParameters)
{
    sourceSetup.fromVar (juce::var());

    {
        // Damaged stored counts are refused before they reach the set: the instance keeps its source.
        const ScopedParameterWrite sl (parameters.getLock());
        parameters.getSerializer().setStoredValueCheck (Parameters::soundSourceSetup.id, &SoundSourceSetup::isStorable);
        parameters.getSerializer().setStoredValueCheck (Parameters::roomSimulatorRouting.id,
                                                        &RoomSimulatorRouting::isStorable);
    }

    // Ids first, listener last: once the set can call back, the list of followed parameters is
    // complete.
    for (auto* d : { &Parameters::roomSimulatorRouting, &Parameters::soundSourceSetup, &Parameters::airAbsorption,
                     &Parameters::roomSimulatorSetup, &Parameters::removeTransients })
        addParameterId (d->id);
    parameters.getListeners().addListener (this);

    if (pipeline != nullptr)
        pipeline->addSoundSourceManager (this);
}

SoundSourceManager::~SoundSourceManager()
{
    // Both base classes have a stopTimer, hence the qualified calls. They come first so that no
    // tick starts a render while the object is being taken apart.
    RoomSetupRenderListener::stopTimer();
    AsyncParameterListener::stopTimer();
    leaveAllLists();
    if (auto* pipeline = getPipeline())
        pipeline->removeSoundSourceManager (this);
}

void SoundSourceManager::setPlaybackConfiguration (int sampleRateHz, int inputs, int outputs, int samplesPerBlock)
{
    sampleRate.store (sampleRateHz);
    numInputs.store (inputs);
    numOutputs.store (outputs);
    blockSize.store (samplesPerBlock);
    {
        // The same lock under which rebuildRenderRequest refreshes this cache.
        const juce::ScopedLock sl (sourceLock);
        routingCache.setWantedChannelCount (2);
    }
    // Comes last so that the render it asks for finds all the new values.
    requestRender();
}

std::unique_ptr<RenderFrame> SoundSourceManager::takeNewestFrame()
{
    const juce::ScopedLock sl (handOverLock);
    return std::move (handOverSlot);
}

void SoundSourceManager::rebuildRenderRequest()
{
    if (sampleRate.load() == 0 || numOutputs.load() == 0 || blockSize.load() == 0)
        return;

    auto* state = getRenderState();
    if (state == nullptr)
        return;

    // Placed after the early returns, which would otherwise leave the busy state set.
    setBusy (true);

    auto frame = std::make_unique<RenderFrame>();
    frame->readAirAbsorption (parameters);
    frame->readRoomSimulatorSetup (parameters);
    frame->setRemoveTransients (parameters.getBool (Parameters::removeTransients));
    {
        const juce::ScopedReadLock sl (state->getLock());
        frame->setErMorphing (state->getErMorphing());
    }
    // Never negative, so the state's own maximum order is not used for these frames.
    const int maxOrder = frame->getRoomSimulatorSetup().isReflectionsOn() ? 2 : 0;

    {
        const juce::ScopedLock sl (sourceLock);
        sourceSetup.fromVar (parameters.getValue (Parameters::soundSourceSetup));

        // Working on a copy lets refresh run without the state's read lock, which comes after the
        // parameter set's locks in the lock order. Without a rendered array the copy stays
        // default-constructed.
        MicrophoneArray array;
        {
            const juce::ScopedReadLock readLock (state->getLock());
            if (const auto* rendered = state->getMicrophoneArray())
                array = *rendered;
        }
        frame->copyRouting (routingCache.refresh (array, sourceSetup));

        computeSourceCapsulePaths (*frame, *state, sourceSetup, maxOrder);
    }

    {
        // Only the finished frame is moved under this lock, so takeNewestFrame never waits for a
        // whole render.
        const juce::ScopedLock sl (handOverLock);
        handOverSlot = std::move (frame);
    }

    setBusy (false);
}
} // namespace tmv
