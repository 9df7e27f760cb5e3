#pragma once

#include "core/TmvGlobalProcessor.h"

#include <atomic>
#include <memory>

namespace tmv
{
/** The process-wide registry of the ensemble: owns the one TmvGlobalProcessor and counts the
    processors that have joined. Lives while that count is above 0. */
class PluginInstanceDatabase
{
public:
    PluginInstanceDatabase();
    ~PluginInstanceDatabase();

    TmvGlobalProcessor* getGlobalProcessor() const noexcept { return globalProcessor.get(); }

    /** Number of live processors that have joined. */
    int getReferenceCount() const noexcept { return referenceCount.load(); }

private:
    friend PluginInstanceDatabase* joinPluginInstanceDatabase();
    friend void leavePluginInstanceDatabase();

    std::unique_ptr<TmvGlobalProcessor> globalProcessor;
    std::atomic<int> referenceCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceDatabase)
};

/** Makes sure the database exists (creating it and its global processor under the database
    lock) and returns it; null only while it is being constructed. Message thread. */
PluginInstanceDatabase* ensurePluginInstanceDatabase();

/** Destroys the database and its global processor under the database lock. */
void destroyPluginInstanceDatabase();

/** The database, or null when none exists. */
PluginInstanceDatabase* getPluginInstanceDatabase() noexcept;

/** A processor joins: ensures the database and raises its count, both under the database lock
    so that a last processor leaving on another thread cannot destroy it in between. */
PluginInstanceDatabase* joinPluginInstanceDatabase();

/** A processor leaves: lowers the count and destroys the database with the last one, under the
    database lock. */
void leavePluginInstanceDatabase();
} // namespace tmv
