#pragma once

#include "core/PluginInstanceDatabase.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>

namespace tmv
{
/** The editor's one listener of the instance database. The database calls it on the thread that
    adds, removes or reorders an instance, with the database lock held; there it touches no
    component: under its own lock it records that the list changed and marks a leaving instance
    gone (the instance is freed right after), then posts an update. On the message thread it takes
    a snapshot of the list under the database lock and tells its subscribers, which reconcile
    their components with the snapshot. Components bound to an instance ask isGone before they
    read it. */
class InstanceListWatcher : public PluginInstanceDatabase::Listener,
                            private juce::AsyncUpdater
{
public:
    /** A view that follows the list (the stage view, the instance list). */
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;
        /** The list changed: the watcher's snapshot holds the new list. Message thread. */
        virtual void instanceListChanged (const juce::Array<PluginInstance*>& instances) = 0;
    };

    /** Whether one instance is still in the process; shared by the watcher and bound components,
        so it outlives the instance. Any thread. */
    using Liveness = std::shared_ptr<const std::atomic<bool>>;

    /** Registers with the database and takes the first snapshot. Message thread. */
    explicit InstanceListWatcher (PluginInstanceDatabase& database);
    /** Leaves the database (waiting for a callback in progress through its lock). Message thread. */
    ~InstanceListWatcher() override;

    void instanceAdded (PluginInstance& instance) override;
    void instanceRemoved (PluginInstance& instance) override;
    void instancesReordered() override;

    /** Appends unless already there. Message thread. */
    void addSubscriber (Subscriber* subscriber);
    /** Removes the first occurrence. Message thread. */
    void removeSubscriber (Subscriber* subscriber);

    /** The list as the message thread last saw it, in position order. Message thread. */
    const juce::Array<PluginInstance*>& getInstances() const noexcept { return snapshot; }

    /** The liveness flag of an instance that is in the list now (a fresh one after an address was
        reused); an instance already gone gets a flag that reads false. Message thread. */
    Liveness getLiveness (PluginInstance& instance);

    /** Whether the instance has left the database since it was added. Any thread. */
    bool isGone (const PluginInstance& instance) const;

    /** Delivers a pending change now instead of waiting for the posted message. Message thread. */
    void update() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    PluginInstanceDatabase& database;
    juce::Array<PluginInstance*> snapshot;
    juce::Array<Subscriber*> subscribers;

    mutable juce::CriticalSection changeLock;           // guards everything below
    std::map<const PluginInstance*, std::shared_ptr<std::atomic<bool>>> liveness;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (InstanceListWatcher)
};
} // namespace tmv
