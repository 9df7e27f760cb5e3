#pragma once

#include "state/AsyncParameterListener.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
class ParameterSet;
class RoomRenderState;
class TmvGlobalSettings;

/** A stage of the render pipeline (kept with it rather than with the microphones it reads).
    Follows "Microphone Setup" ('MiSe') and the global settings, and renders the capsules' stage
    images and their mirrored images into the render state; keeps the mixer's pans in step with
    the capsules' channels. Message thread. */
class MicrophoneManager final : public AsyncParameterListener,
                                public juce::ChangeListener
{
public:
    /** Listens to 'MiSe' and to the settings; starts dirty with the EBS capsules. */
    MicrophoneManager (ParameterSet& globalParameters, TmvGlobalSettings& settings);
    ~MicrophoneManager() override;

    /** Decodes 'MiSe' and marks the manager dirty. */
    void handleParameterChanges() override;
    /** A settings change (such as "ER-Morphing") marks the manager dirty. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Mirrors the capsules into the state, updates the mixer defaults (writing 'MMPa') and the
        state's ER-Morphing copy; the caller holds the state's write lock. */
    void render (RoomRenderState& state);

    bool isMicrophoneDirty() const noexcept { return dirty.load(); }

    /** The rendering's geometric half: the array and its capsules mirrored through the state's
        image tree (the capsules' own images alone without a tree) into the state. Pure. */
    static void computeMirroredCapsules (RoomRenderState& state, const MicrophoneArray& array);

private:
    void updateMixerDefaults (const MicrophoneArray& array);

    ParameterSet& parameters;
    TmvGlobalSettings& settings;
    MicrophoneArray microphoneArray;
    RoomRenderState* renderTarget = nullptr;
    juce::CriticalSection renderTargetLock;
    MicrophoneMixerSettings mixerDefaults;
    MicrophoneArray lastMixerArray;
    std::atomic<bool> dirty { true };
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneManager)
};
} // namespace tmv
