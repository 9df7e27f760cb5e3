/*
 * Keeps a decoded copy of the microphone set-up and renders it into a room's render state. A
 * parameter change replaces the copy and sets the dirty flag; a later render mirrors the capsules,
 * brings the mixer settings into step and clears the flag. Both work on the copy under the same
 * lock.
 */
#include "stage/render/MicrophoneManager.h"

#include "stage/render/RoomRenderState.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "state/TmvGlobalSettings.h"

namespace tmv
{
MicrophoneManager::MicrophoneManager (ParameterSet& globalParameters, TmvGlobalSettings& globalSettings)
    : parameters (globalParameters),
      settings (globalSettings)
{
    microphoneArray.fromVar (juce::var());
    // Left empty so that the first render treats each capsule as new and sets its pan.
    lastMixerArray.resize (0);

    renderedSettingsChange.store (settings.getChangeCount());
    addParameterId (Parameters::microphoneSetup.id);
    // Added last, when the array and the change count already have their starting values.
    parameters.getListeners().addListener (this);
}

MicrophoneManager::~MicrophoneManager()
{
    stopTimer();
    leaveAllLists();
}

void MicrophoneManager::handleParameterChanges()
{
    const auto value = parameters.getValue (Parameters::microphoneSetup);
    const juce::ScopedLock sl (lock);
    microphoneArray.fromVar (value);
    // Set under the lock, so a render cannot clear the flag between the decoding and this line and
    // lose the change.
    dirty.store (true);
}

bool MicrophoneManager::isMicrophoneDirty() const noexcept
{
    return dirty.load() || settings.getChangeCount() != renderedSettingsChange.load();
}

void MicrophoneManager::render (RoomRenderState& state)
{
    const juce::ScopedLock targetLock (renderTargetLock);
    renderTarget = &state;

    const juce::ScopedLock sl (lock);
    computeMirroredCapsules (state, microphoneArray);
    updateMixerDefaults (microphoneArray);
    // The count first: a change made while this renders is seen by the next check.
    renderedSettingsChange.store (settings.getChangeCount());
    state.setErMorphing (settings.getErMorphing());
    dirty.store (false);
}

void MicrophoneManager::computeMirroredCapsules (RoomRenderState& state, const MicrophoneArray& array)
{
    // The state owns its own copy, so later changes to the manager's array do not reach it.
    state.setMicrophoneArray (std::make_unique<MicrophoneArray> (array));

    const auto stage = state.getRoom() != nullptr ? state.getRoom()->getStageSize() : getDefaultRoom().getStageSize();
    juce::Array<MirroredCapsule> stageCapsules;
    for (int i = 0; i < array.getNumCapsules(); ++i)
        stageCapsules.add (array.constrainedWorldCapsule (i, stage));

    auto grid = std::make_unique<MirroredCapsuleGrid>();
    if (const auto* root = state.getImageTreeRoot())
    {
        fillMirroredCapsuleGrid (*root, state.getImageNodeCount(), state.getMaxOrder(), stageCapsules, *grid);
    }
    else
    {
        // No tree (the heap refused its arena): the capsules' own images only.
        grid->resize (stageCapsules.size(), 1);
        // One column per row: the capsule itself, without reflections.
        for (int i = 0; i < stageCapsules.size(); ++i)
            grid->getRow (i)[0] = stageCapsules.getReference (i);
    }
    state.setMirroredCapsules (std::move (grid));
}

void MicrophoneManager::updateMixerDefaults (const MicrophoneArray& array)
{
    // Read back first, so that levels, solo, mute and unchanged pans survive the write below.
    mixerDefaults.readFromParameters (parameters);
    mixerDefaults.resize (array.getNumCapsules());

    for (int j = 0; j < array.getNumCapsules(); ++j)
    {
        const int channel = array.getCapsule (j).getChannel();
        // Only a new capsule or a changed channel resets a pan. Going from the Decca Tree
        // (channels 1, 3, 2) to ORTF (1, 2), capsule 0 keeps its pan and capsule 1 gets 1.0.
        if (j >= lastMixerArray.getNumCapsules() || channel != lastMixerArray.getCapsule (j).getChannel())
            mixerDefaults.setPan (j, channel == MicrophoneCapsule::leftChannel    ? 0.0f
                                     : channel == MicrophoneCapsule::rightChannel ? 1.0f
                                                                                  : 0.5f);
    }

    lastMixerArray = array;
    mixerDefaults.writeToParameters (parameters);
}
} // namespace tmv
