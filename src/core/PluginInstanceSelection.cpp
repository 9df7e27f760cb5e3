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
    database.removeListener (this);
}

void PluginInstanceSelection::select (PluginInstance* instance)
{
    if (instance != nullptr && database.indexOf (instance) >= 0)
    {
        if (instance == current)
            return;

        current = instance;
    }
    else
    {
        current = &defaultInstance;
    }

    notifyListeners();
}

void PluginInstanceSelection::instanceRemoved (PluginInstance& instance)
{
    if (&instance != current)
        return;

    current = &defaultInstance;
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
