/*
 * Holds an atomic pointer to the instance an editor works on and replaces it with the editor's own
 * when that instance leaves. A choice made through select tells the listeners directly, while a
 * removal may come from another thread and reaches them through the async updater.
 */
#include "core/PluginInstanceSelection.h"

namespace tmv
{
PluginInstanceSelection::PluginInstanceSelection (PluginInstanceDatabase& databaseToUse, PluginInstance& defaultToUse)
    : database (databaseToUse), defaultInstance (defaultToUse), current (&defaultToUse)
{
    database.addListener (this);
}

PluginInstanceSelection::~PluginInstanceSelection()
{
    // Under the database lock: a removal running on another thread finishes first.
    database.removeListener (this);
    // Cancelled after leaving the database's list, since until then a removal could still post an
    // update to this object.
    cancelPendingUpdate();
}

void PluginInstanceSelection::select (PluginInstance* instance)
{
    {
        const juce::ScopedLock sl (PluginInstanceDatabase::getLock());

        if (instance != nullptr && database.indexOf (instance) >= 0)
        {
            if (instance == current.load())
                return;

            current.store (instance);
        }
        else
        {
            current.store (&defaultInstance);
        }
    }

    // Called with this function's lock released, so the listeners' work does not hold up other
    // threads that need the database.
    notifyListeners();
}

void PluginInstanceSelection::instanceRemoved (PluginInstance& instance)
{
    auto* expected = &instance;

    // Falls back only if the leaving instance is the current one; a plain store would discard a
    // different selection.
    if (current.compare_exchange_strong (expected, &defaultInstance))
        triggerAsyncUpdate();
}

void PluginInstanceSelection::handleAsyncUpdate()
{
    notifyListeners();
}

void PluginInstanceSelection::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PluginInstanceSelection::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void PluginInstanceSelection::notifyListeners()
{
    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->selectionChanged();
}
} // namespace tmv
