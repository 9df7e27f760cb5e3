#include "state/ParameterListener.h"

namespace tmv
{
ParameterListener::ParameterListener() = default;

ParameterListener::~ParameterListener()
{
    leaveAllLists();
}

void ParameterListener::leaveAllLists()
{
    // A list destroyed before this listener has nulled its entry here. One being destroyed on
    // another thread right now holds its lock and waits for listsLock: back off until it is done.
    for (;;)
    {
        const juce::ScopedLock sl (listsLock);
        int index = 0;

        while (index < lists.size() && lists.getUnchecked (index) == nullptr)
            ++index;

        if (index == lists.size())
        {
            lists.clear();
            return;
        }

        if (lists.getUnchecked (index)->tryRemoveListener (this))
        {
            lists.remove (index);
            continue;
        }

        const juce::ScopedUnlock su (listsLock);
        juce::Thread::yield();
    }
}

void ParameterListener::leaveList (ParameterListenerList& list)
{
    for (;;)
    {
        const juce::ScopedLock sl (listsLock);
        const auto index = lists.indexOf (&list);

        if (index < 0)
            return;

        if (list.tryRemoveListener (this))
        {
            lists.remove (index);
            return;
        }

        const juce::ScopedUnlock su (listsLock);
        juce::Thread::yield();
    }
}

void ParameterListener::addParameterId (std::int32_t id)
{
    ids.add (id);
}

bool ParameterListener::listensTo (std::int32_t id) const noexcept
{
    return ids.contains (id);
}

//==============================================================================
ParameterListenerList::ParameterListenerList()
{
    listeners.ensureStorageAllocated (8);
    activeCalls.ensureStorageAllocated (4);
}

ParameterListenerList::~ParameterListenerList()
{
    purgeRemovedIfFlagged();

    const juce::ScopedLock sl (lock);

    for (auto* listener : listeners)
        if (listener != &placeholder)
            detachFromListener (listener);
}

void ParameterListenerList::detachFromListener (ParameterListener* listener)
{
    const juce::ScopedLock sl (listener->listsLock);

    for (auto& entry : listener->lists)
        if (entry == this)
            entry = nullptr;
}

void ParameterListenerList::addListener (ParameterListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    listeners.add (listener);
    const juce::ScopedLock ll (listener->listsLock);
    listener->lists.add (this);
}

bool ParameterListenerList::tryRemoveListener (ParameterListener* listener)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || isCalledByOtherThread (listener))
        return false;

    const auto index = listeners.indexOf (listener);

    if (index >= 0)
        listeners.set (index, &placeholder);

    purgeFlag.exchange (1);
    return true;
}

void ParameterListenerList::removeListener (ParameterListener* listener)
{
    const juce::ScopedLock sl (lock);

    const auto index = listeners.indexOf (listener);

    if (index >= 0)
        listeners.set (index, &placeholder);

    purgeFlag.exchange (1);

    // A pass on another thread may be inside this listener's callback right now; its owner is
    // about to be destroyed, so wait until that call has returned. Calls on this thread (a
    // listener removing itself or a neighbour from within a callback) are not waited for.
    while (isCalledByOtherThread (listener))
    {
        const juce::ScopedUnlock su (lock);
        juce::Thread::yield();
    }
}

bool ParameterListenerList::isCalledByOtherThread (ParameterListener* listener) const
{
    const auto self = juce::Thread::getCurrentThreadId();

    for (auto& call : activeCalls)
        if (call.listener == listener && call.thread != self)
            return true;

    return false;
}

void ParameterListenerList::notifyParameter (std::int32_t id)
{
    notify (false, id);
}

void ParameterListenerList::notifyAll()
{
    notify (true, 0);
}

void ParameterListenerList::notify (bool all, std::int32_t id)
{
    const auto self = juce::Thread::getCurrentThreadId();

    {
        const juce::ScopedLock sl (lock);
        ++runningPasses;

        // The size is re-read every step: listeners appended during the pass are called too,
        // and removed ones have become placeholders at unchanged indices.
        for (int i = 0; i < listeners.size(); ++i)
        {
            auto* listener = listeners.getUnchecked (i);

            if (listener == &placeholder || ! (all || listener->listensTo (id)))
                continue;

            activeCalls.add ({ listener, self });

            {
                const juce::ScopedUnlock su (lock);
                listener->parametersChanged();
            }

            for (int c = activeCalls.size(); --c >= 0;)
            {
                if (activeCalls.getReference (c).listener == listener && activeCalls.getReference (c).thread == self)
                {
                    activeCalls.remove (c);
                    break;
                }
            }
        }

        --runningPasses;
    }

    purgeRemovedIfFlagged();
}

void ParameterListenerList::purgeRemovedIfFlagged()
{
    const juce::ScopedLock sl (lock);

    // Purging shifts indices, so it waits for the outermost running pass to end.
    if (runningPasses > 0)
        return;

    std::int32_t expected = 1;

    if (purgeFlag.compare_exchange_strong (expected, 0))
        purgeRemoved();
}

void ParameterListenerList::purgeRemoved()
{
    // Storage is kept: lists are short and re-registration is common.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getUnchecked (i) == &placeholder)
            listeners.remove (i);
}

int ParameterListenerList::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return listeners.size();
}

int ParameterListenerList::getNumPlaceholders() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count (listeners.begin(), listeners.end(), &placeholder);
}
} // namespace tmv
