#include "core/PluginInstanceDatabase.h"

namespace tmv
{
namespace
{
// The ensemble's one mutable process-wide state: created by the first processor, destroyed by
// the last, always under databaseLock (recursive, so construction may ask for the database).
juce::CriticalSection databaseLock;
std::atomic<PluginInstanceDatabase*> database { nullptr };
bool constructing = false;
} // namespace

PluginInstanceDatabase::PluginInstanceDatabase()
    : globalProcessor (std::make_unique<TmvGlobalProcessor>())
{
}

PluginInstanceDatabase::~PluginInstanceDatabase() = default;

PluginInstanceDatabase* ensurePluginInstanceDatabase()
{
    if (auto* existing = database.load())
        return existing;

    const juce::ScopedLock sl (databaseLock);

    if (database.load() == nullptr && ! constructing)
    {
        constructing = true;
        auto* created = new PluginInstanceDatabase();
        constructing = false;
        database.store (created);
    }

    return database.load();
}

void destroyPluginInstanceDatabase()
{
    const juce::ScopedLock sl (databaseLock);
    delete database.exchange (nullptr);
}

PluginInstanceDatabase* getPluginInstanceDatabase() noexcept
{
    return database.load();
}

PluginInstanceDatabase* joinPluginInstanceDatabase()
{
    const juce::ScopedLock sl (databaseLock);
    auto* db = ensurePluginInstanceDatabase();

    if (db != nullptr)
        ++db->referenceCount;

    return db;
}

void leavePluginInstanceDatabase()
{
    const juce::ScopedLock sl (databaseLock);
    auto* db = database.load();

    if (db != nullptr && --db->referenceCount <= 0)
        destroyPluginInstanceDatabase();
}
} // namespace tmv
