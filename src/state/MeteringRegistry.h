#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
class MeteringRegistry;

/** The one name of every broadcaster and listener of the system: "OLev". */
const juce::String& outputLevelMeteringName();

/** A publisher of values computed on the audio thread, found by name. Values are handed over
    through an atomic new-data flag and a publication count; it measures only while at least one
    listener is connected (the listened flag is set and cleared on the message thread, read on the
    audio thread). The flag is taken by whoever reads it first; the count serves any number of
    readers, each comparing it with the count it saw last (two editors may show one instance). */
class MeteringBroadcaster
{
public:
    MeteringBroadcaster();
    virtual ~MeteringBroadcaster();

    const juce::String& getName() const noexcept { return name; }

    /** Audio thread: new values are there (the count advances, the flag is set). */
    void setNewData() noexcept
    {
        publications.fetch_add (1, std::memory_order_acq_rel);
        newData.exchange (1, std::memory_order_acq_rel);
    }
    /** Reader: takes the flag (0 afterwards) and returns whether it was set. */
    bool takeNewData() noexcept { return newData.exchange (0, std::memory_order_acq_rel) == 1; }
    bool hasNewData() const noexcept { return newData.load (std::memory_order_acquire) == 1; }
    /** How many times values were published so far (wrapping). */
    std::uint32_t getPublicationCount() const noexcept { return publications.load (std::memory_order_acquire); }

    bool isListened() const noexcept { return listened.load (std::memory_order_acquire); }

private:
    friend class MeteringRegistry;

    void setListened (bool shouldBeListened) noexcept { listened.store (shouldBeListened, std::memory_order_release); }

    juce::String name;
    std::atomic<bool> listened { false };
    std::atomic<std::int32_t> newData { 0 };
    std::atomic<std::uint32_t> publications { 0 };
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free
                   && std::atomic<std::uint32_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (MeteringBroadcaster)
};

/** A subscriber of a broadcaster of the same name (message thread). Counts as connected while
    its registry is set; disconnects itself in its destructor. */
class MeteringListener
{
public:
    MeteringListener();
    virtual ~MeteringListener();

    const juce::String& getName() const noexcept { return name; }
    MeteringBroadcaster* getBroadcaster() const noexcept { return broadcaster; }
    MeteringRegistry* getRegistry() const noexcept { return registry; }
    bool isConnected() const noexcept { return registry != nullptr && broadcaster != nullptr; }

    /** Takes the connected broadcaster's new-data flag; false when not connected. */
    bool takeNewData() noexcept;
    bool hasNewData() const noexcept;

    /** Whether the connected broadcaster has published since this listener's previous call (or
        since it was connected), and notes what it has seen; false when not connected. Other
        listeners of the same broadcaster do not change the answer. Message thread. */
    bool takeNewPublications() noexcept;

protected:
    /** Disconnects now; a subclass whose callbacks read its own members calls it first. */
    void disconnect();

private:
    friend class MeteringRegistry;

    juce::String name;
    MeteringRegistry* registry = nullptr;
    MeteringBroadcaster* broadcaster = nullptr;
    std::uint32_t seenPublications = 0;

    JUCE_DECLARE_NON_COPYABLE (MeteringListener)
};

/** An analysis of the instance's audio signal that the editor starts, watches and stops by its
    code. Message thread, except the state queries (any thread). */
class MeteringSignalListener
{
public:
    virtual ~MeteringSignalListener() = default;
    virtual void start() = 0;
    virtual std::int32_t getId() const = 0;
    /** From start until the analysis has delivered its result or was stopped. */
    virtual bool isRunning() const { return false; }
    /** Started, but no signal has arrived yet to analyse. */
    virtual bool isWaitingForSignal() const { return false; }
    /** Ends the analysis; one that is already computing delivers nothing. */
    virtual void stop() {}
};

/** The metering hub of one instance, inside its ParameterSet: broadcasters, connected listeners
    and signal analysers (none owned). Message thread and the threads that build and destroy an
    instance; guarded by a short lock, never used on the audio thread. */
class MeteringRegistry
{
public:
    MeteringRegistry();
    /** Leaves every listener still connected unconnected, so none reaches the registry later. */
    ~MeteringRegistry();

    /** Appends the broadcaster. */
    void addBroadcaster (MeteringBroadcaster* broadcaster);

    /** Takes the broadcaster out; listeners connected to it become unconnected. Called by a
        broadcaster's owner before it is destroyed. */
    void removeBroadcaster (MeteringBroadcaster* broadcaster);

    /** Connects the listener to the first broadcaster of its name and marks that one listened;
        without one the listener stays unconnected. */
    void connectListener (MeteringListener* listener);

    /** Removes the listener; the broadcaster stops being listened when no other connected
        listener has the same name. The listener keeps its pointers. */
    void disconnectListener (MeteringListener* listener);

    void addSignalListener (MeteringSignalListener* listener);
    void removeSignalListener (MeteringSignalListener* listener);

    /** Starts every analyser whose code is 'IODe', in order. */
    void startSignalListeners();
    /** Stops every analyser of the code, in order. */
    void stopSignalListeners (std::int32_t id);
    /** Whether any analyser of the code is running. */
    bool isSignalListenerRunning (std::int32_t id) const;
    /** Whether any analyser of the code is running and still waiting for a signal. */
    bool isSignalListenerWaiting (std::int32_t id) const;

    int getNumBroadcasters() const;
    int getNumListeners() const;
    int getNumSignalListeners() const;

private:
    juce::CriticalSection lock;
    juce::Array<MeteringBroadcaster*> broadcasters;
    juce::Array<MeteringListener*> listeners;
    juce::Array<MeteringSignalListener*> signalListeners;

    JUCE_DECLARE_NON_COPYABLE (MeteringRegistry)
};
} // namespace tmv
