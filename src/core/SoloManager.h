#pragma once

#include "audio/path/EnsembleServices.h"
#include "core/PluginInstanceDatabase.h"
#include "state/AsyncParameterListener.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
/** Knows whether any instance of the ensemble has "Solo" ('PiSo') set, and tells its listeners
    (one asynchronous message on the message thread) when that answer flips.

    Threading: a 'PiSo' write on any thread only marks it dirty; the answer is recomputed on the
    message thread (100 ms timer) and at once when an instance leaves (under the database lock).
    The answer is an atomic read by any thread. Listeners are added and removed on any thread;
    removal waits for a running delivery, so no listener is told after its removal. */
class SoloManager : public AsyncParameterListener,
                    public PluginInstanceDatabase::Listener,
                    public SoloState,
                    private juce::AsyncUpdater
{
public:
    /** Follows the any-solo answer; told on the message thread. */
    using Listener = SoloState::Listener;

    /** Starts the 100 ms timer, follows 'PiSo', joins the database's listeners. */
    explicit SoloManager (PluginInstanceDatabase& database);
    ~SoloManager() override;

    /** Follows the new instance's 'PiSo'; the answer is not recomputed. */
    void instanceAdded (PluginInstance& instance) override;

    /** Leaves the instance's set and recomputes at once. */
    void instanceRemoved (PluginInstance& instance) override;

    /** Walks the list in order to the first soloed instance; a flipped answer is stored and one
        change message is posted when anyone listens. */
    void handleParameterChanges() override;

    bool isAnySoloed() const noexcept override { return anySoloed.load(); }

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;

    /** Delivers a posted change message now, on the calling thread (the message thread). */
    void deliverPendingChangeMessage();

    /** Change messages posted so far (one per flip while anyone listens). */
    int getNumChangeMessagesPosted() const noexcept { return changeMessagesPosted.load(); }
    bool isChangeMessagePending() const noexcept { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override;

    PluginInstanceDatabase& database;
    std::atomic<bool> anySoloed { false };
    std::atomic<int> changeMessagesPosted { 0 };
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (SoloManager)
};
} // namespace tmv
