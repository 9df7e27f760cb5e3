/*
 * Turns changes of the instance database into one list update for subscribers. Database callbacks
 * only adjust the liveness flags under changeLock and trigger an async update; that update copies
 * the list and calls the subscribers with no lock of its own held. Changes that arrive before it
 * runs are merged.
 */
#include "ui/base/InstanceListWatcher.h"

namespace tmv
{
InstanceListWatcher::InstanceListWatcher (PluginInstanceDatabase& databaseToUse) : database (databaseToUse)
{
    // Held until the listener is registered, so that no instance can slip in between the copy and
    // the first callback.
    const juce::ScopedLock databaseLock (PluginInstanceDatabase::getLock());

    for (int i = 0; i < database.getNumInstances(); ++i)
    {
        auto* instance = database.getInstance (i);
        snapshot.add (instance);
        liveness[instance] = std::make_shared<std::atomic<bool>> (true);
    }

    database.addListener (this);
}

InstanceListWatcher::~InstanceListWatcher()
{
    // Unregistering comes first: a callback after the cancel could trigger a new update on a dying
    // object.
    database.removeListener (this);
    cancelPendingUpdate();
}

void InstanceListWatcher::instanceAdded (PluginInstance& instance)
{
    {
        const juce::ScopedLock sl (changeLock);
        liveness[&instance] = std::make_shared<std::atomic<bool>> (true);
        changed = true;
    }
    triggerAsyncUpdate();
}

void InstanceListWatcher::instanceRemoved (PluginInstance& instance)
{
    {
        const juce::ScopedLock sl (changeLock);
        auto found = liveness.find (&instance);

        if (found != liveness.end())
        {
            // Holders share this flag and see false at once, though the map entry goes.
            found->second->store (false);
            liveness.erase (found);
        }

        changed = true;
    }
    triggerAsyncUpdate();
}

void InstanceListWatcher::instancesReordered()
{
    {
        const juce::ScopedLock sl (changeLock);
        changed = true;
    }
    triggerAsyncUpdate();
}

void InstanceListWatcher::addSubscriber (Subscriber* subscriber)
{
    subscribers.addIfNotAlreadyThere (subscriber);
}

void InstanceListWatcher::removeSubscriber (Subscriber* subscriber)
{
    subscribers.removeFirstMatchingValue (subscriber);
}

InstanceListWatcher::Liveness InstanceListWatcher::getLiveness (PluginInstance& instance)
{
    const juce::ScopedLock sl (changeLock);
    auto found = liveness.find (&instance);

    if (found != liveness.end())
        return found->second;

    // An unknown instance gets a fresh flag that is already false and is not stored.
    return std::make_shared<std::atomic<bool>> (false);
}

bool InstanceListWatcher::isGone (const PluginInstance& instance) const
{
    const juce::ScopedLock sl (changeLock);
    return liveness.find (&instance) == liveness.end();
}

void InstanceListWatcher::handleAsyncUpdate()
{
    juce::Array<PluginInstance*> list;
    {
        // Database lock first, then ours: the order the database's callbacks take them in.
        const juce::ScopedLock databaseLock (PluginInstanceDatabase::getLock());
        const juce::ScopedLock sl (changeLock);

        if (! changed)
            return;

        changed = false;

        for (int i = 0; i < database.getNumInstances(); ++i)
            list.add (database.getInstance (i));
    }

    // Replaced after both locks are released, so subscribers can take locks themselves without an
    // ordering conflict.
    snapshot = std::move (list);

    for (int i = 0; i < subscribers.size(); ++i)
        subscribers.getUnchecked (i)->instanceListChanged (snapshot);
}
} // namespace tmv
