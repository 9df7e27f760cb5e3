/*
 * Keeps a pointer to the selected room and a dirty flag, and turns them into render state on
 * demand. A parameter change only swaps the pointer and raises the flag; the costly model and
 * image tree are built later, when the pipeline calls renderIfDirty. Pointer and flag change
 * together under roomLock.
 */
#include "stage/render/RoomManager.h"

#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/render/RoomRenderState.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

namespace tmv
{
RoomManager::RoomManager (ParameterSet& globalParameters)
    : parameters (globalParameters),
      currentRoom (&getDefaultRoom())
{
    addParameterId (Parameters::roomId.id);
    for (auto* d : { &Parameters::roomId, &Parameters::seatingPlan, &Parameters::microphoneMixerParameters,
                     &Parameters::microphoneSetup, &Parameters::globalOutputGain, &Parameters::globalDryWet,
                     &Parameters::uiSize, &Parameters::uiZoomPixelPerM, &Parameters::uiViewPosition })
        parameters.addParameter (*d);

    // Damaged stored counts are refused before they reach the set: the ensemble keeps its set-up.
    parameters.getSerializer().setStoredValueCheck (Parameters::microphoneSetup.id, &MicrophoneArray::isStorable);
    parameters.getSerializer().setStoredValueCheck (Parameters::microphoneMixerParameters.id,
                                                    &MicrophoneMixerSettings::isStorable);
    parameters.getListeners().addListener (this);
}

RoomManager::~RoomManager()
{
    stopTimer();
    // Leave the set before the members go: another thread may be notifying right now.
    leaveAllLists();
}

void RoomManager::handleParameterChanges()
{
    const auto& room = getRoom (parameters.getInt (Parameters::roomId));

    const juce::ScopedLock sl (roomLock);
    // Changes that resolve to the room already in use stop here, so they cause no new rendering.
    if (&room == currentRoom)
        return;
    currentRoom = &room;
    dirty.store (true);
}

void RoomManager::renderIfDirty (RoomRenderState& state)
{
    if (! dirty.load())
        return;

    const juce::ScopedLock targetLock (renderTargetLock);
    renderTarget = &state;

    // Held across the build and the clearing of the flag: a room change arriving meanwhile waits,
    // then raises dirty again. Clearing it outside the lock could lose that change.
    const juce::ScopedLock sl (roomLock);
    buildRoomModel (state, *currentRoom);
    dirty.store (false);
}

void RoomManager::buildRoomModel (RoomRenderState& state, const TmvRoom& room)
{
    state.setRoom (&room);

    RoomModel fromRoom;
    room.createRoomModel (fromRoom);
    auto model = std::make_unique<RoomModel>();
    model->copyFrom (fromRoom);

    int nodeCount = 0;
    // The order given here must agree with setMaxOrder below. The call also fills nodeCount, which
    // is stored only afterwards.
    auto root = buildImageTree (*model, 2, nodeCount);

    // The model is handed over only now because the tree is built from it, and the local pointer
    // is null once moved from.
    state.setRoomModel (std::move (model));
    state.setMaxOrder (2);
    state.setImageNodeCount (nodeCount);
    state.setImageTreeRoot (std::move (root));
}
} // namespace tmv
