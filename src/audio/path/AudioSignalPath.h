#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/PlaybackConfiguration.h"
#include "audio/path/WakeUpSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tmv
{
/** The processor's holder of its signal path: owns the path, the configuration the path was built
    with, the configuration the host wants, and the "AudioPath Initialization" thread.

    Threads and locks:
    - processBlock runs on the audio thread under the owner's callback lock; it reads atomics only,
      takes no lock and allocates nothing. A block longer than the built block size is processed
      in chunks of the built size; it prepares nothing again.
    - Every re-preparation (the synchronous one from prepareToPlay and the thread's) runs under the
      holder's lock and, inside it, with the owner's processing suspended (suspendProcessing takes
      the callback lock), so no block ever meets a half-prepared path. Lock order: holder, then
      callback lock.
    - The initialisation thread is started by the constructor and sleeps until a request arrives;
      it performs one re-preparation per request and is never interrupted inside one. shutdown
      asks it to stop and waits for it without a time-out, so the lock, the configurations and the
      path outlive any re-preparation.

    The owning processor calls: the constructor with itself, setSignalPath once, prepareToPlay,
    numChannelsChanged, reset from releaseResources, processBlock, and shutdown first in its
    destructor (before anything the path refers to is destroyed). */
class AudioSignalPath
{
public:
    explicit AudioSignalPath (juce::AudioProcessor& owner);

    /** Stops the initialisation thread (waiting for a running re-preparation), deletes the path. */
    ~AudioSignalPath();

    /** Installs a new top-level path (deleting the previous one after processing resumed) and
        prepares it when the built configuration is complete. Message thread. */
    void setSignalPath (std::unique_ptr<AudioProcessingComponent> newPath);

    /** prepareToPlay of the owner: records the wanted configuration (rate truncated to whole Hz,
        channel counts, block size never lowered), re-prepares synchronously when it is complete
        and the built one is not sufficient for it, then resets the path. */
    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock, int numInputs, int numOutputs);

    /** numChannelsChanged of the owner: records the channel counts and, when the wanted
        configuration is complete and not covered, requests an asynchronous re-preparation. */
    void numChannelsChanged (int numInputs, int numOutputs);

    /** Resets the path when one exists (releaseResources, end of prepareToPlay). */
    void reset();

    /** After prepareToPlay or a restored state: when the path is prepared and has processed no
        block since its last reset, lets it take the current parameters and first render frame at
        once (AudioProcessingComponent::applyCurrentState) with processing suspended, under the
        message manager's lock (the instance's timers run on the message thread). Later edits keep
        reaching the path through its timers and ramps. Any non-audio thread; true when applied. */
    bool applyCurrentState();

    /** Asks the initialisation thread to reset the path (state cleared, memory kept) while the
        owner does not process it, as during a host bypass. Audio thread, lock-free; the owner
        leaves the path alone until isResetPending() is false again. */
    void requestReset() noexcept;

    /** Whether a requested reset has not run yet (any thread). */
    bool isResetPending() const noexcept { return resetPending.load (std::memory_order_acquire); }

    /** Whether a block has reached the path since its last reset or preparation (any thread). */
    bool hasProcessedSinceReset() const noexcept { return processedSinceReset.load(); }

    /** processBlock of the owner, audio thread: processes the buffer in place (a block longer than
        the built size in chunks of that size) and returns true, or leaves it untouched and returns
        false (no path; path not yet prepared; fewer channels than prepared for). */
    bool processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    /** Asks the initialisation thread to stop and waits until it has ended; idempotent. */
    void shutdown();

    /** Synchronous re-preparation for the configuration; refused (false) when it is incomplete. */
    bool rebuild (const PlaybackConfiguration& configuration);

    /** Requests one asynchronous re-preparation for the wanted configuration; refused (false)
        while it is incomplete. Requests made before the thread takes the wanted configuration
        merge into one. Any thread, lock-free. */
    bool startRebuild() noexcept;

    /** The configuration the path was last prepared with. */
    const PlaybackConfiguration& getConfiguration() const noexcept { return built; }

    /** The configuration the host wants. */
    PlaybackConfiguration& getWantedConfiguration() noexcept { return wanted; }
    const PlaybackConfiguration& getWantedConfiguration() const noexcept { return wanted; }

    AudioProcessingComponent* getSignalPath() const noexcept { return path.get(); }

    /** Number of re-preparations performed so far (synchronous and asynchronous). */
    int getNumRebuilds() const noexcept { return rebuilds.load(); }

    /** Blocks the calling (non-audio) thread until every request posted so far has been handled
        by the initialisation thread, or the time-out in ms has passed; true when idle. */
    bool waitUntilIdle (int timeoutMs) const;

    static constexpr const char* threadName = "AudioPath Initialization";

private:
    class InitializationThread : public juce::Thread
    {
    public:
        explicit InitializationThread (AudioSignalPath& holder);
        void run() override;

    private:
        AudioSignalPath& holder;
    };

    void rebuildLocked (const PlaybackConfiguration& configuration);
    void handleRequest();

    juce::AudioProcessor& owner;
    std::unique_ptr<AudioProcessingComponent> path;
    PlaybackConfiguration built;
    PlaybackConfiguration wanted;
    juce::CriticalSection lock;

    std::atomic<bool> requestPending { false };
    std::atomic<int> postedRequests { 0 };
    std::atomic<int> handledRequests { 0 };
    std::atomic<int> rebuilds { 0 };
    std::atomic<bool> processedSinceReset { false };
    std::atomic<bool> resetPending { false };
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

    WakeUpSignal wakeUp;
    mutable juce::WaitableEvent requestHandled;
    InitializationThread thread { *this };

    JUCE_DECLARE_NON_COPYABLE (AudioSignalPath)
};
} // namespace tmv
