/*
 * Keeps one process-wide, reference-counted registry of plugin instances, sorted by position index
 * without duplicates. A processor joins, which creates the registry if needed, counts it and sorts
 * its instance in; leaving reverses this, and the last one out destroys the registry. A later
 * change of an instance's index comes back through instancePositionChanged, which sorts it in
 * anew. Changes run under one recursive lock, while the pointer to the registry is atomic and can
 * be read without it.
 */
#include "core/PluginInstanceDatabase.h"

#include "core/TmvGlobalProcessor.h"

namespace tmv
{
namespace
{
// The ensemble's one mutable process-wide state: created by the first processor (or editor),
// destroyed by the last processor, always under databaseLock (recursive, so construction and
// listeners may ask for the database again on the same thread).
juce::CriticalSection databaseLock;
std::atomic<PluginInstanceDatabase*> database { nullptr };
// Read and written only with databaseLock held, so a plain bool is enough.
bool constructing = false;
static_assert (std::atomic<PluginInstanceDatabase*>::is_always_lock_free);
} // namespace

//==============================================================================
SortedPluginInstanceList::SortedPluginInstanceList (PluginInstanceDatabase& owner)
    : database (owner)
{
}

void SortedPluginInstanceList::insertSorted (PluginInstance& instance)
{
    auto index = instance.getPositionIndex();

    if (index > maxPositionIndex)
    {
        index = maxPositionIndex;
        instance.storePositionIndexSilently (index);
    }

    if (index == -2)
    {
        // The newcomer takes index 0 and the entries behind it make room. With 0, 1, 3 in the list
        // this gives 0, 0, 1, 3 and, after renumbering, 0, 1, 2, 3; the gap before 3 absorbs the
        // shift.
        instance.storePositionIndexSilently (0);
        instances.insert (0, &instance);

        if (instances.size() > 1)
            renumberFrom (1);

        return;
    }

    if (index < 0)
    {
        // The -1 for an empty list makes the first appended instance 0.
        const auto last = instances.isEmpty() ? -1 : instances.getLast()->getPositionIndex();
        instance.storePositionIndexSilently (last + 1);
        instances.add (&instance);
        return;
    }

    int position = instances.size();

    // Searched from the back, stopping behind an equal index, so the newcomer follows the entry it
    // ties with. Adding 1 to 0, 1, 2 gives 0, 1, 1, 2; renumbering from the newcomer makes that 0,
    // 1, 2, 3, and the older entry keeps its index.
    while (position > 0 && instances.getUnchecked (position - 1)->getPositionIndex() > index)
        --position;

    instances.insert (position, &instance);

    // At position 0 the index is lower than all the others, so there is no tie to resolve.
    if (position > 0)
        renumberFrom (position);
}

void SortedPluginInstanceList::renumberFrom (int start)
{
    for (int k = juce::jmax (1, start); k < instances.size(); ++k)
    {
        auto* entry = instances.getUnchecked (k);
        const auto previous = instances.getUnchecked (k - 1)->getPositionIndex();

        // The indices behind were distinct and ascending before the insertion, so the first one
        // that differs from its predecessor ends the chain of ties.
        if (entry->getPositionIndex() != previous)
            return;

        entry->storePositionIndexSilently (previous + 1);
    }
}

void SortedPluginInstanceList::instancePositionChanged (PluginInstance& instance)
{
    const juce::ScopedLock sl (PluginInstanceDatabase::getLock());
    // Must come before the insertion: the cached index has already changed, so the list is out of
    // order while the instance sits in its old place, and it would otherwise be listed twice.
    remove (instance);
    insertSorted (instance);
    database.callListeners ([] (PluginInstanceDatabase::Listener& l) { l.instancesReordered(); });
}

bool SortedPluginInstanceList::remove (PluginInstance& instance)
{
    const auto index = instances.indexOf (&instance);

    if (index < 0)
        return false;

    instances.remove (index);
    return true;
}

//==============================================================================
PluginInstanceDatabase::PluginInstanceDatabase()
{
    // The database pointer is still null while this runs, so the global processor has to work with
    // the reference it is given.
    globalProcessor = std::make_unique<TmvGlobalProcessor> (*this);
    referenceCount.store (0);
}

// Defined here because the unique_ptr needs the complete TmvGlobalProcessor to delete it, and the
// header only declares that class.
PluginInstanceDatabase::~PluginInstanceDatabase() = default;

juce::CriticalSection& PluginInstanceDatabase::getLock() noexcept
{
    return databaseLock;
}

template <typename Call>
void PluginInstanceDatabase::callListeners (Call&& call)
{
    // By index with the size re-read: a listener may add or remove listeners while it is told.
    for (int i = 0; i < listeners.size(); ++i)
        call (*listeners.getUnchecked (i));
}

void PluginInstanceDatabase::registerInstance (PluginInstance& instance)
{
    const juce::ScopedLock sl (databaseLock);
    // Sorted in first, so a listener that asks for the instance's place or the count already sees
    // it.
    instanceList.insertSorted (instance);
    instance.setList (&instanceList);
    callListeners ([&instance] (Listener& l) { l.instanceAdded (instance); });
}

void PluginInstanceDatabase::unregisterInstance (PluginInstance& instance)
{
    const juce::ScopedLock sl (databaseLock);
    instanceList.remove (instance);
    callListeners ([&instance] (Listener& l) { l.instanceRemoved (instance); });
}

void PluginInstanceDatabase::addListener (Listener* listener)
{
    const juce::ScopedLock sl (databaseLock);
    listeners.add (listener);
}

void PluginInstanceDatabase::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (databaseLock);
    listeners.removeFirstMatchingValue (listener);
}

