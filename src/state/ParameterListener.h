#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
class ParameterListenerList;

/** Observer of one or more ParameterSets. It is told that something it follows changed, never
    which id or value: it re-reads what it needs. Called on the thread that made the change.
    A listener leaves every list it was added to in its destructor; a list destroyed first
    detaches itself, so the two may be destroyed in either order, also on different threads (an
    instance's set goes on the host's thread while an editor's listener of it goes on the message
    thread): the record of the lists is guarded by the listener's own lock. */
class ParameterListener
{
public:
    ParameterListener();
    virtual ~ParameterListener();

    /** Something this listener follows changed (any thread; keep it short, no waiting). */
    virtual void parametersChanged() = 0;

    /** Adds an id to follow; registration with a set is separate (ParameterListenerList::addListener). */
    void addParameterId (std::int32_t id);

    /** Whether the id is one this listener follows. */
    bool listensTo (std::int32_t id) const noexcept;

    /** The ids this listener follows. */
    const juce::Array<std::int32_t>& getParameterIds() const noexcept { return ids; }

protected:
    /** Leaves every list now. A subclass whose parametersChanged touches its own members and may
        be called from another thread calls this first in its destructor, so that no pass can
        reach it half-destroyed. */
    void leaveAllLists();

    /** Leaves one list now (its entry becomes a placeholder) and forgets it. */
    void leaveList (ParameterListenerList& list);

private:
    friend class ParameterListenerList;

    juce::Array<std::int32_t> ids;
    juce::Array<ParameterListenerList*> lists; // an entry is null once that list is destroyed
    // Guards lists. A list takes it while holding its own lock; this side only ever tries a
    // list's lock while holding it, so the two never wait for each other.
    juce::CriticalSection listsLock;

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};

/** Stands in the place of a removed listener until the list is purged; does nothing. */
class DummyParameterListener final : public ParameterListener
{
public:
    void parametersChanged() override {}
};

/** The listeners of one ParameterSet, in order of registration.

    Threading: listeners are added and removed on the message thread (constructors and
    destructors) while notification passes may run on any thread. The array is guarded by a
    short lock that is never held while a listener is called. A listener removed during a pass is
    replaced by the placeholder so that the indices of running passes stay valid; placeholders
    are purged when no pass runs any more. Removing a listener that another thread is calling
    right now waits until that call has returned, so no listener is called after its removal.
    Never used on the audio thread. */
class ParameterListenerList
{
public:
    ParameterListenerList();
    ~ParameterListenerList();

    /** Appends the listener (duplicates allowed) and records this list in the listener. */
    void addListener (ParameterListener* listener);

    /** Replaces the listener's first entry by the placeholder and flags a purge. */
    void removeListener (ParameterListener* listener);

    /** As removeListener, unless the lock is taken or another thread is calling the listener
        right now: then false, and nothing changed. */
    bool tryRemoveListener (ParameterListener* listener);

    /** Calls every listener that follows the id, once per entry, on the calling thread. */
    void notifyParameter (std::int32_t id);

    /** Calls every listener in order, on the calling thread. */
    void notifyAll();

    /** Removes placeholders when a purge is flagged and no pass is running. */
    void purgeRemovedIfFlagged();

    /** Number of entries, placeholders included. */
    int getNumEntries() const;

    /** Number of placeholders waiting to be purged. */
    int getNumPlaceholders() const;

private:
    struct ActiveCall
    {
        ParameterListener* listener;
        juce::Thread::ThreadID thread;
    };

    void notify (bool all, std::int32_t id);
    void purgeRemoved();
    bool isCalledByOtherThread (ParameterListener* listener) const;
    void detachFromListener (ParameterListener* listener);

    juce::CriticalSection lock;
    juce::Array<ParameterListener*> listeners;
    juce::Array<ActiveCall> activeCalls;
    int runningPasses = 0;
    DummyParameterListener placeholder;
    std::atomic<std::int32_t> purgeFlag { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterListenerList)
};
} // namespace tmv
