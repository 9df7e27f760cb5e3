/*
 * Polls the room's and the microphones' dirty flags from a timer, renders what changed into the
 * shared state and then raises a request at each registered listener. The listeners render later,
 * on their own timers. The state lock and the listener lock are taken one after the other here,
 * never nested.
 */
#include "stage/render/RoomRenderPipeline.h"

namespace tmv
{
RoomRenderPipeline::RoomRenderPipeline (ParameterSet& globalParameters, TmvGlobalSettings& settings)
    : roomManager (globalParameters),
      microphoneManager (globalParameters, settings)
{
    // The room manager starts dirty, so this fills room and microphones before any listener can be
    // attached.
    render();
    startTimer (intervalMs);
}

RoomRenderPipeline::~RoomRenderPipeline()
{
    stopTimer();
    const juce::ScopedLock sl (listenerLock);
    for (auto* listener : listeners)
        listener->attach (nullptr, nullptr);
    listeners.clear();
}

void RoomRenderPipeline::render()
{
    if (roomManager.isRoomDirty())
    {
        {
            const juce::ScopedWriteLock sl (state.getLock());
            // Both steps share one write lock, so no reader sees the new room with microphones
            // rendered for the old one.
            roomManager.renderIfDirty (state);
            microphoneManager.render (state);
        }
        wakeListeners();
    }
    else if (microphoneManager.isMicrophoneDirty())
    {
        {
            const juce::ScopedWriteLock sl (state.getLock());
            microphoneManager.render (state);
        }
        wakeListeners();
    }
}

void RoomRenderPipeline::addSoundSourceManager (RoomSetupRenderListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    // Attached before it is listed, so a listener has its state by the time it can be woken.
    // Adding it raises no request by itself.
    listener->attach (this, &state);
    listeners.addIfNotAlreadyThere (listener);
}

void RoomRenderPipeline::removeSoundSourceManager (RoomSetupRenderListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    const int index = listeners.indexOf (listener);
    // A listener not in the list keeps its pointers.
    if (index < 0)
        return;

    listeners.remove (index);
    listener->attach (nullptr, nullptr);
}

void RoomRenderPipeline::wakeListeners()
{
    const juce::ScopedLock sl (listenerLock);
    for (auto* listener : listeners)
        listener->requestRender();
}

int RoomRenderPipeline::getNumListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}
} // namespace tmv