int PluginInstanceDatabase::getNumInstances() const
{
    const juce::ScopedLock sl (databaseLock);
    return instanceList.size();
}

PluginInstance* PluginInstanceDatabase::getInstance (int index) const
{
    const juce::ScopedLock sl (databaseLock);
    return instanceList[index];
}

int PluginInstanceDatabase::indexOf (const PluginInstance* instance) const
{
    const juce::ScopedLock sl (databaseLock);
    return instanceList.indexOf (instance);
}

//==============================================================================
PluginInstanceDatabase* ensurePluginInstanceDatabase()
{
    if (auto* existing = database.load())
        return existing;

    const juce::ScopedLock sl (databaseLock);

    // Tested again because another thread may have created the database while this one waited for
    // the lock. As the lock is recursive, only the flag stops the constructing thread from
    // starting a second construction.
    if (database.load() == nullptr && ! constructing)
    {
        constructing = true;
        auto* created = new PluginInstanceDatabase();
        constructing = false;
        // Published once construction is finished, so readers without the lock do not see a
        // half-built database.
        database.store (created);
    }

    return database.load();
}

void destroyPluginInstanceDatabase()
{
    const juce::ScopedLock sl (databaseLock);

    // Cleared first: parts destroyed later (the last instance's signal path) find no database.
    if (auto* old = database.exchange (nullptr))
    {
        // Goes first, while the rest of the database it holds a reference to is still whole.
        old->globalProcessor.reset();
        delete old;
    }
}

PluginInstanceDatabase* getPluginInstanceDatabase() noexcept
{
    return database.load();
}

PluginInstanceDatabase* joinPluginInstanceDatabase (PluginInstance* instance)
{
    const juce::ScopedLock sl (databaseLock);
    auto* db = ensurePluginInstanceDatabase();

    if (db == nullptr)
        return nullptr;

    // Counted before registering, so a listener that joins and leaves again during instanceAdded
    // cannot bring the count to 0 and destroy the database in mid-call.
    db->referenceCount.fetch_add (1);

    if (instance != nullptr)
        db->registerInstance (*instance);

    return db;
}

void leavePluginInstanceDatabase (PluginInstance* instance)
{
    const juce::ScopedLock sl (databaseLock);
    auto* db = database.load();

    if (db == nullptr)
        return;

    if (instance != nullptr)
        db->unregisterInstance (*instance);

    // fetch_sub returns the old count, so subtracting 1 gives the new one: 1 becomes 0 and the
    // database goes.
    if (db->referenceCount.fetch_sub (1) - 1 <= 0)
        destroyPluginInstanceDatabase();
}
} // namespace tmv
