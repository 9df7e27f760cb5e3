#include "core/SoloManager.h"

#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr auto soloId = fourCharCode ("PiSo");
} // namespace

SoloManager::SoloManager (PluginInstanceDatabase& databaseToUse)
    : database (databaseToUse)
{
    addParameterId (soloId);
    database.addListener (this);
}

SoloManager::~SoloManager()
{
    cancelPendingUpdate();
    database.removeListener (this);
    stopTimer();
    leaveAllLists();
}

void SoloManager::instanceAdded (PluginInstance& instance)
{
    instance.getParameterSet().getListeners().addListener (this);
}

void SoloManager::instanceRemoved (PluginInstance& instance)
{
    // Leaving here, under the database lock, keeps every change of this listener's own list of
    // sets under that one lock; the departing set is destroyed later on its own thread.
    leaveList (instance.getParameterSet().getListeners());
    handleParameterChanges();
}

void SoloManager::handleParameterChanges()
{
    // The timer and a departing instance may recompute at once: walk and store under one lock.
    const juce::ScopedLock sl (PluginInstanceDatabase::getLock());
    bool found = false;

    for (int i = 0; i < database.getNumInstances() && ! found; ++i)
        if (auto* instance = database.getInstance (i))
            found = instance->getParameterSet().getBool (soloId);

    if (found == anySoloed.load())
        return;

    anySoloed.store (found);

    const juce::ScopedLock listenersLocked (listenerLock);

    if (! listeners.isEmpty())
    {
        changeMessagesPosted.fetch_add (1);
        triggerAsyncUpdate();
    }
}

void SoloManager::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void SoloManager::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void SoloManager::deliverPendingChangeMessage()
{
    handleUpdateNowIfNeeded();
}

void SoloManager::handleAsyncUpdate()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->soloStateChanged();
}
} // namespace tmv
