#pragma once

#include "core/PluginInstanceDatabase.h"

namespace tmv
{
/** An editor's current instance of the ensemble, falling back to the editor's own instance when
    the current one leaves or an absent one is selected. Message thread; instanceRemoved may also
    come from the thread that destroys a processor (under the database lock). */
class PluginInstanceSelection : public PluginInstanceDatabase::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectionChanged() = 0;
    };

    /** Current = default instance; appends itself to the database's listeners. */
    PluginInstanceSelection (PluginInstanceDatabase& database, PluginInstance& defaultInstance);
    ~PluginInstanceSelection() override;

    /** An instance of the list becomes current (listeners told unless it already was); any other
        makes the default current and always tells the listeners. */
    void select (PluginInstance* instance);

    /** The current instance left: the default becomes current and the listeners are told. */
    void instanceRemoved (PluginInstance& instance) override;

    /** Appends unless already there. */
    void addListener (Listener* listener);
    /** Removes the first occurrence. */
    void removeListener (Listener* listener);
    void notifyListeners();

    PluginInstance* getCurrentInstance() const noexcept { return current; }
    PluginInstance& getDefaultInstance() const noexcept { return defaultInstance; }

private:
    PluginInstanceDatabase& database;
    PluginInstance& defaultInstance;
    PluginInstance* current;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceSelection)
};
} // namespace tmv
