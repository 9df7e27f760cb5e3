#pragma once

#include "stage/render/MicrophoneManager.h"
#include "stage/render/RoomManager.h"
#include "stage/render/RoomRenderState.h"
#include "stage/render/RoomSetupRenderListener.h"

#include <juce_events/juce_events.h>

namespace tmv
{
class ParameterSet;
class TmvGlobalSettings;

/** The ensemble's half of reflection rendering, owned by the global processor: renders room and
    microphone set-up into its RoomRenderState every 250 ms when they changed, then wakes every
    registered source manager.

    Threading: rendering runs on the message thread under the state's write lock. The listener
    list is guarded by its own lock, so instances may register and leave on any thread; the lock
    is never held while a rendering runs. */
class RoomRenderPipeline final : public juce::Timer
{
public:
    static constexpr int intervalMs = 250;

    /** Registers the nine global parameters (descriptors must be defined), renders once and
        starts the 250 ms timer. Message thread. */
    RoomRenderPipeline (ParameterSet& globalParameters, TmvGlobalSettings& settings);
    /** Detaches every listener still registered, so none touches the pipeline afterwards. */
    ~RoomRenderPipeline() override;

    void timerCallback() override { render(); }

    /** Room (and then microphones) when the room changed, else microphones when they changed,
        else nothing; listeners are woken only after a rendering. Message thread. */
    void render();

    /** Hands the listener the state and appends it once. Any thread. */
    void addSoundSourceManager (RoomSetupRenderListener* listener);
    /** Removes its first occurrence and clears its state. Any thread. */
    void removeSoundSourceManager (RoomSetupRenderListener* listener);
    /** Raises every listed listener's render request, in list order. */
    void wakeListeners();

    int getNumListeners() const;

    RoomRenderState& getRenderState() noexcept { return state; }
    const RoomRenderState& getRenderState() const noexcept { return state; }
    RoomManager& getRoomManager() noexcept { return roomManager; }
    MicrophoneManager& getMicrophoneManager() noexcept { return microphoneManager; }

private:
    RoomManager roomManager;
    MicrophoneManager microphoneManager;
    RoomRenderState state;
    juce::Array<RoomSetupRenderListener*> listeners;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE (RoomRenderPipeline)
};
} // namespace tmv
