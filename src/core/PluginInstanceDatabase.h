#pragma once

#include "core/PluginInstance.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tmv
{
class PluginInstanceDatabase;
class TmvGlobalProcessor;

/** The database's instances, ascending by cached position index; does not own them. Changed
    only under the database lock. */
class SortedPluginInstanceList : public PluginInstance::Listener
{
public:
    explicit SortedPluginInstanceList (PluginInstanceDatabase& database);

    /** Highest index an instance is inserted with. Restored indices come unchecked from state
        chunks; numbering on from this one (one more per instance) never overflows int32. */
    static constexpr std::int32_t maxPositionIndex = 1 << 24;

    /** Inserts by the instance's cached index: -2 first, other negatives appended with the last
        index + 1 (0 when empty), an index >= 0 (lowered to maxPositionIndex when above it) after
        every entry with an index <= it; duplicates from the insertion point on are pushed up by
        one. New indices are written silently. */
    void insertSorted (PluginInstance& instance);

    /** From start on: while an entry's index equals its predecessor's, raises it by one and
        writes it silently; stops at the first entry that differs. */
    void renumberFrom (int start);

    /** Takes the instance out, inserts it again by its new index, then tells every database
        listener instancesReordered. Thread of the write; takes the database lock. */
    void instancePositionChanged (PluginInstance& instance) override;

    /** Removes the first occurrence; false when absent. */
    bool remove (PluginInstance& instance);

    int size() const noexcept { return instances.size(); }
    PluginInstance* operator[] (int index) const noexcept { return instances[index]; }
    int indexOf (const PluginInstance* instance) const noexcept { return instances.indexOf (const_cast<PluginInstance*> (instance)); }

private:
    PluginInstanceDatabase& database;
    juce::Array<PluginInstance*> instances;

    JUCE_DECLARE_NON_COPYABLE (SortedPluginInstanceList)
};

/** The process-wide registry of the ensemble: every processor's PluginInstance in position
    order, the listeners told when instances come, go or are reordered, and the one
    TmvGlobalProcessor. Lives while its reference count (joined processors) is above 0.

    Threading: creation and destruction, the reference count, registration, unregistration,
    reordering, listener changes and queries all run under the one recursive database lock, so
    hosts may create and destroy instances on different threads; listeners are called with the
    lock held, on the thread that made the change. The lock is taken before any ParameterSet
    lock. Never used on the audio thread. */
class PluginInstanceDatabase
{
public:
    /** Told of changes of the instance list; all do nothing by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void instanceAdded (PluginInstance&) {}
        virtual void instanceRemoved (PluginInstance&) {}
        virtual void instancesReordered() {}
    };

    /** Builds the global processor (given this database), then sets the count to 0. */
    PluginInstanceDatabase();
    ~PluginInstanceDatabase();

    /** Inserts sorted, stores the list in the instance, tells every listener instanceAdded. */
    void registerInstance (PluginInstance& instance);

    /** Removes the first occurrence (the instance keeps its list pointer) and tells every
        listener instanceRemoved, also when the instance was not in the list. */
    void unregisterInstance (PluginInstance& instance);

    /** Appends, duplicates allowed. */
    void addListener (Listener* listener);
    /** Removes the first occurrence. */
    void removeListener (Listener* listener);

    int getNumInstances() const;
    /** Null when out of range. */
    PluginInstance* getInstance (int index) const;
    /** -1 when absent. */
    int indexOf (const PluginInstance* instance) const;

    TmvGlobalProcessor* getGlobalProcessor() const noexcept { return globalProcessor.get(); }

    /** Number of joined processors. */
    int getReferenceCount() const noexcept { return referenceCount.load(); }

    /** The database lock (recursive): guards everything above. */
    static juce::CriticalSection& getLock() noexcept;

private:
    friend class SortedPluginInstanceList;
    friend PluginInstanceDatabase* joinPluginInstanceDatabase (PluginInstance*);
    friend void leavePluginInstanceDatabase (PluginInstance*);
    friend void destroyPluginInstanceDatabase();

    template <typename Call>
    void callListeners (Call&& call);

    SortedPluginInstanceList instanceList { *this };
    juce::Array<Listener*> listeners;
    std::unique_ptr<TmvGlobalProcessor> globalProcessor;
    std::atomic<int> referenceCount { 0 };
    static_assert (std::atomic<int>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceDatabase)
};

/** Makes sure the database exists (creating it and its global processor under the database
    lock; the pointer is tested before and after taking it, and a construction that asks again
    on its own thread creates nothing) and returns it; null while it is being constructed. */
PluginInstanceDatabase* ensurePluginInstanceDatabase();

/** Under the database lock: clears the pointer first, then deletes the global processor and the
    database. Listeners are not told. */
void destroyPluginInstanceDatabase();

/** The database, or null when none exists. Any thread, lock-free. */
PluginInstanceDatabase* getPluginInstanceDatabase() noexcept;

/** A processor joins, all under the database lock: ensures the database, raises its count and,
    given an instance, registers it. Null when no database could be made. */
PluginInstanceDatabase* joinPluginInstanceDatabase (PluginInstance* instance = nullptr);

/** A processor leaves, all under the database lock: unregisters the instance when given, lowers
    the count and destroys the database with the last processor. */
void leavePluginInstanceDatabase (PluginInstance* instance = nullptr);
} // namespace tmv
