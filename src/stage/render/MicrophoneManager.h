#pragma once

#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "state/AsyncParameterListener.h"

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
    the capsules' channels. Built and destroyed on whatever thread the host creates the first
    instance on, so it never joins the settings' change broadcaster (which wants the message
    manager's lock): it compares the settings' change count instead. Renders on the message
    thread. */
class MicrophoneManager final : public AsyncParameterListener
{
public:
    /** Listens to 'MiSe'; starts dirty with the EBS capsules. Any thread. */
    MicrophoneManager (ParameterSet& globalParameters, TmvGlobalSettings& settings);
    ~MicrophoneManager() override;

    /** Decodes 'MiSe' and marks the manager dirty. */
    void handleParameterChanges() override;

    /** Mirrors the capsules into the state, updates the mixer defaults (writing 'MMPa') and the
        state's ER-Morphing copy; the caller holds the state's write lock. */
    void render (RoomRenderState& state);

    /** A 'MiSe' change or a settings change (such as "ER-Morphing") since the last rendering. */
    bool isMicrophoneDirty() const noexcept;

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
    std::atomic<juce::uint32> renderedSettingsChange { 0 };    // the settings' change count last rendered
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneManager)
};
} // namespace tmv
